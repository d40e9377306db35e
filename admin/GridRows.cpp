/*
 * Moves grid rows between a DataSet and a window. load copies each row's key columns and shown
 * columns; save writes them back by deleting, updating and then appending, and it finds each
 * loaded row again by its key. Both functions switch filtering off first, so every row of the
 * table is visited.
 */
#include "admin/GridRows.h"

#include "data/DataSet.h"
#include "data/DbError.h"

namespace gridrows {

QVector<Row> load(DataSet& ds, const QStringList& columns, const QStringList& key) {
    if (!ds.active()) ds.open();
    ds.setFiltered(false);
    QVector<Row> out;
    for (ds.first(); !ds.eof(); ds.next()) {
        Row r;
        for (const QString& k : key) r.key << ds.value(k);
        for (const QString& c : columns) r.values << ds.value(c);
        out << r;
    }
    return out;
}

namespace {

void setRow(DataSet& ds, const QStringList& columns, const Row& r) {
    for (int i = 0; i < columns.size(); ++i) ds.setValue(columns[i], r.values.value(i));
}

// Throws when no row matches the key any more; the message gives the table name and the key values
// joined by commas.
void locateOrFail(DataSet& ds, const QStringList& key, const QVariantList& values) {
    QStringList shown;
    for (const QVariant& v : values) shown << v.toString();
    if (!ds.locate(key, values))
        throw DbError(QStringLiteral("%1: %2 anahtarlı satır artık tabloda yok.")
                          .arg(ds.tableName(), shown.join(QStringLiteral(", "))));
}

}  // namespace

void save(DataSet& ds, const QStringList& columns, const QStringList& key, const QVector<Row>& rows,
          const QVector<QVariantList>& deleted) {
    if (!ds.active()) ds.open();
    ds.setFiltered(false);
    if (key.isEmpty()) {
        // Without a key, rows cannot be matched. Every row is removed, each time starting again
        // from the first, until the set is empty, and then the grid's rows are appended.
        for (ds.first(); !ds.isEmpty(); ds.first()) ds.remove();
        for (const Row& r : rows) {
            ds.append();
            setRow(ds, columns, r);
            ds.post();
        }
        return;
    }
    for (const QVariantList& k : deleted) {
        locateOrFail(ds, key, k);
        ds.remove();
    }
    for (const Row& r : rows) {
        // A row with an empty key was added in the window; it is skipped here and appended in the
        // last pass.
        if (r.key.isEmpty()) continue;
        locateOrFail(ds, key, r.key);
        ds.edit();
        setRow(ds, columns, r);
        ds.post();
    }
    for (const Row& r : rows) {
        if (!r.key.isEmpty()) continue;
        ds.append();
        setRow(ds, columns, r);
        ds.post();
    }
}

}  // namespace gridrows
