/*
 * Implements a cursor over one table with QSqlQuery. open() records the column layout and the
 * parsed filter, but the SELECT is deferred until load() runs on the first read. Fetched rows sit
 * in rows_ from the absolute row number base_ on. A forward walk drops the rows behind it, while
 * pin() re-reads the whole selection so that edits, inserts, deletes and backward steps can index
 * rows_ from 0. Edits collect in editBuffer_, and post() turns them into parameterised INSERT or
 * UPDATE statements whose WHERE comes from the primary key, or from every column when there is
 * none. For an order equal to the primary key, locateByKey() and seekPast() replace query_ with a
 * chain of keyed queries in seek_, and base_ then only stands in for the row number until pin()
 * works it out.
 */
#include "data/DataSet.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/DbError.h"
#include "data/DbRefusal.h"
#include "data/LockWait.h"
#include "data/NumberType.h"
#include "data/Schema.h"

namespace {

// Two nulls are equal, and a null never equals a value. When either side counts as a number and
// both convert to double, the doubles are compared, so an integer 5 and the text "5.0" match.
// Anything else is compared as text.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (isNumberType(a) || isNumberType(b)) {
        bool okA = false, okB = false;
        double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB) return x == y;
    }
    return a.toString() == b.toString();
}

// A row another program holds is named with its table.
QString sqlError(const QSqlQuery& q) {
    return lockwait::describe(q);
}

}  // namespace

// The table name is upper-cased like every column name, so it matches the upper-case keys
// readLayouts() builds.
DataSet::DataSet(QString name, QString tableName, QString connectionName, QStringList orderBy)
    : name_(std::move(name)),
      table_(std::move(tableName).toUpper()),
      connection_(std::move(connectionName)),
      order_(std::move(orderBy)) {}

DataSet::~DataSet() = default;

// Passing false returns the named connection without opening it; open() checks isOpen() itself and
// throws a readable error.
QSqlDatabase DataSet::db() const {
    return QSqlDatabase::database(connection_, false);
}

bool DataSet::hasField(const QString& column) const {
    return index_.contains(column.toUpper());
}

// Column names are matched case-insensitively through their upper-case form. An unknown name
// throws instead of returning -1, so callers can index rows with the result directly.
int DataSet::columnIndex(const QString& column) const {
    auto it = index_.constFind(column.toUpper());
    if (it == index_.constEnd())
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, column));
    return it.value();
}

// Every reading method passes through here, so the deferred query of open() runs on the first
// read. const_cast is used because load() fills the row buffer.
void DataSet::requireActive() const {
    if (state_ == State::Inactive)
        throw DbError(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name_));
    if (deferred_) const_cast<DataSet*>(this)->load();
}

void DataSet::requireEditing() const {
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name_));
}

// Conditions whose operator starts with IS (IS NULL, IS NOT NULL) carry no parameter. For example,
// QTY > 5 and NOTE IS NULL ordered by CODE give "SELECT ... WHERE QTY > ? AND NOTE IS NULL ORDER
// BY CODE". Columns are listed in columns_ order, so value(i) of a result matches index_.
QString DataSet::selectSql(const std::vector<FilterCondition>& conds) const {
    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(columns_.join(QStringLiteral(", ")), table_);
    QStringList where;
    for (const auto& c : conds) {
        if (c.op.startsWith(QLatin1String("IS")))
            where << QStringLiteral("%1 %2").arg(c.column, c.op);
        else
            where << QStringLiteral("%1 %2 ?").arg(c.column, c.op);
    }
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!order_.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order_.join(QStringLiteral(", "));
    return sql;
}

// Binds positionally in the same order selectSql() writes the placeholders and skips IS conditions
// in the same way; the two must stay in step.
void DataSet::bindConditions(QSqlQuery& q, const std::vector<FilterCondition>& conds) const {
    int i = 0;
    for (const auto& c : conds)
        if (!c.op.startsWith(QLatin1String("IS"))) q.bindValue(i++, c.value);
}

// query_ is dropped as well because its SQL names the old columns. The next open() reads the
// layout from the driver again.
void DataSet::forgetLayout() {
    if (state_ != State::Inactive) close();
    query_.reset();
    columns_.clear();
    index_.clear();
    key_.clear();
    intBits_.clear();
}

