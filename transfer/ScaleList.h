#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class DataSet;
class TKoraDM;

// The key of a NETPARAM row.
struct ScaleKey {
    QVariant SUBENO, DEPKODU, GRUPKODU, MAKKODU;

    // GRUPKODU/MAKKODU/SUBENO/DEPKODU: how a run tells its scales apart.
    QString id() const;
    bool operator==(const ScaleKey& o) const { return id() == o.id(); }
    // The key of the row under the cursor of a NETPARAM data set (none when it is on no row).
    static ScaleKey of(const DataSet& netparam);
};

// One scale as a transfer serves it: its NETPARAM row, read once, never a cursor position.
struct ScaleRow {
    ScaleKey key;
    QString SUBENO, IP, PORT, DESCRIPTION;  // as texts are shown and logged
    int portNumber = 0;
    bool hasMakTipi = false;
    int MAKTIPI = 0;
    int NOTWORK = 0;
    int NOTSEND = 0;
};

// The scales of NETPARAM as a transfer sees them, read in the data module's read-write
// transaction. NOTSEND is written here by key; the data set the windows show is brought up to
// date by publish() and keeps its cursor.
class ScaleList {
public:
    explicit ScaleList(TKoraDM* dm) : dm_(dm) {}

    // Every row, in the table's own order, as the transaction sees them: read again once the
    // data module's transaction was renewed; throws DbError.
    const QVector<ScaleRow>& reload();
    // The row of key, read when it was not read yet; null when NETPARAM has none.
    const ScaleRow* find(const ScaleKey& key);
    // Writes NOTSEND of the row of key; throws DbError.
    void setNotSend(const ScaleKey& key, int value);
    // After a run that changed NOTSEND: an open NETPARAM data set of the data module reads its
    // rows again and comes back to the row it was on.
    void publish();

private:
    TKoraDM* dm_;
    QVector<ScaleRow> rows_;
    QHash<QString, int> index_;
    bool loaded_ = false;
    bool written_ = false;
    quint64 generation_ = 0;  // of the transaction the rows were read in (data/TxGeneration.h)
};
