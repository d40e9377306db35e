/*
 * Reads and writes the one row of a parameter data set, opening the set first when it is closed.
 * write() edits the first row, or appends one when there is none, then sets each given column and
 * posts. read() gives a column of the first row.
 */
#include "admin/ParamRow.h"

#include "data/DataSet.h"

namespace paramrow {

void write(DataSet& ds, const QVariantMap& values) {
    if (!ds.active()) ds.open();
    // Only a browsing set is moved to edit or append; a set already in edit or insert keeps its
    // pending values and gets the new ones on top.
    if (ds.state() == DataSet::State::Browse) {
        ds.first();
        if (ds.isEmpty())
            ds.append();  // the first save creates the row
        else
            ds.edit();
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) ds.setValue(it.key(), it.value());
    ds.post();
}

QStringList missing(const DataSet& ds, const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns)
        if (!ds.hasField(c)) out << c;
    return out;
}

QVariant read(DataSet& ds, const QString& column) {
    if (!ds.active()) ds.open();
    if (ds.state() == DataSet::State::Browse && ds.recNo() != 0) ds.first();
    if (ds.isEmpty()) return QVariant();
    return ds.value(column);
}

}  // namespace paramrow
