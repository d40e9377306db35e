#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// Spreadsheet workbooks (.xlsx) written and read by the suite itself: a new workbook from cells,
// a template's first sheet filled with cells (everything else of the template kept), and the
// cells of a workbook read back.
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

struct Sheet {
    QString name = QStringLiteral("Sheet1");
    QVector<Cell> cells;
    // Column widths in characters, by column; columns not named keep the default.
    QMap<int, double> columnWidths;
};

// Writes a new workbook of one sheet to path (an existing file is replaced). False with a message
// naming the file in *error when it cannot be written.
bool writeNew(const QString& path, const Sheet& sheet, QString* error);
// The same with several sheets, in this order.
bool writeNew(const QString& path, const QVector<Sheet>& sheets, QString* error);

// Copies the .xlsx workbook templatePath to path (an existing file is replaced) and writes the
// cells into its first sheet, replacing cells already there and keeping every other cell, sheet
// and part. False with a message naming the file in *error when the template cannot be read or
// the result cannot be written; nothing is left at path then.
bool fillTemplate(const QString& templatePath, const QString& path, const QVector<Cell>& cells,
                  QString* error);

// The cells of one sheet (0 = the first) as the texts stored in the file: shared and inline
// strings as their text, numbers as the stored number text. Keyed by (row, column), from 0.
using CellTexts = QMap<QPair<int, int>, QString>;
bool readCells(const QString& path, CellTexts* cells, QString* error, int sheetIndex = 0);

// The names of the sheets, in workbook order.
bool sheetNames(const QString& path, QStringList* names, QString* error);

// "A1"-style reference of a cell, from 0-based row and column, and back (false when not one).
QString cellRef(int row, int col);
bool parseCellRef(const QString& ref, int* row, int* col);

}  // namespace workbook
