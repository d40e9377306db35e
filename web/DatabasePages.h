#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QVector>

#include "status/ScaleHistory.h"
#include "status/ScaleStatus.h"
#include "web/StatusPages.h"
#include "web/WebDatabase.h"

// The pages over the suite's database. Every scale's state is read in one short read-only
// transaction and kept for `cacheSeconds` ([Web] CacheSeconds=): the dashboards of a head office
// and its monitoring, asking at once, then share one read instead of each scanning the tables
// while a sending runs. A scale's history is read for each request, one page of it (the newest
// 200 by default) along the history's index. A database that cannot be reached gives
// Unavailable and drops what was kept, so that the next request tries again.
class DatabasePages : public StatusPages {
public:
    static constexpr int kDefaultCacheSeconds = 5;
    explicit DatabasePages(WebDatabase* db, int cacheSeconds = kDefaultCacheSeconds);

    Page dashboard() override;
    Page scale(int group, int machine, const HistoryPage& page) override;
    Page statusJson() override;
    Page historyJson(int group, int machine, const HistoryPage& page) override;

private:
    struct Snapshot {
        QVector<status::ScaleStatus> scales;
        QMap<int, QString> branchNames;
        QDateTime readAt;
        QByteArray dashboard;   // rendered on first use
        QByteArray statusJson;  // likewise
    };
    // The kept snapshot while it is fresh, else a new one; null and *failure on failure.
    Snapshot* current(Page* failure);
    // One page of the history; *older: the time to ask older attempts before (invalid when
    // there are none).
    bool readHistory(const status::ScaleStatus& s, const HistoryPage& page,
                     QVector<status::Attempt>* out, QDateTime* older, Page* failure);
    const status::ScaleStatus* find(const Snapshot& snap, int group, int machine) const;
    // The kept read and a copy of its scale; false with the page to answer (503, 404) when
    // there is none.
    bool lookUp(int group, int machine, Snapshot** snap, status::ScaleStatus* out, Page* failure);
    Page unavailable(const QString& why);

    WebDatabase* db_;
    int cacheSeconds_;
    Snapshot snapshot_;
    bool kept_ = false;
    QElapsedTimer age_;
};
