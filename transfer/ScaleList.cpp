/*
 * Caches the NETPARAM rows, with an index from each row's key id to its place, and writes NOTSEND
 * back to the table. reload keeps the cache while the transaction generation is unchanged.
 * setNotSend updates the cached row and sets written_. publish then refreshes the window's dataset
 * once and puts its cursor back on the row it was on.
 */
#include "transfer/ScaleList.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "data/TxGeneration.h"

namespace {

const QStringList kKey{"SUBENO", "DEPKODU", "GRUPKODU", "MAKKODU"};

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
int number(const QVariant& v) {
    return v.isNull() ? 0 : static_cast<int>(v.toLongLong());
}

QString failure(const QSqlQuery& q) {
    return q.lastError().text();
}

}  // namespace

// A null part and an empty-text part give the same id, since text() maps null to an empty string.
QString ScaleKey::id() const {
    return text(GRUPKODU) + QLatin1Char('/') + text(MAKKODU) + QLatin1Char('/') + text(SUBENO) +
           QLatin1Char('/') + text(DEPKODU);
}

ScaleKey ScaleKey::of(const DataSet& d) {
    return {d.value("SUBENO"), d.value("DEPKODU"), d.value("GRUPKODU"), d.value("MAKKODU")};
}

const QVector<ScaleRow>& ScaleList::reload() {
    // The transaction's snapshot shows the same rows until it is renewed, and this list's own
    // NOTSEND writes are kept in step: a far server is not asked again for each branch.
    const quint64 generation = txgen::current(dm_->transParamConnection());
    if (loaded_ && generation == generation_) return rows_;
    QSqlQuery q(QSqlDatabase::database(dm_->transParamConnection(), false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                               "DESCRIPTION, NOTWORK, NOTSEND FROM NETPARAM")))
        throw DbError(failure(q));
    rows_.clear();
    index_.clear();
    while (q.next()) {
        ScaleRow r;
        r.key = {q.value(0), q.value(1), q.value(2), q.value(3)};
        r.SUBENO = text(q.value(0));
        // Kept apart because number() turns a null MAKTIPI into 0.
        r.hasMakTipi = !q.value(4).isNull();
        r.MAKTIPI = number(q.value(4));
        r.IP = text(q.value(5));
        r.PORT = text(q.value(6));
        r.portNumber = number(q.value(6));
        r.DESCRIPTION = text(q.value(7));
        r.NOTWORK = number(q.value(8));
        r.NOTSEND = number(q.value(9));
        // QHash::insert replaces, so when two rows share an id, find returns the later one.
        index_.insert(r.key.id(), rows_.size());
        rows_ << r;
    }
    loaded_ = true;
    generation_ = generation;
    return rows_;
}

const ScaleRow* ScaleList::find(const ScaleKey& key) {
    // Loads only when nothing was loaded yet; a renewed generation is picked up by the next
    // reload, not here.
    if (!loaded_) reload();
    const auto it = index_.constFind(key.id());
    return it == index_.constEnd() ? nullptr : &rows_[*it];
}

void ScaleList::setNotSend(const ScaleKey& key, int value) {
    QSqlQuery q(QSqlDatabase::database(dm_->transParamConnection(), false));
    if (!q.prepare(QStringLiteral("UPDATE NETPARAM SET NOTSEND = ? WHERE SUBENO = ? AND "
                                  "DEPKODU = ? AND GRUPKODU = ? AND MAKKODU = ?")))
        throw DbError(failure(q));
    q.bindValue(0, value);
    q.bindValue(1, key.SUBENO);
    q.bindValue(2, key.DEPKODU);
    q.bindValue(3, key.GRUPKODU);
    q.bindValue(4, key.MAKKODU);
    if (!q.exec()) throw DbError(failure(q));
    written_ = true;
    const auto it = index_.constFind(key.id());
    // The cached row follows the write, so a reload in the same generation still shows the new
    // NOTSEND.
    if (it != index_.constEnd()) rows_[*it].NOTSEND = value;
}

void ScaleList::publish() {
    // Cleared before the checks, so a skipped publish is not retried by the next call.
    if (!written_) return;
    written_ = false;
    DataSet& d = dm_->IBTblDefs;
    // A row being edited is the window's own: it is left as it is.
    if (!d.active() || d.state() != DataSet::State::Browse) return;
    const bool onRow = !d.isEmpty() && !d.eof();
    const ScaleKey at = onRow ? ScaleKey::of(d) : ScaleKey();
    d.refresh();
    // Located by the four key columns in kKey order, using the values read before the refresh.
    if (onRow) d.locate(kKey, {at.SUBENO, at.DEPKODU, at.GRUPKODU, at.MAKKODU});
}