// Only a data set that knows no columns takes a layout, and an empty layout is ignored. intBits_
// comes from the schema: SMALLINT gives 16, INTEGER 32, and any other type or a column the schema
// lacks gives 0, meaning unchecked.
void DataSet::useLayout(const Layout& l) {
    if (!columns_.isEmpty() || l.columns.isEmpty()) return;
    columns_ = l.columns;
    key_ = l.key;
    for (int i = 0; i < columns_.size(); ++i) index_.insert(columns_[i], i);
    const schema::Table* t = schema::table(table_);
    intBits_ = QVector<int>(columns_.size(), 0);
    for (int i = 0; t && i < columns_.size(); ++i) {
        const schema::Column* col = t->column(columns_[i]);
        if (!col) continue;
        if (col->sqlType == QLatin1String("SMALLINT")) intBits_[i] = 16;
        if (col->sqlType == QLatin1String("INTEGER")) intBits_[i] = 32;
    }
}

// Branch 0 of the union yields user-table columns and branch 1 yields primary-key segments.
// Ordering by kind, table and position delivers each list in column order, so appending per table
// keeps that order.
QHash<QString, DataSet::Layout> DataSet::readLayouts(const QString& connectionName) {
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    q.setForwardOnly(true);
    // The columns in their order (as QSqlDatabase::record gives them), then the key's.
    if (!q.exec(QStringLiteral(
            "SELECT 0, TRIM(F.RDB$RELATION_NAME), TRIM(F.RDB$FIELD_NAME), F.RDB$FIELD_POSITION "
            "FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
            "F.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
            "UNION ALL SELECT 1, TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME), "
            "S.RDB$FIELD_POSITION FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDEX_SEGMENTS S ON "
            "S.RDB$INDEX_NAME = C.RDB$INDEX_NAME WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
            "ORDER BY 1, 2, 4")))
        throw DbError(sqlError(q));
    QHash<QString, Layout> out;
    while (q.next()) {
        Layout& l = out[q.value(1).toString().toUpper()];
        (q.value(0).toInt() == 0 ? l.columns : l.key) << q.value(2).toString().toUpper();
    }
    return out;
}

// Calling this on an open data set does nothing. A bad filter text throws before state_ changes,
// which leaves the data set inactive.
void DataSet::open() {
    if (state_ != State::Inactive) return;
    QSqlDatabase d = db();
    if (!d.isOpen()) throw DbError(QStringLiteral("%1: Database not open").arg(name_));
    // Without a layout from useLayout(), the columns and the key are asked of the driver, once per
    // data set.
    if (columns_.isEmpty()) {
        const QSqlRecord rec = d.record(table_);
        if (rec.isEmpty()) throw DbError(QStringLiteral("Table unknown: %1").arg(table_));
        Layout l;
        for (int i = 0; i < rec.count(); ++i) l.columns << rec.fieldName(i).toUpper();
        const QSqlIndex pk = d.primaryIndex(table_);
        for (int i = 0; i < pk.count(); ++i) l.key << pk.fieldName(i).toUpper();
        useLayout(l);
    }
    if (filtered_) {
        ParsedFilter f = parseFilter(filterText_, columns_);
        if (!f.ok()) throw DbError(f.error);
        filterConds_ = f.conditions;
    } else {
        filterConds_.clear();
    }
    pinned_ = false;
    state_ = State::Browse;
    pos_ = 0;
    bof_ = true;
    rows_.clear();
    base_ = 0;
    // The rows are read when they are first asked for: a commit opens every table again, and
    // each query costs a round trip to a far server.
    deferred_ = true;
}

// deferred_ is cleared first so that requireActive() inside later calls does not come back here.
// On a failed query the data set becomes inactive, so later reads report a closed data set rather
// than use a missing result. Fetching one row settles eof() at once.
void DataSet::load() {
    deferred_ = false;
    try {
        execQuery();
    } catch (const DbError&) {
        state_ = State::Inactive;
        throw;
    }
    fetchOne();
    hitEof_ = rows_.empty();
}

// Any seek chain is abandoned, so rows come from query_ again. A prepared query is reused when its
// SQL text is unchanged, which saves a prepare per reopen. finish() releases the previous result
// before rebinding.
void DataSet::execQuery() {
    seek_.clear();
    seekMake_.clear();
    seeking_ = false;
    const QString sql = selectSql(filterConds_);
    if (!query_ || query_->lastQuery() != sql) {
        query_ = std::make_unique<QSqlQuery>(db());
        query_->setForwardOnly(true);
        if (!query_->prepare(sql)) {
            QString err = sqlError(*query_);
            query_.reset();
            throw DbError(err);
        }
    }
    query_->finish();
    bindConditions(*query_, filterConds_);
    if (!query_->exec()) throw DbError(sqlError(*query_));
    rows_.clear();
    base_ = 0;
    fetchedAll_ = false;
}

