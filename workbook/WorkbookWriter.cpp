/*
 * Builds a new xlsx package from Sheet values, writing each part with QXmlStreamWriter and handing
 * the list of entries to package::save. The sheets are written first, and while their cells are
 * written, styleOf collects the distinct pairs of number format and bold. styles.xml is generated
 * afterwards from those collected pairs, so it must follow all sheet XML. The workbook, its
 * relationships and the root relationships follow, and the content types part is put at the front
 * of the list. When there are no sheets, save receives an empty list, which counts as a failure.
 */
#include "workbook/WorkbookWriter.h"

#include <QStringList>
#include <QXmlStreamWriter>
#include <algorithm>
#include <functional>

#include "data/NumberType.h"
#include "workbook/Package.h"

namespace workbook {

using package::dateSerial;
using package::Entry;
using package::numberText;

bool writeNew(const QString& path, const QVector<Sheet>& sheets, QString* error) {
    // Built here rather than by a workbook library: the zip code of such a library and QuaZip's
    // carry the same symbol names and cannot live in one process.
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString relNs =
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    const QString pkgRelNs =
        QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
    const QString ct =
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");

    // Styles: one per (number format, bold) in use; 0 is the plain one.
    QVector<QPair<QString, bool>> styles{{QString(), false}};
    // Custom format codes in the order first used; the code at index i gets numFmtId 164 + i, the
    // first id after those kept for built-in formats.
    QStringList numFormats;
    // Returns the cellXfs index for a cell and records new pairs as it goes. For example, the
    // first bold cell with no format adds ("", true) at index 1, and every later such cell gets 1.
    // A date without a format gets "dd.mm.yyyy". Cells that are skipped are never styled, so they
    // add no styles.
    auto styleOf = [&](const Cell& c) -> int {
        QString f = c.numberFormat;
        if (f.isEmpty() && c.value.typeId() == QMetaType::QDate) f = QStringLiteral("dd.mm.yyyy");
        const auto key = qMakePair(f, c.bold);
        int i = int(styles.indexOf(key));
        if (i < 0) {
            styles.append(key);
            i = int(styles.size()) - 1;
        }
        if (!f.isEmpty() && !numFormats.contains(f)) numFormats.append(f);
        return i;
    };

    QVector<Entry> entries;
    // Wraps a part body in an XML declaration with version 1.0 and standalone="yes".
    auto xml = [](const std::function<void(QXmlStreamWriter&)>& body) {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument(QStringLiteral("1.0"), true);
        body(w);
        w.writeEndDocument();
        return out;
    };

    for (int si = 0; si < sheets.size(); ++si) {
        QVector<Cell> cells = sheets[si].cells;
        // A stable sort keeps cells at the same position in the order given, so the last one given
        // stays last, which the duplicate check below relies on.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        const QByteArray data = xml([&](QXmlStreamWriter& w) {
            w.writeStartElement(QStringLiteral("worksheet"));
            w.writeDefaultNamespace(ns);
            if (!sheets[si].columnWidths.isEmpty()) {
                w.writeStartElement(QStringLiteral("cols"));
                for (auto it = sheets[si].columnWidths.cbegin();
                     it != sheets[si].columnWidths.cend(); ++it) {
                    w.writeEmptyElement(QStringLiteral("col"));
                    // Column keys are 0-based and col attributes 1-based, so key 0 with width 12
                    // becomes min="1" max="1" width="12".
                    w.writeAttribute(QStringLiteral("min"), QString::number(it.key() + 1));
                    w.writeAttribute(QStringLiteral("max"), QString::number(it.key() + 1));
                    w.writeAttribute(QStringLiteral("width"), QString::number(it.value()));
                    w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
                }
                w.writeEndElement();
            }
            w.writeStartElement(QStringLiteral("sheetData"));
            // -1 means no row element is open yet.
            int row = -1;
            for (int i = 0; i < cells.size(); ++i) {
                const Cell& c = cells[i];
                // A later cell at the same place wins, as when writing one after the other.
                if (i + 1 < cells.size() && cells[i + 1].row == c.row && cells[i + 1].col == c.col)
                    continue;
                // Only the last cell at a position is looked at, so if its value is null the cell
                // stays empty even when an earlier cell there had a value.
                if (c.value.isNull()) continue;
                // Cells are sorted, so each row element is opened only once and closed when the
                // row changes.
                if (c.row != row) {
                    if (row >= 0) w.writeEndElement();
                    row = c.row;
                    w.writeStartElement(QStringLiteral("row"));
                    w.writeAttribute(QStringLiteral("r"), QString::number(row + 1));
                }
                w.writeStartElement(QStringLiteral("c"));
                w.writeAttribute(QStringLiteral("r"), cellRef(c.row, c.col));
                const int s = styleOf(c);
                // Style 0 is the default and needs no attribute.
                if (s > 0) w.writeAttribute(QStringLiteral("s"), QString::number(s));
                if (c.value.typeId() == QMetaType::QDate) {
                    w.writeTextElement(QStringLiteral("v"),
                                       QString::number(dateSerial(c.value.toDate()), 'f', 0));
                } else if (isNumberType(c.value)) {
                    w.writeTextElement(QStringLiteral("v"), numberText(c.value));
                } else {
                    // The "t" attribute has to be written before the child element starts, because
                    // QXmlStreamWriter accepts attributes only right after a start tag.
                    w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                    w.writeStartElement(QStringLiteral("is"));
                    w.writeStartElement(QStringLiteral("t"));
                    w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                    w.writeCharacters(c.value.toString());
                    w.writeEndElement();
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            // Closes the last open row, if any, then sheetData and then worksheet.
            if (row >= 0) w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        });
        // Parts are named by position, sheet1.xml, sheet2.xml and so on, matching the relationship
        // targets and content type overrides below.
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(si + 1), data});
    }

    entries.append(
        {QStringLiteral("xl/styles.xml"), xml([&](QXmlStreamWriter& w) {
             w.writeStartElement(QStringLiteral("styleSheet"));
             w.writeDefaultNamespace(ns);
             // The numFmts element is omitted when every cell uses the general format.
             if (!numFormats.isEmpty()) {
                 w.writeStartElement(QStringLiteral("numFmts"));
                 w.writeAttribute(QStringLiteral("count"), QString::number(numFormats.size()));
                 for (int i = 0; i < numFormats.size(); ++i) {
                     w.writeEmptyElement(QStringLiteral("numFmt"));
                     w.writeAttribute(QStringLiteral("numFmtId"), QString::number(164 + i));
                     w.writeAttribute(QStringLiteral("formatCode"), numFormats[i]);
                 }
                 w.writeEndElement();
             }
             // Font 0 is plain and font 1 is bold, matching the fontId values chosen for each xf
             // below.
             w.writeStartElement(QStringLiteral("fonts"));
             w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
             for (bool bold : {false, true}) {
                 w.writeStartElement(QStringLiteral("font"));
                 if (bold) w.writeEmptyElement(QStringLiteral("b"));
                 w.writeEmptyElement(QStringLiteral("sz"));
                 w.writeAttribute(QStringLiteral("val"), QStringLiteral("11"));
                 w.writeEmptyElement(QStringLiteral("name"));
                 w.writeAttribute(QStringLiteral("val"), QStringLiteral("Calibri"));
                 w.writeEndElement();
             }
             w.writeEndElement();
             // Fills 0 and 1 are the none and gray125 patterns that SpreadsheetML reserves at the
             // start of the fill list.
             w.writeStartElement(QStringLiteral("fills"));
             w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
             for (const char* pattern : {"none", "gray125"}) {
                 w.writeStartElement(QStringLiteral("fill"));
                 w.writeEmptyElement(QStringLiteral("patternFill"));
                 w.writeAttribute(QStringLiteral("patternType"), QString::fromLatin1(pattern));
                 w.writeEndElement();
             }
             w.writeEndElement();
             w.writeStartElement(QStringLiteral("borders"));
             w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
             w.writeEmptyElement(QStringLiteral("border"));
             w.writeEndElement();
             w.writeStartElement(QStringLiteral("cellStyleXfs"));
             w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
             w.writeEmptyElement(QStringLiteral("xf"));
             w.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
             w.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
             w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
             w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
             w.writeEndElement();
             w.writeStartElement(QStringLiteral("cellXfs"));
             // One xf is written per style, in index order, so a cell's "s" value points at its
             // own pair.
             w.writeAttribute(QStringLiteral("count"), QString::number(styles.size()));
             for (const auto& s : styles) {
                 // The format's id is looked up again from its position in numFormats; the general
                 // format stays 0.
                 const int fmt = s.first.isEmpty() ? 0 : 164 + int(numFormats.indexOf(s.first));
                 w.writeEmptyElement(QStringLiteral("xf"));
                 w.writeAttribute(QStringLiteral("numFmtId"), QString::number(fmt));
                 w.writeAttribute(QStringLiteral("fontId"),
                                  s.second ? QStringLiteral("1") : QStringLiteral("0"));
                 w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
                 w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
                 w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
                 // The apply flags are set only where a style differs from the default.
                 if (fmt)
                     w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
                 if (s.second) w.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
             }
             w.writeEndElement();
             w.writeStartElement(QStringLiteral("cellStyles"));
             w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
             w.writeEmptyElement(QStringLiteral("cellStyle"));
             w.writeAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
             w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
             w.writeAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
             w.writeEndElement();
             w.writeEndElement();
         })});

    entries.append({QStringLiteral("xl/workbook.xml"), xml([&](QXmlStreamWriter& w) {
                        w.writeStartElement(QStringLiteral("workbook"));
                        w.writeDefaultNamespace(ns);
                        w.writeNamespace(relNs, QStringLiteral("r"));
                        w.writeStartElement(QStringLiteral("sheets"));
                        for (int i = 0; i < sheets.size(); ++i) {
                            w.writeEmptyElement(QStringLiteral("sheet"));
                            w.writeAttribute(QStringLiteral("name"), sheets[i].name);
                            // sheetId and r:id are both i + 1, pairing each sheet with the
                            // relationship of the same number.
                            w.writeAttribute(QStringLiteral("sheetId"), QString::number(i + 1));
                            w.writeAttribute(relNs, QStringLiteral("id"),
                                             QStringLiteral("rId%1").arg(i + 1));
                        }
                        w.writeEndElement();
                        w.writeEndElement();
                    })});
    entries.append(
        {QStringLiteral("xl/_rels/workbook.xml.rels"), xml([&](QXmlStreamWriter& w) {
             w.writeStartElement(QStringLiteral("Relationships"));
             w.writeDefaultNamespace(pkgRelNs);
             // The loop runs one past the last sheet to add the styles relationship. With two
             // sheets, rId1 and rId2 are worksheets and rId3 is styles.
             for (int i = 0; i <= sheets.size(); ++i) {
                 const bool style = i == sheets.size();
                 w.writeEmptyElement(QStringLiteral("Relationship"));
                 w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(i + 1));
                 w.writeAttribute(
                     QStringLiteral("Type"),
                     relNs + (style ? QStringLiteral("/styles") : QStringLiteral("/worksheet")));
                 w.writeAttribute(QStringLiteral("Target"),
                                  style ? QStringLiteral("styles.xml")
                                        : QStringLiteral("worksheets/sheet%1.xml").arg(i + 1));
             }
             w.writeEndElement();
         })});
    entries.append(
        {QStringLiteral("_rels/.rels"), xml([&](QXmlStreamWriter& w) {
             w.writeStartElement(QStringLiteral("Relationships"));
             w.writeDefaultNamespace(pkgRelNs);
             w.writeEmptyElement(QStringLiteral("Relationship"));
             w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId1"));
             w.writeAttribute(QStringLiteral("Type"), relNs + QStringLiteral("/officeDocument"));
             w.writeAttribute(QStringLiteral("Target"), QStringLiteral("xl/workbook.xml"));
             w.writeEndElement();
         })});
    // Prepended so the content types part comes first in the entry list.
    entries.prepend(
        {QStringLiteral("[Content_Types].xml"), xml([&](QXmlStreamWriter& w) {
             w.writeStartElement(QStringLiteral("Types"));
             w.writeDefaultNamespace(
                 QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
             w.writeEmptyElement(QStringLiteral("Default"));
             w.writeAttribute(QStringLiteral("Extension"), QStringLiteral("rels"));
             w.writeAttribute(
                 QStringLiteral("ContentType"),
                 QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
             w.writeEmptyElement(QStringLiteral("Default"));
             w.writeAttribute(QStringLiteral("Extension"), QStringLiteral("xml"));
             w.writeAttribute(QStringLiteral("ContentType"), QStringLiteral("application/xml"));
             // Parts in the xl folder get explicit overrides; .rels parts and any other .xml parts
             // fall back to the Default entries above.
             auto part = [&](const QString& name, const QString& type) {
                 w.writeEmptyElement(QStringLiteral("Override"));
                 w.writeAttribute(QStringLiteral("PartName"), name);
                 w.writeAttribute(QStringLiteral("ContentType"), ct + type);
             };
             part(QStringLiteral("/xl/workbook.xml"), QStringLiteral("sheet.main+xml"));
             part(QStringLiteral("/xl/styles.xml"), QStringLiteral("styles+xml"));
             for (int i = 0; i < sheets.size(); ++i)
                 part(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(i + 1),
                      QStringLiteral("worksheet+xml"));
             w.writeEndElement();
         })});

    // No sheet makes no workbook: refused like a file that cannot be written.
    return package::save(path, sheets.isEmpty() ? QVector<Entry>() : entries, error);
}

bool writeNew(const QString& path, const Sheet& sheet, QString* error) {
    // Wraps the single sheet in a one-element list.
    return writeNew(path, QVector<Sheet>{sheet}, error);
}

}  // namespace workbook
