/*
 * Lays a report Document out on A4 portrait pages with 15 mm margins and paints it with QPainter.
 * Column widths are shared out by the columns' relative widths, rows are split into pages by the
 * line height, and each page repeats the title, date, column headings and a page count. writePdf
 * paints into a ".part" file at 300 dpi and moves it onto the target only when at least one page
 * was painted. All positions are device pixels within the page's paint rectangle.
 */
#include "ui/ReportLayout.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace report {
namespace {

// Page size and the three heights that paginate and paint must agree on, in device pixels.
struct Metrics {
    double width = 0;
    double height = 0;
    double line = 0;
    double headerHeight = 0;
    double footerHeight = 0;
};

// Rows per page: the pages are cut where the next row would run into the footer.
QVector<QVector<int>> paginate(const Document& doc, const Metrics& m) {
    // Starts with one empty page, so an empty document still prints one page with its headings.
    QVector<QVector<int>> pages(1);
    double y = m.headerHeight;
    const double bottom = m.height - m.footerHeight;
    for (int i = 0; i < doc.rows.size(); ++i) {
        // A group caption is not left alone at the foot of a page.
        const double need = doc.rows[i].kind == Row::GroupHeader ? 2 * m.line : m.line;
        // The check on an empty page keeps a row that does not fit from leaving an empty page
        // behind.
        if (y + need > bottom && !pages.last().isEmpty()) {
            pages.append(QVector<int>());
            y = m.headerHeight;
        }
        pages.last().append(i);
        // Each row advances by one line, whatever it needed for the check.
        y += m.line;
    }
    return pages;
}

void drawCells(QPainter& p, const Document& doc, const QVector<double>& xs, double y, double line,
               const QStringList& cells) {
    const QFontMetricsF fm(p.font(), p.device());
    // Half an average character of padding on each side of every cell.
    const double pad = fm.averageCharWidth() * 0.5;
    // Cells beyond the columns are ignored, and a short row leaves its last columns empty.
    for (int c = 0; c < doc.columns.size() && c < cells.size(); ++c) {
        const QRectF r(xs[c] + pad, y, xs[c + 1] - xs[c] - 2 * pad, line);
        const Qt::Alignment a = doc.columns[c].align;
        // Text may be shortened to its column; a number is drawn whole.
        const QString text =
            (a & Qt::AlignRight) ? cells[c] : fm.elidedText(cells[c], Qt::ElideRight, r.width());
        // TextDontClip lets a whole number run past its cell instead of being cut.
        p.drawText(r, int(a | Qt::AlignVCenter) | Qt::TextDontClip, text);
    }
}

}  // namespace

QVector<double> columnWidths(const Document& doc, double width, const QFontMetricsF& heading) {
    double total = 0;
    for (const Column& c : doc.columns) total += c.width;
    QVector<double> w, least;
    const double pad = heading.averageCharWidth() * 0.5;
    for (const Column& c : doc.columns) {
        // Share of the width by weight: weights 1, 2, 1 on 800 pixels give 200, 400, 200; a zero
        // total gives zero for all.
        w.append(total > 0 ? width * c.width / total : 0);
        // The least width is the heading's advance, the padding on both sides and one more pixel.
        least.append(heading.horizontalAdvance(c.header) + 2 * pad + 1);
    }
    // Every heading is printed whole: a column narrower than its heading takes what it lacks
    // from the columns that have more than theirs, in proportion to what they can spare.
    double lacking = 0, spare = 0;
    for (int i = 0; i < w.size(); ++i) {
        if (w[i] < least[i])
            lacking += least[i] - w[i];
        else
            spare += w[i] - least[i];
    }
    // Widths stay proportional when no heading lacks room, or when the spare room cannot cover
    // what is lacking.
    if (lacking <= 0 || spare < lacking) return w;
    for (int i = 0; i < w.size(); ++i) {
        if (w[i] < least[i])
            w[i] = least[i];
        else
            w[i] -= (w[i] - least[i]) * lacking / spare;
    }
    return w;
}

QString pageText(int page, int pages) {
    return QStringLiteral("Sayfa %1 / %2").arg(page).arg(pages);
}