// When the buffer still starts at row 0, nothing was dropped, and ensureRow() can go on fetching
// from the open result.
void DataSet::rewind() {
    if (base_ == 0) return;
    execQuery();
}

void DataSet::close() {
    deferred_ = false;
    if (query_) query_->finish();
    query_.reset();
    seek_.clear();
    seekMake_.clear();
    seeking_ = false;
    rows_.clear();
    base_ = 0;
    pinned_ = false;
    fetchedAll_ = true;
    state_ = State::Inactive;
    pos_ = 0;
    bof_ = hitEof_ = true;
    editBuffer_.clear();
}

// A pending edit is posted first. Forcing Inactive makes open() run again instead of returning
// early, and the rows are read again lazily from row 0.
void DataSet::refresh() {
    if (state_ == State::Inactive) return;
    if (state_ != State::Browse) post();
    state_ = State::Inactive;
    open();
}

// While seeking, the current seek query is built and executed only when the walk first needs it.
// When one query runs dry, the next one in the chain takes over. For example, for order (A,B)
// after locating (1,7), seek_[0] reads A = 1 AND B >= 7 and then seek_[1] reads A > 1.
bool DataSet::fetchOne() {
    if (seeking_ && !fetchedAll_ && !seek_[seekAt_]) {
        seek_[seekAt_] = seekMake_[seekAt_]();
        if (!seek_[seekAt_]->exec()) throw DbError(sqlError(*seek_[seekAt_]));
    }
    QSqlQuery* q = seeking_ ? seek_[seekAt_].get() : query_.get();
    if (fetchedAll_ || !q) return false;
    while (!q->next()) {
        q->finish();
        if (seeking_ && seekAt_ + 1 < seek_.size()) {
            ++seekAt_;
            if (!seek_[seekAt_]) seek_[seekAt_] = seekMake_[seekAt_]();
            q = seek_[seekAt_].get();
            if (!q->exec()) throw DbError(sqlError(*q));
            continue;
        }
        fetchedAll_ = true;
        return false;
    }
    // Values are copied by position, which relies on the SELECT listing columns_ in order.
    QVector<QVariant> row(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) row[i] = q->value(i);
    rows_.push_back(std::move(row));
    return true;
}

void DataSet::fetchAll() {
    while (fetchOne()) {
    }
}

// abs is an absolute row number. A row already dropped from the front makes the query run again
// from the start. Returns false when the selection ends before abs.
bool DataSet::ensureRow(int abs) {
    if (abs < base_) rewind();
    while (bufferedEnd() <= abs)
        if (!fetchOne()) return false;
    return true;
}

// An unpinned forward walk keeps only rows from abs on, so memory holds the current row alone;
// pinned buffers keep everything.
void DataSet::dropBehind(int abs) {
    if (pinned_) return;
    while (base_ < abs && !rows_.empty()) {
        rows_.pop_front();
        ++base_;
    }
}

// Re-reads the whole selection from row 0 so that absolute numbers index rows_ directly. If rows
// had been dropped, the re-read can place the current row elsewhere, so it is sought by key: first
// at its old number, then anywhere. For example, after a keyed locate base_ = pos_ = 1 while the
// row is truly number 42; the scan finds it at 42.
void DataSet::pin() {
    if (pinned_) return;
    const bool hadRow = pos_ >= base_ && pos_ < bufferedEnd();
    QVector<QVariant> current;
    if (hadRow) current = rowAt(pos_);
    const bool moved = base_ > 0;
    rewind();
    fetchAll();
    pinned_ = true;
    // A buffer that already started at row 0 keeps its numbers, so no search is needed.
    if (!moved || !hadRow) return;
    // The rows were read again: find the current one by its key (or all its columns).
    const QStringList& cols = key_.isEmpty() ? columns_ : key_;
    auto same = [&](const QVector<QVariant>& r) {
        for (const QString& c : cols) {
            const int i = index_.value(c);
            if (!sameValue(r[i], current[i])) return false;
        }
        return true;
    };
    if (pos_ < bufferedEnd() && same(rowAt(pos_))) return;
    for (int r = 0; r < bufferedEnd(); ++r)
        if (same(rowAt(r))) {
            pos_ = r;
            return;
        }
    // The row is gone: the cursor keeps its number, clamped to the last row.
    pos_ = rows_.empty() ? 0 : std::min(pos_, bufferedEnd() - 1);
}

