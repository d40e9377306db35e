/*
 * Turns the rows of an item model into a table of header texts, cell texts, underlying values,
 * alignments, width shares and number formats. It writes that table as delimited text, HTML, XML
 * or a workbook, or builds a printed report document from it. fromModel is the only function that
 * reads the model; every writer and document() read just the Table it returns, so a caller builds
 * the table once and can both save and print it. Files go through QSaveFile, so a failed write
 * leaves any existing file as it was.
 */
#include "scale/PluListExport.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QSaveFile>

#include "data/NumberType.h"
#include "workbook/WorkbookWriter.h"

namespace pluexport {

// Entries are picked by the enum's ordinal, so their order must follow Format (Workbook, Html,
// Xml, Csv, Tsv); a new format needs its entry at the matching place.
const FormatInfo& info(Format f) {
    static const FormatInfo all[] = {
        {QStringLiteral("Excel dosya formatı (*.xlsx)"), QStringLiteral("xlsx"),
         QStringLiteral("MS Excel Worksheet (*.xlsx)"), QStringLiteral("PLU_List.xlsx")},
        {QStringLiteral("Html dosya formatı (*.htm)"), QStringLiteral("htm"),
         QStringLiteral("HTML dosya (*.htm *.html)"), QStringLiteral("PLU_List.htm")},
        {QStringLiteral("XML dosya formatı  (*.xml)"), QStringLiteral("xml"),
         QStringLiteral("XML dosya (*.xml)"), QStringLiteral("PLU_List.xml")},
        {QStringLiteral("CSV dosya formatı  (*.csv)"), QStringLiteral("csv"),
         QStringLiteral("CSV dosya (*.csv)"), QStringLiteral("PLU_List.csv")},
        {QStringLiteral("TSV dosya formatı  (*.tsv)"), QStringLiteral("tsv"),
         QStringLiteral("TSV dosya (*.tsv)"), QStringLiteral("PLU_List.tsv")},
    };
    return all[static_cast<int>(f)];
}

Table fromModel(QAbstractItemModel& model, const std::vector<int>& columns) {
    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    std::vector<int> cols = columns;
    if (cols.empty())
        for (int c = 0; c < model.columnCount(); ++c) cols.push_back(c);
    Table t;
    for (int c : cols) {
        t.headers << model.headerData(c, Qt::Horizontal).toString();
        // A column's alignment is read from its first row; on an empty model the index is invalid,
        // the variant is invalid and the column falls back to left alignment.
        const QVariant a = model.index(0, c).data(Qt::TextAlignmentRole);
        t.alignments.push_back(a.isValid() ? Qt::Alignment(a.toInt()) : Qt::AlignLeft);
        // The name takes the room the numbers leave.
        static const double widths[] = {0.6, 0.6, 1.0, 3.2, 0.9, 1.7, 1.3, 0.8};
        // The share is looked up by the model's column number, not by its position among the
        // chosen columns, so a column keeps its share when others are left out; columns from 8 on
        // get 1.0.
        t.widths.push_back(c >= 0 && c < 8 ? widths[c] : 1.0);
    }
    const int n = model.rowCount();
    t.rows.reserve(n);
    t.values.reserve(n);
    for (int r = 0; r < n; ++r) {
        QStringList row;
        QVariantList values;
        row.reserve(static_cast<int>(cols.size()));
        for (int c : cols) {
            const QModelIndex i = model.index(r, c);
            row << i.data().toString();
            // The display text feeds the text writers and the edit-role value feeds the workbook,
            // so a price is written both as its formatted text and as a number.
            values << i.data(Qt::EditRole);
        }
        t.rows.push_back(std::move(row));
        t.values.push_back(std::move(values));
    }
    // A column of decimals is shown with two, its thousands grouped; whole numbers as they are.
    for (size_t c = 0; c < cols.size(); ++c) {
        QString format;
        // The first numeric cell sets the format; a whole number gives "0" but the scan goes on,
        // so a later decimal in the same column still turns it into "#,##0.00". A column without
        // numbers keeps an empty format, which the header calls general.
        for (const QVariantList& v : t.values) {
            if (!isNumberType(v[int(c)])) continue;
            const int type = v[int(c)].typeId();
            format = (type == QMetaType::Double || type == QMetaType::Float)
                         ? QStringLiteral("#,##0.00")
                         : QStringLiteral("0");
            if (format != QLatin1String("0")) break;
        }
        t.numberFormats << format;
    }
    return t;
}

namespace {

// With ';' as separator, =1+2 becomes '=1+2, a;b becomes "a;b" and a"b becomes "a""b". The
// apostrophe is added before the quoting test, so a prefixed field is then quoted by the same
// rules.
QString field(const QString& text, QChar sep) {
    // A spreadsheet runs a cell that starts like a formula; the apostrophe keeps it text.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    const QString s =
        !text.isEmpty() && formulaStart.contains(text[0]) ? QLatin1Char('\'') + text : text;
    if (!s.contains(sep) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString escaped(const QString& s) {
    QString r = s.toHtmlEscaped();  // < > & "
    // Apostrophes are escaped too, so a text can sit inside an attribute value of either quote
    // style; the numeric reference is valid in both HTML and XML, which lets xml() use it as well.
    r.replace(QLatin1String("'"), QLatin1String("&#39;"));
    return r;
}

}  // namespace

QByteArray delimited(const Table& t, QChar sep) {
    QString out;
    auto line = [&](const QStringList& cells) {
        for (int i = 0; i < cells.size(); ++i) {
            if (i) out += sep;
            out += field(cells[i], sep);
        }
        // Every line, the last one included, ends in CR LF.
        out += QLatin1String("\r\n");
    };
    line(t.headers);
    for (const QStringList& r : t.rows) line(r);
    // The byte-order mark goes once before the UTF-8 text of the whole file, headers included.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray html(const Table& t, const QString& title) {
    QString out =
        QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
            "</head>\n<body>\n<table border=\"1\">\n<tr>")
            .arg(escaped(title));
    for (const QString& h : t.headers) out += QStringLiteral("<th>%1</th>").arg(escaped(h));
    out += QLatin1String("</tr>\n");
    for (const QStringList& r : t.rows) {
        out += QLatin1String("<tr>");
        for (const QString& c : r) out += QStringLiteral("<td>%1</td>").arg(escaped(c));
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray xml(const Table& t) {
    // Column names as attribute values: the captions hold characters an element name may not.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PLUList>\n");
    for (const QStringList& r : t.rows) {
        out += QLatin1String("  <PLU>\n");
        // Cells beyond the header count are dropped, and a short row simply yields fewer Field
        // elements.
        for (int i = 0; i < r.size() && i < t.headers.size(); ++i)
            out += QStringLiteral("    <Field name=\"%1\">%2</Field>\n")
                       .arg(escaped(t.headers[i]), escaped(r[i]));
        out += QLatin1String("  </PLU>\n");
    }
    out += QLatin1String("</PLUList>\n");
    return out.toUtf8();
}

QString withExtension(const QString& path, Format f) {
    // An empty path comes back unchanged, and a path with any suffix keeps it even when it belongs
    // to another format: "liste" with Csv becomes "liste.csv", while "liste.txt" stays as it is.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + QLatin1Char('.') + info(f).extension;
}

static bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool write(const Table& t, Format f, const QString& path, QString* error) {
    switch (f) {
        case Format::Html:
            return writeBytes(path, html(t, QStringLiteral("PLU listesi")), error);
        case Format::Xml:
            return writeBytes(path, xml(t), error);
        case Format::Csv:
            // The CSV separator is a semicolon, not a comma.
            return writeBytes(path, delimited(t, QLatin1Char(';')), error);
        case Format::Tsv:
            return writeBytes(path, delimited(t, QLatin1Char('\t')), error);
        case Format::Workbook: {
            workbook::Sheet sheet;
            sheet.name = QStringLiteral("PLU");
            for (int c = 0; c < t.headers.size(); ++c) {
                // Headers take sheet row 0, so data rows are shifted down by one below.
                sheet.cells.push_back({0, c, t.headers[c], QString(), true});
                // Width from the column's share is 6 × share + 4, so a share of 1.0 gives 10 and
                // 3.2 gives 23.2; a column without a share gets 12.
                sheet.columnWidths[c] = c < int(t.widths.size()) ? 6 * t.widths[c] + 4 : 12;
            }
            for (size_t r = 0; r < t.rows.size(); ++r)
                for (int c = 0; c < t.rows[r].size(); ++c) {
                    // A number is written as a number cell, so that a spreadsheet sums it.
                    const QVariant v = r < t.values.size() ? t.values[r].value(c) : QVariant();
                    // A numeric value becomes a number cell with its column's format; otherwise
                    // the display text is written, and an empty text writes no cell at all.
                    if (isNumberType(v))
                        sheet.cells.push_back({int(r) + 1, c, v, t.numberFormats.value(c), false});
                    else if (!t.rows[r][c].isEmpty())
                        sheet.cells.push_back({int(r) + 1, c, t.rows[r][c], QString(), false});
                }
            return workbook::writeNew(path, sheet, error);
        }
    }
    // Reached only for a value outside the enum.
    return false;
}

report::Document document(const Table& t, const QString& title, const QString& dateText) {
    report::Document d;
    d.title = title;
    d.dateText = dateText;
    for (int c = 0; c < t.headers.size(); ++c) {
        report::Column col;
        col.header = t.headers[c];
        col.width = c < int(t.widths.size()) ? t.widths[c] : 1.0;
        const Qt::Alignment a = c < int(t.alignments.size()) ? t.alignments[c] : Qt::AlignLeft;
        // Only the horizontal part of the alignment is kept; the vertical flags the model gives
        // are dropped.
        col.align = a & Qt::AlignHorizontal_Mask;
        d.columns.push_back(col);
    }
    d.rows.reserve(int(t.rows.size()));
    for (const QStringList& r : t.rows) d.rows.push_back({report::Row::Data, r});
    return d;
}

}  // namespace pluexport
