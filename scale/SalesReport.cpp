/*
 * Reads sales lines from TRANSTABLE for a date range, groups them by day with per-day and overall
 * sums, and renders the result both as a workbook sheet and as a printable document. query builds
 * the Report; the two renderers only walk it. Both renderers emit the same sequence: a day
 * caption, the day's lines, the day's sums, and finally the grand total. Numbers use Turkish
 * separators: weights at three decimals, quantities whole, and prices at two decimals with the YTL
 * suffix.
 */
#include "scale/SalesReport.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "data/DbError.h"
#include "data/TKoraDM.h"

namespace salesreport {
namespace {

// One shared locale is built on first use; a function-local static is initialised once, and
// thread-safely, under C++11.
const QLocale& turkish() {
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

// Orders PLU codes numerically when both parse as integers after trimming, so "9" precedes "10".
// Otherwise, or when the numbers are equal (" 7" against "7"), it falls back to plain string
// comparison.
bool pluLess(const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const qlonglong na = a.trimmed().toLongLong(&okA);
    const qlonglong nb = b.trimmed().toLongLong(&okB);
    if (okA && okB && na != nb) return na < nb;
    return a < b;
}

void add(Sums& s, const Line& l) {
    s.weight += l.weight;
    s.quantity += l.quantity;
    s.price += l.price;
}

}  // namespace

QString checkDates(const QDate& start, const QDate& end) {
    // Equal start and end dates pass; only an end strictly before the start is rejected.
    if (end < start) return QStringLiteral("Başlangıç tarihi, bitiş tarihinden küçük olmalıdır ! ");
    return {};
}

Report query(TKoraDM& dm, const QDate& start, const QDate& end) {
    Report r;
    r.start = start;
    r.end = end;
    QSqlQuery q(QSqlDatabase::database(dm.transParamConnection()));
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT TRNDATE, DEPKODU, MAKNUM, PLUKODU, INFO, WEIGHT, QUANTITY, PRICE "
                       "FROM TRANSTABLE WHERE TRNDATE >= ? AND TRNDATE < ?"));
    // The range is half-open on timestamps: from midnight of start up to, but not including,
    // midnight after end, so every time of the end day counts. With start = end = 1 March, rows
    // from 1 March 00:00 through 23:59:59 match.
    q.addBindValue(QDateTime(start, QTime(0, 0)));
    q.addBindValue(QDateTime(end.addDays(1), QTime(0, 0)));
    // A database failure surfaces as DbError carrying the driver's message; no partial Report is
    // returned.
    if (!q.exec()) throw DbError(q.lastError().text());
    QVector<Line> lines;
    while (q.next()) {
        Line l;
        l.day = q.value(0).toDateTime().date();
        l.depKodu = q.value(1).toInt();
        l.makNum = q.value(2).toInt();
        l.pluKodu = q.value(3).toString();
        l.info = q.value(4).toString();
        l.weight = q.value(5).toDouble();
        l.quantity = q.value(6).toDouble();
        l.price = q.value(7).toDouble();
        lines.append(l);
    }
    // stable_sort keeps rows with the same day and equal PLU codes in the order the query returned
    // them. The grouping loop below relies on this sort, because it starts a new Day only when the
    // day changes.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.day != b.day) return a.day < b.day;
        return pluLess(a.pluKodu, b.pluKodu);
    });
    for (const Line& l : lines) {
        // Because lines arrive sorted by day, comparing with the last Day is enough to group them.
        // Each line adds to both its day's sums and the grand total.
        if (r.days.isEmpty() || r.days.last().day != l.day) r.days.append(Day{l.day, {}, {}});
        r.days.last().lines.append(l);
        add(r.days.last().sums, l);
        add(r.total, l);
    }
    return r;
}

QString weightText(double v) {
    return turkish().toString(v, 'f', 3);
}

QString quantityText(double v) {
    return turkish().toString(v, 'f', 0);
}

QString priceText(double v) {
    return turkish().toString(v, 'f', 2) + QStringLiteral(" YTL");
}