void DataSet::first() {
    requireActive();
    if (state_ != State::Browse) post();
    pos_ = 0;
    bof_ = true;
    ensureRow(0);
    hitEof_ = rows_.empty();
}

// At the end of the selection the cursor stays on the last row and only the EOF flag is set.
void DataSet::next() {
    requireActive();
    if (state_ != State::Browse) post();
    if (ensureRow(pos_ + 1)) {
        ++pos_;
        dropBehind(pos_);
        bof_ = false;
        hitEof_ = false;
    } else {
        hitEof_ = true;
    }
}

void DataSet::prior() {
    requireActive();
    if (state_ != State::Browse) post();
    // After a keyed locate the rows before are read first, which gives the row its number.
    if (pos_ > 0 && pos_ - 1 < base_) pin();
    if (pos_ > 0) {
        --pos_;
        hitEof_ = false;
        bof_ = false;
    } else {
        bof_ = true;
    }
}

// The last row is known only after every row is fetched, so last() pins the buffer.
void DataSet::last() {
    requireActive();
    if (state_ != State::Browse) post();
    pin();
    pos_ = rows_.empty() ? 0 : bufferedEnd() - 1;
    bof_ = rows_.empty();
    hitEof_ = rows_.empty();
}

// A row being inserted is never at EOF, and a closed data set always is.
bool DataSet::eof() const {
    if (state_ == State::Insert) return false;
    if (deferred_) const_cast<DataSet*>(this)->load();
    return hitEof_ || state_ == State::Inactive;
}

// An empty buffer at base_ 0 may only mean nothing was fetched yet, so one fetch is tried. With
// base_ above 0, rows existed before, so the set is not empty.
bool DataSet::isEmpty() {
    if (state_ == State::Inactive) return true;
    if (state_ == State::Insert) return false;
    if (deferred_) load();
    if (rows_.empty() && base_ == 0) fetchOne();
    return rows_.empty() && base_ == 0;
}

// Pinning keeps the whole selection in memory; the count is the end of the pinned buffer.
int DataSet::recordCount() {
    if (state_ == State::Inactive) return 0;
    if (deferred_) load();
    pin();
    return bufferedEnd();
}

// The column is resolved before the activity check, so an unknown name throws even on a closed
// data set. Past the end or on an empty set, the result is a null QVariant.
QVariant DataSet::value(const QString& column) const {
    const int i = columnIndex(column);
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) return editBuffer_[i];
    if (pos_ >= base_ && pos_ < bufferedEnd()) return rowAt(pos_)[i];
    return QVariant();
}

bool DataSet::isNull(const QString& column) const {
    return value(column).isNull();
}
// The value is read as 64 bits and then truncated to int.
int DataSet::asInt(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? 0 : static_cast<int>(v.toLongLong());
}
qint64 DataSet::asLargeInt(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? 0 : v.toLongLong();
}
double DataSet::asFloat(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}
QString DataSet::asString(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

// The range is checked before the value is stored, so a refused value leaves the buffer as it was.
void DataSet::setValue(const QString& column, const QVariant& v) {
    const int i = columnIndex(column);
    requireEditing();
    checkRange(i, v);
    editBuffer_[i] = v;
}

// Only SMALLINT and INTEGER columns are checked, and values that do not convert to an integer pass
// unchecked. For example, 40000 into a SMALLINT exceeds 32767 and throws, while -32768 is accepted
// because the lower bound is -limit-1.
void DataSet::checkRange(int column, const QVariant& v) const {
    if (v.isNull() || column >= intBits_.size() || intBits_[column] == 0) return;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    const qlonglong limit = intBits_[column] == 16 ? 32767 : 2147483647LL;
    if (ok && (n > limit || n < -limit - 1))
        throw DbError(QStringLiteral("%1.%2: %3 değeri alanın sınırları dışında")
                          .arg(table_, columns_[column], v.toString()));
}

// Editing an empty data set starts an append instead, so the state becomes Insert.
void DataSet::edit() {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) return;
    if (isEmpty()) {
        append();
        return;
    }
    // An open cursor on the table must not meet the changed row again: a unique key order is
    // read again past the row after the post; any other order reads every row first.
    if (!keyOrdered()) pin();
    // oldRow_ keeps the row as read; post() compares the buffer against it to find changed columns
    // and uses it to build the WHERE.
    oldRow_ = rowAt(pos_);
    editBuffer_ = oldRow_;
    editPos_ = pos_;
    state_ = State::Edit;
}

