#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

class QFontMetricsF;
class QPagedPaintDevice;

// A tabular report laid out on A4 portrait pages: the title, the date text and the column
// headers on top of every page, the page number at the bottom, the table centred horizontally.
// Drawn with QPainter on any paged device (a printer, a PDF writer); no widgets.
namespace report {

struct Column {
    QString header;
    double width = 1;  // share of the table width
    Qt::Alignment align = Qt::AlignLeft;
};

struct Row {
    // GroupHeader: cells[0] is the caption, drawn across the table. GroupFooter and Total are
    // drawn bold with a rule above.
    enum Kind { Data, GroupHeader, GroupFooter, Total };
    Kind kind = Data;
    QStringList cells;
};

struct Document {
    QString title;
    QString dateText;
    QVector<Column> columns;
    QVector<Row> rows;
};

// Sets the device to A4 portrait with 15 mm margins and paints the document on it; returns the
// number of pages (0 when the device could not be painted on).
int paint(const Document& doc, QPagedPaintDevice* device);

// Writes the document as a PDF file. False with a message naming the file when it cannot.
bool writePdf(const Document& doc, const QString& path, QString* error);

// The printed width of each column within `width`: shared as the columns ask, but never
// narrower than the column's heading in the heading font (when the page has room for them all).
QVector<double> columnWidths(const Document& doc, double width, const QFontMetricsF& heading);

// "Sayfa n / m", the footer of every page.
QString pageText(int page, int pages);

}  // namespace report
