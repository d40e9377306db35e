/*
 * Reads the sheet names of an xlsx package and the stored text of one sheet's cells. Both
 * functions use package::open to get the entries and the workbook's sheet list. readCells finds
 * the chosen sheet's entry, loads the shared string table, then walks the rows and cells of
 * sheetData and resolves each cell's text from its "t" attribute. Cells are keyed by zero-based
 * row and column; positions are taken from "r" references and counted on from the previous cell
 * where a reference is missing.
 */
#include "workbook/WorkbookReader.h"

#include <QDomDocument>

#include "workbook/Cell.h"
#include "workbook/Package.h"

namespace workbook {
namespace {

using package::Entry;
using package::findDeep;
using package::findEntry;
using package::localName;
using package::SheetRef;

// Matches on local name, so prefixed and unprefixed elements both count; returns a null element
// when there is no match.
QDomElement firstChild(const QDomElement& parent, const QString& name) {
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localName(c) == name) return c;
    return {};
}

// All text under the <t> elements of a string item (plain or rich text runs).
QString textOf(const QDomElement& e) {
    QString out;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        // Rich text runs recurse into their own <t>; any other child of the item adds nothing.
        const QString n = localName(c);
        if (n == QLatin1String("t"))
            out += c.text();
        else if (n == QLatin1String("r"))
            out += textOf(c);
    }
    return out;
}

// Every si item is appended, empty ones too, so list indices equal shared-string indices. A
// missing or unparseable table gives an empty list, and any "s" cell then fails the range check in
// readCells.
QStringList sharedStrings(const QVector<Entry>& entries) {
    QStringList out;
    const Entry* ss = findEntry(entries, QStringLiteral("xl/sharedStrings.xml"));
    if (!ss) return out;
    QDomDocument doc;
    if (!doc.setContent(ss->data)) return out;
    for (QDomElement si = doc.documentElement().firstChildElement(); !si.isNull();
         si = si.nextSiblingElement())
        if (localName(si) == QLatin1String("si")) out.append(textOf(si));
    return out;
}

}  // namespace

bool sheetNames(const QString& path, QStringList* names, QString* error) {
    QVector<Entry> entries;
    QVector<SheetRef> sheets;
    if (!package::open(path, &entries, &sheets, error)) return false;
    // Names are appended to whatever *names already holds.
    for (const SheetRef& s : sheets) names->append(s.name);
    return true;
}

bool readCells(const QString& path, CellTexts* cells, QString* error, int sheetIndex) {
    QVector<Entry> entries;
    QVector<SheetRef> sheets;
    const QString bad = package::cannotRead(path);
    if (!package::open(path, &entries, &sheets, error)) return false;
    // An index outside the sheet list fails with the file's cannot-read message.
    if (sheetIndex < 0 || sheetIndex >= sheets.size()) {
        *error = bad;
        return false;
    }
    const Entry* sheet = findEntry(entries, sheets.at(sheetIndex).path);
    QDomDocument doc;
    if (!sheet || !doc.setContent(sheet->data)) {
        *error = bad;
        return false;
    }
    const QStringList shared = sharedStrings(entries);
    // With no sheetData, the element is null, the loop finds no rows, and the read succeeds with
    // no cells.
    const QDomElement data = findDeep(doc.documentElement(), QStringLiteral("sheetData"));
    int rowIndex = 0;
    for (QDomElement r = data.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
        if (localName(r) != QLatin1String("row")) continue;
        bool ok = false;
        const int rn = r.attribute(QStringLiteral("r")).toInt(&ok);
        // A row without a valid "r" continues the count: after r="5" (index 4), the increment
        // below makes the next row index 5.
        rowIndex = ok ? rn - 1 : rowIndex;
        int colIndex = 0;
        for (QDomElement c = r.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (localName(c) != QLatin1String("c")) continue;
            // The running positions are preset as defaults before the reference is read, and the
            // next cell's column counts on from this one.
            int row = rowIndex, col = colIndex;
            parseCellRef(c.attribute(QStringLiteral("r")), &row, &col);
            colIndex = col + 1;
            const QString type = c.attribute(QStringLiteral("t"));
            const QDomElement v = firstChild(c, QStringLiteral("v"));
            QString text;
            if (type == QLatin1String("s")) {
                const int i = v.text().toInt(&ok);
                // A non-numeric or out-of-range shared-string index fails the whole read.
                if (!ok || i < 0 || i >= shared.size()) {
                    *error = bad;
                    return false;
                }
                text = shared.at(i);
            } else if (type == QLatin1String("inlineStr")) {
                text = textOf(firstChild(c, QStringLiteral("is")));
            } else if (!v.isNull()) {
                text = v.text();
            } else {
                // A cell with neither a value nor inline text, such as an empty cell that only
                // carries a style, is left out of the map.
                continue;
            }
            cells->insert(qMakePair(row, col), text);
        }
        ++rowIndex;
    }
    return true;
}

}  // namespace workbook