// The state is already Insert when the callbacks run, so they can fill defaults through
// setValue().
void DataSet::startNewRow(int at) {
    editBuffer_ = QVector<QVariant>(columns_.size());
    oldRow_.clear();
    editPos_ = at;
    state_ = State::Insert;
    if (onNewRecord) onNewRecord(*this);
    if (afterInsert) afterInsert(*this);
}

// Pinning first makes editPos_ a valid index into rows_, because base_ is then 0. On an empty set
// the new row goes at 0.
void DataSet::insert() {
    requireActive();
    if (state_ != State::Browse) post();
    pin();
    startNewRow(rows_.empty() ? 0 : pos_);
}

void DataSet::append() {
    requireActive();
    if (state_ != State::Browse) post();
    pin();
    startNewRow(bufferedEnd());
}

// A null key value becomes IS NULL with no bind, because = ? never matches a null. Binds are
// appended after any already present, which puts post()'s SET values first. For example, key (ID,
// SUB) with (7, null) gives "ID = ? AND SUB IS NULL" and binds [7].
void DataSet::whereForRow(const QVector<QVariant>& row, QString* where, QVariantList* binds) const {
    QStringList parts;
    const QStringList& cols = key_.isEmpty() ? columns_ : key_;
    for (const QString& c : cols) {
        const QVariant& v = row[index_.value(c)];
        if (v.isNull()) {
            parts << QStringLiteral("%1 IS NULL").arg(c);
        } else {
            parts << QStringLiteral("%1 = ?").arg(c);
            binds->append(v);
        }
    }
    *where = parts.join(QStringLiteral(" AND "));
}

// beforePost runs before the SQL is built, so its changes to the buffer are saved. A failing
// statement throws with the state left in Edit or Insert, so the caller can correct the values or
// cancel.
void DataSet::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    if (beforePost) beforePost(*this);
    QSqlQuery q(db());
    if (state_ == State::Insert) {
        QStringList cols, marks;
        QVariantList binds;
        for (int i = 0; i < columns_.size(); ++i) {
            // Null columns are left out of the INSERT, so the table decides their values.
            if (editBuffer_[i].isNull()) continue;
            cols << columns_[i];
            marks << QStringLiteral("?");
            binds << editBuffer_[i];
        }
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table_, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!q.prepare(sql)) throw DbError(sqlError(q));
        for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
        if (!q.exec()) throw DbError(refusal(q));
        // The new row enters the pinned buffer at editPos_, moving later rows one number up.
        rows_.insert(rows_.begin() + editPos_, editBuffer_);
        pos_ = editPos_;
    } else {
        QStringList sets;
        QVariantList binds;
        // Only changed columns go into SET. For example, changing PRICE alone gives "UPDATE T SET
        // PRICE = ? WHERE ID = ?". With no change, no statement is sent.
        for (int i = 0; i < columns_.size(); ++i) {
            if (sameValue(editBuffer_[i], oldRow_[i]) &&
                editBuffer_[i].isNull() == oldRow_[i].isNull())
                continue;
            sets << QStringLiteral("%1 = ?").arg(columns_[i]);
            binds << editBuffer_[i];
        }
        if (!sets.isEmpty()) {
            QString where;
            whereForRow(oldRow_, &where, &binds);
            QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(table_, sets.join(QStringLiteral(", ")), where);
            // Without a key, the WHERE matches on every old value; ROWS 1 limits the update to a
            // single row when duplicates exist.
            if (key_.isEmpty()) sql += QStringLiteral(" ROWS 1");
            if (!q.prepare(sql)) throw DbError(sqlError(q));
            for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
            if (!q.exec()) throw DbError(refusal(q));
        }
        rowAt(editPos_) = editBuffer_;
        pos_ = editPos_;
        // The buffer is unpinned here only on a key-ordered data set, because edit() pins every
        // other one.
        if (!pinned_ && !sets.isEmpty()) reseekAfterUpdate();
    }
    state_ = State::Browse;
    hitEof_ = false;
    editBuffer_.clear();
    oldRow_.clear();
    // Reading the row back shows the values the database stored for it.
    if (refreshAfterPost_) reloadRow(pos_);
}