QString dayCaption(const QDate& d) {
    return QStringLiteral("Tarih : ") + d.toString(QStringLiteral("dd.MM.yyyy"));
}

QStringList columnCaptions() {
    return {QStringLiteral("Dep.No"), QStringLiteral("Mak.Kodu"),     QStringLiteral("PLU kodu"),
            QStringLiteral("Tanımı"), QStringLiteral("Ağırlık (Kg)"), QStringLiteral("Miktar"),
            QStringLiteral("Tutar")};
}

workbook::Sheet workbookSheet(const Report& r) {
    // These are spreadsheet number formats: thousands grouping, fixed decimals, and a YTL suffix
    // on prices. The section after the semicolon repeats the layout for negatives with a minus
    // sign.
    const QString wFmt = QStringLiteral("#,##0.000;-#,##0.000");
    const QString qFmt = QStringLiteral("#,##0;-#,##0");
    const QString pFmt = QStringLiteral("#,##0.00\\ \"YTL\";-#,##0.00\\ \"YTL\"");
    workbook::Sheet s;
    s.name = QStringLiteral("Satış raporu");
    s.columnWidths = {{0, 8}, {1, 9}, {2, 10}, {3, 30}, {4, 14}, {5, 10}, {6, 18}};
    const QStringList heads = columnCaptions();
    // Row 0 holds the bold captions, so data starts at row 1.
    for (int c = 0; c < heads.size(); ++c) s.cells.append({0, c, heads[c], {}, true});
    int row = 1;
    // Writes the sums bold into columns 4 to 6 of the current row and advances the row; it serves
    // both each day's footer and the closing total.
    auto sums = [&](const Sums& x) {
        s.cells.append({row, 4, x.weight, wFmt, true});
        s.cells.append({row, 5, x.quantity, qFmt, true});
        s.cells.append({row, 6, x.price, pFmt, true});
        ++row;
    };
    for (const Day& d : r.days) {
        // Each day takes one bold caption row in column 0, then one row per line, then its sums
        // row.
        s.cells.append({row++, 0, dayCaption(d.day), {}, true});
        for (const Line& l : d.lines) {
            s.cells.append({row, 0, l.depKodu, {}, false});
            s.cells.append({row, 1, l.makNum, {}, false});
            s.cells.append({row, 2, l.pluKodu, {}, false});
            s.cells.append({row, 3, l.info, {}, false});
            s.cells.append({row, 4, l.weight, wFmt, false});
            s.cells.append({row, 5, l.quantity, qFmt, false});
            s.cells.append({row, 6, l.price, pFmt, false});
            ++row;
        }
        sums(d.sums);
    }
    sums(r.total);
    return s;
}

report::Document printDocument(const Report& r, const QDate& printed) {
    report::Document doc;
    doc.title = QStringLiteral("Satış raporu");
    doc.dateText = printed.toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList heads = columnCaptions();
    // Relative column widths, one per caption in columnCaptions' order; the description column
    // (index 3) is the widest and the only left-aligned one.
    const double widths[] = {0.8, 0.9, 1.1, 3.0, 1.3, 0.9, 1.7};
    for (int c = 0; c < heads.size(); ++c)
        doc.columns.append({heads[c], widths[c], c == 3 ? Qt::AlignLeft : Qt::AlignRight});
    auto sums = [](report::Row::Kind k, const Sums& x) {
        return report::Row{k,
                           {QString(), QString(), QString(), QString(), weightText(x.weight),
                            quantityText(x.quantity), priceText(x.price)}};
    };
    for (const Day& d : r.days) {
        // The group header carries the day caption as its single cell.
        doc.rows.append({report::Row::GroupHeader, {dayCaption(d.day)}});
        for (const Line& l : d.lines)
            doc.rows.append(
                {report::Row::Data,
                 {QString::number(l.depKodu), QString::number(l.makNum), l.pluKodu, l.info,
                  weightText(l.weight), quantityText(l.quantity), priceText(l.price)}});
        doc.rows.append(sums(report::Row::GroupFooter, d.sums));
    }
    doc.rows.append(sums(report::Row::Total, r.total));
    return doc;
}

}  // namespace salesreport
