/*
 * Writes cell values into the first worksheet of an existing xlsx package and saves the whole
 * package under a new path. fillTemplate opens the package, finds the entry for the first sheet
 * and hands its XML to fillSheet. fillSheet parses that XML with QDomDocument and, for each cell,
 * finds or creates the row and then the cell, keeping ascending order; setCell then replaces the
 * cell's content. Once the sheet is filled, the calculation chain is removed from the entries and
 * every entry is saved. New elements reuse the namespace prefix of sheetData, so they match the
 * elements already in the file.
 */
#include "workbook/TemplateFiller.h"

#include <QDomDocument>
#include <algorithm>

#include "data/NumberType.h"
#include "workbook/Package.h"

namespace workbook {
namespace {

using package::dateSerial;
using package::Entry;
using package::findDeep;
using package::localName;
using package::numberText;

// Returns the prefix with its colon, so "x:sheetData" gives "x:" and an unprefixed tag gives an
// empty string.
QString prefixOf(const QDomElement& e) {
    const QString t = e.tagName();
    const int colon = t.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : t.left(colon + 1);
}

// The column comes from the cell's "r" reference; when that cannot be parsed, the caller's running
// position among the c elements is used instead.
int columnOfCell(const QDomElement& c, int fallback) {
    int r = 0, col = 0;
    if (parseCellRef(c.attribute(QStringLiteral("r")), &r, &col)) return col;
    return fallback;
}

// All children and the "t" attribute are cleared first, so an old formula, value or shared-string
// type cannot remain next to the new value.
void setCell(QDomDocument& doc, QDomElement& c, const QString& prefix, const QVariant& value) {
    while (!c.firstChild().isNull()) c.removeChild(c.firstChild());
    c.removeAttribute(QStringLiteral("t"));
    if (value.typeId() == QMetaType::QDate) {
        QDomElement v = doc.createElement(prefix + QStringLiteral("v"));
        // A date becomes its serial number with no fraction digits, stored like any other number.
        v.appendChild(doc.createTextNode(QString::number(dateSerial(value.toDate()), 'f', 0)));
        c.appendChild(v);
    } else if (isNumberType(value)) {
        QDomElement v = doc.createElement(prefix + QStringLiteral("v"));
        v.appendChild(doc.createTextNode(numberText(value)));
        c.appendChild(v);
    } else {
        // An inline string keeps the text in the cell itself, so the shared string table needs no
        // new item; xml:space="preserve" keeps leading and trailing spaces.
        c.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        QDomElement is = doc.createElement(prefix + QStringLiteral("is"));
        QDomElement t = doc.createElement(prefix + QStringLiteral("t"));
        t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        t.appendChild(doc.createTextNode(value.toString()));
        is.appendChild(t);
        c.appendChild(is);
    }
}

// Returns false, leaving *xml unchanged, when the XML does not parse or has no sheetData. Each
// cell is searched on its own, so a row or cell created for an earlier cell is found by later
// ones, and a repeated position is overwritten by the later value.
bool fillSheet(QByteArray* xml, const QVector<Cell>& cells) {
    QDomDocument doc;
    if (!doc.setContent(*xml)) return false;
    QDomElement data = findDeep(doc.documentElement(), QStringLiteral("sheetData"));
    if (data.isNull()) return false;
    const QString p = prefixOf(data);
    for (const Cell& cell : cells) {
        // The row, made where the sheet has none, kept in row order.
        QDomElement row;
        QDomElement before;
        for (QDomElement r = data.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            if (localName(r) != QLatin1String("row")) continue;
            // Cell rows count from 0 and "r" from 1, so cell.row 2 matches r="3". The scan stops
            // at the first larger number, which relies on rows being in ascending order; a row
            // without "r" reads as 0 and is passed over.
            const int n = r.attribute(QStringLiteral("r")).toInt();
            if (n == cell.row + 1) {
                row = r;
                break;
            }
            if (n > cell.row + 1) {
                before = r;
                break;
            }
        }
        if (row.isNull()) {
            row = doc.createElement(p + QStringLiteral("row"));
            row.setAttribute(QStringLiteral("r"), cell.row + 1);
            if (before.isNull())
                data.appendChild(row);
            else
                data.insertBefore(row, before);
        }
        // Spans are a hint of the filled columns; a stale one is worse than none.
        row.removeAttribute(QStringLiteral("spans"));
        QDomElement c;
        QDomElement cBefore;
        // Counts c elements only, giving the fallback column for cells without a reference.
        int index = 0;
        for (QDomElement e = row.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (localName(e) != QLatin1String("c")) continue;
            const int col = columnOfCell(e, index++);
            if (col == cell.col) {
                c = e;
                break;
            }
            if (col > cell.col) {
                cBefore = e;
                break;
            }
        }
        if (c.isNull()) {
            c = doc.createElement(p + QStringLiteral("c"));
            if (cBefore.isNull())
                row.appendChild(c);
            else
                row.insertBefore(c, cBefore);
        }
        // Set on found cells too, so a cell that had no reference gets one.
        c.setAttribute(QStringLiteral("r"), cellRef(cell.row, cell.col));
        setCell(doc, c, p, cell.value);
    }
    *xml = doc.toByteArray(-1);
    return true;
}

// The calculation chain lists the formula cells; cells written over may have been among them,
// and a spreadsheet program rebuilds the chain when it is missing.
void dropCalcChain(QVector<Entry>* entries) {
    // The chain's own entry is removed, matched case-insensitively.
    entries->erase(std::remove_if(entries->begin(), entries->end(),
                                  [](const Entry& e) {
                                      return e.name.compare(QStringLiteral("xl/calcChain.xml"),
                                                            Qt::CaseInsensitive) == 0;
                                  }),
                   entries->end());
    for (Entry& e : *entries) {
        // Only these two parts refer to the chain: content types through an Override's PartName
        // and the workbook relationships through a Relationship's Target.
        const bool types = e.name == QLatin1String("[Content_Types].xml");
        const bool rels =
            e.name.compare(QStringLiteral("xl/_rels/workbook.xml.rels"), Qt::CaseInsensitive) == 0;
        if (!types && !rels) continue;
        QDomDocument doc;
        if (!doc.setContent(e.data)) continue;
        QDomElement root = doc.documentElement();
        bool changed = false;
        for (QDomElement c = root.firstChildElement(); !c.isNull();) {
            // The next sibling is taken before removal, because a removed node no longer has
            // siblings.
            QDomElement next = c.nextSiblingElement();
            const QString ref = types ? c.attribute(QStringLiteral("PartName"))
                                      : c.attribute(QStringLiteral("Target"));
            if (ref.endsWith(QLatin1String("calcChain.xml"), Qt::CaseInsensitive)) {
                root.removeChild(c);
                changed = true;
            }
            c = next;
        }
        // Parts with nothing removed keep their original bytes.
        if (changed) e.data = doc.toByteArray(-1);
    }
}

}  // namespace

bool fillTemplate(const QString& templatePath, const QString& path, const QVector<Cell>& cells,
                  QString* error) {
    QVector<Entry> entries;
    QVector<package::SheetRef> sheets;
    if (!package::open(templatePath, &entries, &sheets, error)) return false;
    Entry* first = nullptr;
    for (Entry& e : entries)
        if (e.name.compare(sheets.first().path, Qt::CaseInsensitive) == 0) first = &e;
    if (!first || !fillSheet(&first->data, cells)) {
        *error = package::cannotRead(templatePath);
        return false;
    }
    dropCalcChain(&entries);
    return package::save(path, entries, error);
}

}  // namespace workbook
