#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

class DataSet;

// The rows a window's grid shows of a table (DEPARTMAN, MESAJLAR, DEPBAGLA), and storing what
// the user changed in them. Columns the grid does not show keep what they hold.
namespace gridrows {

struct Row {
    QVariantList key;          // the key columns as loaded; empty for a row added in the window
    QVector<QVariant> values;  // one per shown column
};

QVector<Row> load(DataSet& ds, const QStringList& columns, const QStringList& key);

// Keyed table: the deleted keys are removed, loaded rows are updated in place and new rows
// appended. Table without a key (key empty): its rows are replaced by the grid's rows.
// Throws DbError; the caller's transaction then holds part of the work and is rolled back.
void save(DataSet& ds, const QStringList& columns, const QStringList& key, const QVector<Row>& rows,
          const QVector<QVariantList>& deleted);

}  // namespace gridrows