// A refused row is told in words a person reads, naming the field; see DbRefusal.
QString DataSet::refusal(const QSqlQuery& q) const {
    QMap<QString, QVariant> row;
    for (int i = 0; i < columns_.size() && i < editBuffer_.size(); ++i)
        row.insert(columns_[i], editBuffer_[i]);
    // A row another program holds is not the user's to mend: its own message says so.
    if (lockwait::isLockConflict(q.lastError().databaseText())) return sqlError(q);
    return dbrefusal::describe(sqlError(q), table_, row);
}

// Without a key the row cannot be found again, so the buffered values stay. They also stay when no
// row matches.
void DataSet::reloadRow(int index) {
    if (key_.isEmpty()) return;
    QString where;
    QVariantList binds;
    whereForRow(rowAt(index), &where, &binds);
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                       .arg(columns_.join(QStringLiteral(", ")), table_, where)))
        throw DbError(sqlError(q));
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
    if (!q.exec()) throw DbError(sqlError(q));
    if (q.next())
        for (int i = 0; i < columns_.size(); ++i) rowAt(index)[i] = q.value(i);
}

// Nothing is sent to the database. An inserted row was never added to rows_, and pos_ is clamped
// in case it points past the buffered rows.
void DataSet::cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    state_ = State::Browse;
    editBuffer_.clear();
    oldRow_.clear();
    hitEof_ = rows_.empty();
    if (pos_ >= bufferedEnd()) pos_ = rows_.empty() ? 0 : bufferedEnd() - 1;
}

// Removing a row being inserted simply abandons it, and a pending edit is dropped rather than
// posted. After the delete, the next row slides into pos_; when the last row was deleted, the
// cursor moves to the new last row.
void DataSet::remove() {
    requireActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit) cancel();
    if (isEmpty())
        throw DbError(
            QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name_));
    pin();
    QString where;
    QVariantList binds;
    whereForRow(rowAt(pos_), &where, &binds);
    QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, where);
    if (key_.isEmpty()) sql += QStringLiteral(" ROWS 1");
    QSqlQuery q(db());
    if (!q.prepare(sql)) throw DbError(sqlError(q));
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
    if (!q.exec()) throw DbError(sqlError(q));
    rows_.erase(rows_.begin() + pos_);
    if (pos_ >= bufferedEnd()) {
        pos_ = rows_.empty() ? 0 : bufferedEnd() - 1;
        hitEof_ = rows_.empty();
    }
}

// The Browse state in the result means nothing is pending.
DataSet::Pending DataSet::pending() const {
    Pending p;
    if (state_ != State::Edit && state_ != State::Insert) return p;
    p.state = state_;
    p.oldRow = oldRow_;
    p.buffer = editBuffer_;
    return p;
}

// The edited row is found again by its key, or by all its old values without a key. Only the
// columns the user changed are laid over the current row, so other columns keep what the database
// holds now. In every other case, the whole buffer becomes a new row.
void DataSet::restore(const Pending& p) {
    if (p.state != State::Edit && p.state != State::Insert) return;
    requireActive();
    if (state_ != State::Browse) cancel();
    if (p.state == State::Edit && p.oldRow.size() == columns_.size()) {
        const QStringList& cols = key_.isEmpty() ? columns_ : key_;
        QVariantList values;
        for (const QString& c : cols) values << p.oldRow[index_.value(c)];
        if (locate(cols, values)) {
            edit();
            for (int i = 0; i < columns_.size() && i < p.buffer.size(); ++i)
                if (!sameValue(p.buffer[i], p.oldRow[i]) ||
                    p.buffer[i].isNull() != p.oldRow[i].isNull())
                    editBuffer_[i] = p.buffer[i];
            return;
        }
    }
    append();
    for (int i = 0; i < columns_.size() && i < p.buffer.size(); ++i) editBuffer_[i] = p.buffer[i];
}

// A text is validated at once only when the columns are known. Otherwise it is stored and parsed
// at the next open(), where a bad text throws.
void DataSet::setFilter(const QString& text) {
    if (text == filterText_) return;
    if (!columns_.isEmpty()) {
        // Refuse a bad text at once and keep the filter that was there.
        ParsedFilter f = parseFilter(text, columns_);
        if (!f.ok()) throw DbError(f.error);
    }
    filterText_ = text;
    if (filtered_ && state_ != State::Inactive) refresh();
}

void DataSet::setFiltered(bool on) {
    if (on == filtered_) return;
    filtered_ = on;
    if (state_ != State::Inactive) refresh();
}

int DataSet::recNo() {
    // A keyed locate left the number open: reading every row gives it.
    if (seeking_ && base_ > 0 && !seekNumbered_) pin();
    return pos_;
}