int paint(const Document& doc, QPagedPaintDevice* device) {
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    QPainter p;
    // A device that cannot be painted gives 0 pages, which writePdf takes as a failure.
    if (!p.begin(device)) return 0;
    const QRect area = device->pageLayout().paintRectPixels(device->logicalDpiX());
    QFont body(QStringLiteral("Sans Serif"));
    body.setPointSizeF(9);
    QFont bold = body;
    bold.setBold(true);
    QFont title = body;
    title.setPointSizeF(14);
    title.setBold(true);
    p.setFont(body);
    const QFontMetricsF fm(body, device);
    const QFontMetricsF tm(title, device);

    Metrics m;
    m.width = area.width();
    m.height = area.height();
    // The line pitch is 1.4 body heights; the header is a title band of 1.5 title heights plus 1.5
    // lines for the headings, the footer 1.5 lines.
    m.line = fm.height() * 1.4;
    m.headerHeight = tm.height() * 1.5 + m.line * 1.5;
    m.footerHeight = m.line * 1.5;

    const QVector<double> widths = columnWidths(doc, m.width, QFontMetricsF(bold, device));
    QVector<double> xs{0};
    for (double w : widths) xs.append(xs.last() + w);

    const QVector<QVector<int>> pages = paginate(doc, m);
    const QPen thin(Qt::black, device->logicalDpiX() / 150.0);
    for (int pg = 0; pg < pages.size(); ++pg) {
        // Every page but the first starts a new device page.
        if (pg > 0) device->newPage();
        p.setPen(thin);
        p.setFont(title);
        p.drawText(QRectF(0, 0, m.width, tm.height() * 1.5), Qt::AlignHCenter | Qt::AlignVCenter,
                   doc.title);
        p.setFont(body);
        p.drawText(QRectF(0, 0, m.width, tm.height() * 1.5), Qt::AlignRight | Qt::AlignVCenter,
                   doc.dateText);
        double y = tm.height() * 1.5;
        p.setFont(bold);
        QStringList headers;
        for (const Column& c : doc.columns) headers.append(c.header);
        drawCells(p, doc, xs, y, m.line, headers);
        // The rule under the headings lies at y + line; the first row starts at headerHeight, half
        // a line lower.
        p.drawLine(QPointF(0, y + m.line), QPointF(m.width, y + m.line));
        y = m.headerHeight;
        for (int i : pages[pg]) {
            const Row& row = doc.rows[i];
            switch (row.kind) {
                case Row::Data:
                    p.setFont(body);
                    drawCells(p, doc, xs, y, m.line, row.cells);
                    break;
                case Row::GroupHeader:
                    p.setFont(bold);
                    p.drawText(QRectF(0, y, m.width, m.line), Qt::AlignLeft | Qt::AlignVCenter,
                               row.cells.value(0));
                    break;
                case Row::GroupFooter:
                case Row::Total:
                    p.setFont(bold);
                    // Group footers and totals get a rule along their top edge.
                    p.drawLine(QPointF(0, y), QPointF(m.width, y));
                    drawCells(p, doc, xs, y, m.line, row.cells);
                    break;
            }
            y += m.line;
        }
        p.setFont(body);
        // "Sayfa n / total" is centred on the last line of the paint area, inside the footer's
        // room.
        p.drawText(QRectF(0, m.height - m.line, m.width, m.line),
                   Qt::AlignHCenter | Qt::AlignVCenter, pageText(pg + 1, int(pages.size())));
    }
    p.end();
    return int(pages.size());
}

bool writePdf(const Document& doc, const QString& path, QString* error) {
    const QString tmp = path + QStringLiteral(".part");
    int pages = 0;
    {
        QPdfWriter pdf(tmp);
        pdf.setResolution(300);
        pdf.setTitle(doc.title);
        pages = paint(doc, &pdf);
    }
    const bool placed =
        pages > 0 && (!QFile::exists(path) || QFile::remove(path)) && QFile::rename(tmp, path);
    if (!placed) {
        QFile::remove(tmp);
        *error = QStringLiteral("Rapor dosyası yazılamadı: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

}  // namespace report
