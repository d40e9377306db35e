#pragma once

#include <QMap>
#include <QString>
#include <QVector>

#include "status/ScaleHistory.h"
#include "status/ScaleStatus.h"
#include "web/StatusPages.h"
#include "web/WebDatabase.h"

// The pages over the suite's database: each one reads the scales' state (and a scale's history)
// in one short read-only transaction; a database that cannot be reached gives Unavailable.
class DatabasePages : public StatusPages {
public:
    static constexpr int kShownAttempts = 200;  // on a scale's page; the JSON has them all

    explicit DatabasePages(WebDatabase* db);

    Page dashboard() override;
    Page scale(int group, int machine) override;
    Page statusJson() override;
    Page historyJson(int group, int machine) override;

private:
    struct Snapshot {
        QVector<status::ScaleStatus> scales;
        QMap<int, QString> branchNames;
    };
    // Reads every scale's state (and the branch names when `names`); with `history` also the
    // attempts of the scale group/machine (found: whether it exists).
    bool read(Snapshot* out, bool names, Page* failure);
    bool readHistory(const status::ScaleStatus& s, QVector<status::Attempt>* out, Page* failure);
    const status::ScaleStatus* find(const Snapshot& snap, int group, int machine) const;
    Page unavailable(const QString& why);

    WebDatabase* db_;
};