// Usable only when the primary key, the row order and the asked columns are the same set, in any
// order, and the buffer is not pinned. For example, with order (SHOP, CODE), locate([CODE, SHOP],
// [15, 3]) reorders the values to [3, 15] and runs "... WHERE SHOP = ? AND CODE >= ? ORDER BY
// SHOP, CODE". A returned 0 leaves the cursor untouched.
int DataSet::locateByKey(const QStringList& columns, const QVariantList& values) {
    if (pinned_ || order_.isEmpty() || key_.isEmpty() || columns.size() != order_.size()) return -1;
    QStringList asked;
    for (const QString& c : columns) asked << c.toUpper();
    QStringList sortedKey = key_, sortedOrder = order_, sortedAsked = asked;
    sortedKey.sort();
    sortedOrder.sort();
    sortedAsked.sort();
    // Only a unique order can be entered in the middle.
    if (sortedKey != sortedOrder || sortedAsked != sortedOrder) return -1;
    QVariantList ordered;
    for (const QString& c : order_) {
        const QVariant v = values.value(asked.indexOf(c));
        // A null value would never satisfy = or >=, so the plain walk handles it instead.
        if (v.isNull()) return -1;
        ordered << v;
    }
    std::vector<std::function<std::unique_ptr<QSqlQuery>()>> make = seekQueries(ordered, true);
    std::unique_ptr<QSqlQuery> fromQuery = make.front()();
    QSqlQuery& from = *fromQuery;
    if (!from.exec()) throw DbError(sqlError(from));
    if (!from.next()) return 0;
    QVector<QVariant> row(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) row[i] = from.value(i);
    for (int k = 0; k < order_.size(); ++k)
        if (!sameValue(row[index_.value(order_[k])], ordered[k])) return 0;
    // Found: the main query is finished, and the executed first seek query becomes seek_[0],
    // already past the found row. The rest of the chain is built lazily.
    if (query_) query_->finish();
    seek_.clear();
    seek_.push_back(std::move(fromQuery));
    seek_.resize(make.size());
    seekMake_ = std::move(make);
    seekAt_ = 0;
    seeking_ = true;
    seekNumbered_ = false;
    fetchedAll_ = false;
    rows_.clear();
    rows_.push_back(std::move(row));
    // The row's number is not known (the first row too): any above 0 keeps prior() and first()
    // reading again, and recNo() works the true one out.
    base_ = pos_ = 1;
    bof_ = false;
    hitEof_ = false;
    return 1;
}

std::vector<std::function<std::unique_ptr<QSqlQuery>()>> DataSet::seekQueries(
    const QVariantList& ordered, bool withRow) const {
    // Splices the key conditions in before ORDER BY, which is present because callers require a
    // non-empty order. The filter's values are bound first and the key's values after them,
    // matching the placeholder order.
    auto prepared = [this, ordered](const QStringList& keyConds, int keyCount) {
        QString sql = selectSql(filterConds_);
        const int orderAt = sql.indexOf(QStringLiteral(" ORDER BY "));
        const QString where = keyConds.join(QStringLiteral(" AND "));
        sql.insert(
            orderAt,
            (filterConds_.empty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + where);
        auto q = std::make_unique<QSqlQuery>(db());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) throw DbError(sqlError(*q));
        bindConditions(*q, filterConds_);
        int bound = 0;
        for (const auto& c : filterConds_)
            if (!c.op.startsWith(QLatin1String("IS"))) ++bound;
        for (int k = 0; k < keyCount; ++k) q->bindValue(bound + k, ordered[k]);
        return q;
    };
    // The rest of the order from the row on: equal on the first j columns, past the row in
    // column j (the last one from the row itself when withRow); each query runs along the key's
    // index. Each is prepared when the walk reaches it: most locates read one row.
    std::vector<std::function<std::unique_ptr<QSqlQuery>()>> make;
    // For example, with order (A,B,C) and row (1,2,3) without withRow, the loop yields A = 1 AND B
    // = 2 AND C > 3, then A = 1 AND B > 2, then A > 1. Together these are every row after (1,2,3)
    // in order.
    for (int j = order_.size() - 1; j >= 0; --j) {
        QStringList conds;
        for (int k = 0; k < j; ++k) conds << QStringLiteral("%1 = ?").arg(order_[k]);
        conds << QStringLiteral("%1 %2 ?").arg(order_[j], j == order_.size() - 1 && withRow
                                                              ? QStringLiteral(">=")
                                                              : QStringLiteral(">"));
        make.push_back([prepared, conds, j] { return prepared(conds, j + 1); });
    }
    return make;
}

