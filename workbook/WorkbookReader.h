#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace workbook {

// The cells of one sheet (0 = the first) as the texts stored in the file: shared and inline
// strings as their text, numbers as the stored number text. Keyed by (row, column), from 0.
using CellTexts = QMap<QPair<int, int>, QString>;
bool readCells(const QString& path, CellTexts* cells, QString* error, int sheetIndex = 0);

// The names of the sheets, in workbook order.
bool sheetNames(const QString& path, QStringList* names, QString* error);

}  // namespace workbook
