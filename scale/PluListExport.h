#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <Qt>
#include <vector>

#include "ui/ReportLayout.h"

class QAbstractItemModel;

// The PLU list written to a file as the grid shows it: its rows in their current order, its
// visible columns, the texts of the cells.
namespace pluexport {

enum class Format { Workbook, Html, Xml, Csv, Tsv };

struct FormatInfo {
    QString caption;    // item of the format choice
    QString extension;  // default extension of the save dialog
    QString filter;     // filter of the save dialog
    QString fileName;   // proposed name
};
const FormatInfo& info(Format f);

struct Table {
    QStringList headers;
    std::vector<Qt::Alignment> alignments;  // of each column's cells
    std::vector<double> widths;             // share of the printed width of each column
    std::vector<QStringList> rows;
    // The values behind the texts (the model's edit role), by row: a number goes into a
    // workbook as a number cell with its column's number format.
    std::vector<QVariantList> values;
    QStringList numberFormats;  // of each column; empty: general
};
// Every row of the model (fetched whole first) with the given columns (all when empty).
Table fromModel(QAbstractItemModel& model, const std::vector<int>& columns = {});

// Delimited text: UTF-8 with a byte-order mark (spreadsheets then read the Turkish letters
// whatever their locale), CR LF line ends, a field quoted when it holds the separator, a quote
// or a line break. A field a spreadsheet would take for a formula (it starts with "=", "+",
// "-", "@", a tab or a carriage return) gets a leading apostrophe, so it shows as text.
QByteArray delimited(const Table& t, QChar separator);
QByteArray html(const Table& t, const QString& title);
QByteArray xml(const Table& t);
// The list as a printed report: title, date, headers and page number on every page.
report::Document document(const Table& t, const QString& title, const QString& dateText);

// The name with the format's extension when it has none.
QString withExtension(const QString& path, Format f);
// Writes the table in the format; false and the reason on failure.
bool write(const Table& t, Format f, const QString& path, QString* error);

}  // namespace pluexport