// The two lists are compared as sets, so an order of (B, A) over the key (A, B) also counts as
// unique.
bool DataSet::keyOrdered() const {
    if (order_.isEmpty() || key_.isEmpty()) return false;
    QStringList sortedKey = key_, sortedOrder = order_;
    sortedKey.sort();
    sortedOrder.sort();
    return sortedKey == sortedOrder;
}

// When the order columns are unchanged, the row keeps its place and its number, and the walk
// resumes after it by key.
void DataSet::reseekAfterUpdate() {
    const QVector<QVariant> row = rowAt(editPos_);
    bool keyKept = true;
    for (const QString& c : order_) {
        const int i = index_.value(c);
        keyKept =
            keyKept && sameValue(row[i], oldRow_[i]) && row[i].isNull() == oldRow_[i].isNull();
    }
    if (keyKept) {
        seekPast(row, editPos_);
        return;
    }
    // The row moved in the order: its number comes from reading the rows again.
    if (query_) query_->finish();
    seek_.clear();
    seekMake_.clear();
    seeking_ = false;
    rows_.clear();
    rows_.push_back(row);
    // The row moved: only it stays buffered, at a number of at least 1 so that pin() sees a moved
    // buffer, re-reads everything and finds the row's new number by key. For example, editPos_ 0
    // becomes 1, and the row may then be found at 17.
    base_ = pos_ = std::max(editPos_, 1);
    fetchedAll_ = true;
    pin();
}

// Replaces the buffer with the single row and builds the chain of queries that read after it. The
// number -1 marks an unknown row number, and 1 stands in for it.
void DataSet::seekPast(const QVector<QVariant>& row, int number) {
    // An open cursor could meet a changed row again: the rows after it are read from its key on
    // by fresh queries instead, when the walk gets there.
    QVariantList ordered;
    for (const QString& c : order_) ordered << row[index_.value(c)];
    if (query_) query_->finish();
    seek_.clear();
    rows_.clear();
    rows_.push_back(row);
    // An unknown number: any above 0 keeps prior() and first() reading again, and recNo()
    // works the true one out.
    base_ = pos_ = number >= 0 ? number : 1;
    seekNumbered_ = number >= 0;
    bof_ = false;
    hitEof_ = false;
    pinned_ = false;
    seekMake_ = seekQueries(ordered, false);
    seek_.resize(seekMake_.size());
    seekAt_ = 0;
    seeking_ = true;
    fetchedAll_ = false;
}

// Refused while editing, while filtered, or when the order is not the primary key. A row with a
// null order column is also refused, because the keyed queries cannot compare nulls.
bool DataSet::placeOn(const QVector<QVariant>& row) {
    if (state_ != State::Browse || filtered_ || !keyOrdered() || row.size() != columns_.size())
        return false;
    for (const QString& c : order_)
        if (row[index_.value(c)].isNull()) return false;
    // The initial query that open() deferred is never run; the rows come from the seek chain
    // instead.
    deferred_ = false;
    seekPast(row, -1);
    return true;
}

QVector<QVariant> DataSet::currentRow() const {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) return editBuffer_;
    if (pos_ >= base_ && pos_ < bufferedEnd()) return rowAt(pos_);
    return {};
}

// The keyed path is tried first. Its 0 answer ("no such row") is final and skips the scan.
bool DataSet::locate(const QStringList& columns, const QVariantList& values) {
    requireActive();
    if (state_ != State::Browse) post();
    const int keyed = locateByKey(columns, values);
    if (keyed >= 0) return keyed == 1;
    QVector<int> idx;
    for (const QString& c : columns) idx << columnIndex(c);
    const int start = pos_;
    // The scan runs from row 0, re-running the query if the front was dropped, and drops rows
    // behind as it goes. values.value(k) yields null for a missing value, so a short list compares
    // its extra columns against null.
    for (int r = 0;; ++r) {
        if (!ensureRow(r)) {
            // Not found: the cursor stays where it was.
            if (!rows_.empty() || base_ > 0) ensureRow(start);
            return false;
        }
        dropBehind(r);
        const QVector<QVariant>& row = rowAt(r);
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k)
            match = sameValue(row[idx[k]], values.value(k));
        if (match) {
            pos_ = r;
            hitEof_ = false;
            bof_ = (r == 0);
            return true;
        }
    }
}
