#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class DataSet;

// Writing the one-row parameter table from a window: the row is put into edit state (or created
// when the table is still empty), the given columns are set, and the row is posted. Columns not
// given keep what they hold, nulls included.
namespace paramrow {

// Throws DbError; a column the table lacks is an error, not a silent skip.
void write(DataSet& varParam, const QVariantMap& values);

// The columns of the list that the table's data set does not have (an older database).
QStringList missing(const DataSet& varParam, const QStringList& columns);

// The value of a column of the row; null when the table is empty or the column is null.
QVariant read(DataSet& varParam, const QString& column);

}  // namespace paramrow
