#pragma once

#include <QString>
#include <QVariant>

// Spreadsheet workbooks (.xlsx) written and read by the suite itself: a new workbook from cells
// (WorkbookWriter.h), a template's first sheet filled with cells (TemplateFiller.h), and the
// cells of a workbook read back (WorkbookReader.h).
namespace workbook {

// One cell of the first sheet. Row and column count from 0 (A1 is 0, 0). A value of a numeric
// type is written as a number, anything else as text. numberFormat (e.g. "#,##0.000") applies to
// numbers in a new workbook; a filled template keeps the cell's own style.
struct Cell {
    int row = 0;
    int col = 0;
    QVariant value;
    QString numberFormat;
    bool bold = false;
};

// "A1"-style reference of a cell, from 0-based row and column, and back (false when not one).
QString cellRef(int row, int col);
bool parseCellRef(const QString& ref, int* row, int* col);

}  // namespace workbook
