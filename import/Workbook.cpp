/*
 * Reads and writes .xlsx packages held in memory as lists of zip members. readZip loads every
 * member, listSheets turns sheet names into part paths through workbook.xml and its relationships,
 * and fillSheet with setCell edits one sheet's DOM in place. writeNew builds a small package from
 * nothing with QXmlStreamWriter: the sheets, styles, workbook, relationships and content types.
 * fillTemplate reads a template, rewrites its first sheet, drops the calculation chain and writes
 * every member back. Both writers go through writeZip into path plus ".part" and then replaceWith,
 * and readCells and sheetNames share readZip and listSheets.
 */
#include "import/Workbook.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamWriter>
#include <algorithm>
#include <functional>

#include "data/NumberType.h"

namespace workbook {
namespace {

// Strips any namespace prefix, so elements match whether a part uses a default namespace or a
// prefix; e.g. "x:row" gives "row", and "row" stays "row".
QString localName(const QDomElement& e) {
    const QString t = e.tagName();
    const int colon = t.indexOf(QLatin1Char(':'));
    return colon < 0 ? t : t.mid(colon + 1);
}

// Returns the prefix with its colon ("x:" for "x:sheetData", empty when there is none), so
// elements made by fillSheet and setCell carry the same prefix as their siblings.
QString prefixOf(const QDomElement& e) {
    const QString t = e.tagName();
    const int colon = t.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : t.left(colon + 1);
}

// First direct child with a matching local name, or a null element when there is none; callers
// treat null as absent, and a null element's text() is empty.
QDomElement firstChild(const QDomElement& parent, const QString& name) {
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (localName(c) == name) return c;
    return {};
}

// Depth-first, pre-order search that starts with root itself; the first match in document order
// wins, and the result is null when nothing matches.
QDomElement findDeep(const QDomElement& root, const QString& name) {
    if (localName(root) == name) return root;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        QDomElement f = findDeep(c, name);
        if (!f.isNull()) return f;
    }
    return {};
}

// All text under the <t> elements of a string item (plain or rich text runs).
QString textOf(const QDomElement& e) {
    // Rich text keeps its text in <r> runs that each hold a <t>, so the recursion collects those;
    // other children, such as phonetic runs, are skipped.
    QString out;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString n = localName(c);
        if (n == QLatin1String("t"))
            out += c.text();
        else if (n == QLatin1String("r"))
            out += textOf(c);
    }
    return out;
}

// Doubles and floats get 17 significant digits, so the stored text reads back as the same double;
// e.g. 0.1 becomes "0.10000000000000001". Any other type uses QVariant's own text.
QString numberText(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// Days since 1899-12-30, the serial number a spreadsheet stores for a date.
double dateSerial(const QDate& d) {
    // E.g. 1900-01-01 lies 2 days after 1899-12-30, giving serial 2; earlier dates give negative
    // serials.
    return double(QDate(1899, 12, 30).daysTo(d));
}

// One zip member: its name as stored in the archive and its uncompressed bytes. The whole package
// is held in memory as a list of these.
struct Entry {
    QString name;
    QByteArray data;
};

// Loads every member in archive order. Failing to open the archive or a member, or finding an
// empty archive, returns false with the same message naming path; members appended before a
// failure stay in the vector.
bool readZip(const QString& path, QVector<Entry>* entries, QString* error) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("Çalışma kitabı okunamadı: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly)) {
            *error =
                QStringLiteral("Çalışma kitabı okunamadı: %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        entries->append({f.getActualFileName(), f.readAll()});
        f.close();
        // Errors reported on close, such as a checksum mismatch, also fail the read, even though
        // the member's bytes have already been appended.
        if (f.getZipError() != UNZ_OK) {
            *error =
                QStringLiteral("Çalışma kitabı okunamadı: %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    zip.close();
    // An archive with no members is treated as unreadable.
    if (entries->isEmpty()) {
        *error = QStringLiteral("Çalışma kitabı okunamadı: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

// Matches names case-insensitively, and the first match wins. The pointer points into entries and
// holds only while the vector is unchanged.
const Entry* findEntry(const QVector<Entry>& entries, const QString& name) {
    for (const Entry& e : entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

// Resolves a relationship target of xl/workbook.xml to a path inside the package.
QString packagePath(const QString& target) {
    // A target that starts with "/" is rooted at the package, so only the slash is dropped. A
    // relative target resolves against xl/; e.g. "worksheets/sheet2.xml" gives
    // "xl/worksheets/sheet2.xml", and "../x.xml" cleans to "x.xml".
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// A sheet's display name and the path of its part inside the package.
struct SheetRef {
    QString name;
    QString path;
};

// Maps each <sheet> of workbook.xml through its relationship id to a part path, in workbook order.
// Returns false when either part is missing or cannot be parsed, when a sheet's id has no
// relationship, or when no sheet is found.
bool listSheets(const QVector<Entry>& entries, QVector<SheetRef>* sheets) {
    const Entry* wb = findEntry(entries, QStringLiteral("xl/workbook.xml"));
    const Entry* rels = findEntry(entries, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!wb || !rels) return false;
    QDomDocument wbDoc, relDoc;
    if (!wbDoc.setContent(wb->data) || !relDoc.setContent(rels->data)) return false;
    // Maps each relationship Id to its Target; when an Id appears twice, the later target is kept.
    QMap<QString, QString> targets;
    for (QDomElement r = relDoc.documentElement().firstChildElement(); !r.isNull();
         r = r.nextSiblingElement())
        targets.insert(r.attribute(QStringLiteral("Id")), r.attribute(QStringLiteral("Target")));
    const QDomElement list = findDeep(wbDoc.documentElement(), QStringLiteral("sheets"));
    for (QDomElement s = list.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
        QString id;
        const QDomNamedNodeMap attrs = s.attributes();
        // Any attribute ending in ":id" counts, so the id is found whatever prefix its namespace
        // carries; when several attributes match, the last one wins.
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            if (a.name() == QLatin1String("r:id") || a.name().endsWith(QLatin1String(":id")))
                id = a.value();
        }
        // A sheet with no id attribute looks up an empty key, which is found only if some
        // relationship has an empty Id.
        if (!targets.contains(id)) return false;
        sheets->append({s.attribute(QStringLiteral("name")), packagePath(targets.value(id))});
    }
    // Also false when workbook.xml has no <sheets>: findDeep then returns a null element, and the
    // loop over its children runs zero times.
    return !sheets->isEmpty();
}

// Shared strings in file order, so entry i matches a cell whose "s" value is i. The list is empty
// when the part is missing or cannot be parsed, and readCells then rejects every shared-string
// cell as out of range.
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

// Writes the entries in vector order. It returns false at the first failed open, short write or
// error on close, leaving a partial file that the caller removes.
bool writeZip(const QString& path, const QVector<Entry>& entries) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (const Entry& e : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name))) return false;
        if (f.write(e.data) != e.data.size()) return false;
        f.close();
        if (f.getZipError() != ZIP_OK) return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

// Puts the finished file at path, replacing what was there.
bool replaceWith(const QString& tmp, const QString& path) {
    // The old file is removed first because QFile::rename does not overwrite an existing target.
    if (QFileInfo::exists(path) && !QFile::remove(path)) return false;
    return QFile::rename(tmp, path);
}

// The message used whenever the output cannot be produced; it names the destination path.
QString cannotWrite(const QString& path) {
    return QStringLiteral("Çalışma kitabı yazılamadı: %1").arg(QDir::toNativeSeparators(path));
}

// Takes the column from the cell's "r" reference. A cell without a reference that parses takes the
// fallback, which is its position among the row's cells.
int columnOfCell(const QDomElement& c, int fallback) {
    int r = 0, col = 0;
    if (parseCellRef(c.attribute(QStringLiteral("r")), &r, &col)) return col;
    return fallback;
}

// Empties the cell, then writes dates as their serial, numbers as number text and anything else as
// an inline string. Attributes other than "t", such as the style "s", stay, which is how a filled
// template keeps a cell's style. "t" is removed first because a leftover shared-string type would
// make the new <v> read as a string index.
void setCell(QDomDocument& doc, QDomElement& c, const QString& prefix, const QVariant& value) {
    while (!c.firstChild().isNull()) c.removeChild(c.firstChild());
    c.removeAttribute(QStringLiteral("t"));
    if (value.typeId() == QMetaType::QDate) {
        QDomElement v = doc.createElement(prefix + QStringLiteral("v"));
        // 'f' with 0 decimals writes the whole serial with no fraction, e.g. "45000".
        v.appendChild(doc.createTextNode(QString::number(dateSerial(value.toDate()), 'f', 0)));
        c.appendChild(v);
    } else if (isNumberType(value)) {
        QDomElement v = doc.createElement(prefix + QStringLiteral("v"));
        v.appendChild(doc.createTextNode(numberText(value)));
        c.appendChild(v);
    } else {
        // An inline string leaves the shared-string table alone, so the indexes other cells point
        // at stay valid.
        c.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        QDomElement is = doc.createElement(prefix + QStringLiteral("is"));
        QDomElement t = doc.createElement(prefix + QStringLiteral("t"));
        // The preserve setting keeps leading and trailing spaces of the text.
        t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        t.appendChild(doc.createTextNode(value.toString()));
        is.appendChild(t);
        c.appendChild(is);
    }
}

// Writes the cells into the sheet XML one by one, in the given order, so a later cell at the same
// place overwrites an earlier one. Rows and cells are searched linearly for each cell. Returns
// false when the XML cannot be parsed or has no sheetData; the result is written back with no
// added whitespace.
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
            // Rows match by their 1-based "r" number. A missing or bad "r" reads as 0, which is
            // below every target row, so such a row is passed over.
            const int n = r.attribute(QStringLiteral("r")).toInt();
            if (n == cell.row + 1) {
                row = r;
                break;
            }
            // Stops at the first larger row, which assumes the rows are in ascending order; the
            // new row goes before it. E.g. filling row index 4 (r=5) in a sheet with rows 2 and 7
            // inserts the row between them.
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
        // Counts the <c> elements seen so far, giving the fallback column for cells without a
        // reference.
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
        // The reference is set on existing cells too, so a cell found through the positional
        // fallback gains an explicit "r".
        c.setAttribute(QStringLiteral("r"), cellRef(cell.row, cell.col));
        setCell(doc, c, p, cell.value);
    }
    *xml = doc.toByteArray(-1);
    return true;
}

// The calculation chain lists the formula cells; cells written over may have been among them,
// and a spreadsheet program rebuilds the chain when it is missing.
void dropCalcChain(QVector<Entry>* entries) {
    entries->erase(std::remove_if(entries->begin(), entries->end(),
                                  [](const Entry& e) {
                                      return e.name.compare(QStringLiteral("xl/calcChain.xml"),
                                                            Qt::CaseInsensitive) == 0;
                                  }),
                   entries->end());
    // References to the removed part are also dropped from the content types and the workbook
    // relationships, so neither lists a part that is no longer in the package.
    for (Entry& e : *entries) {
        // The content-types name is matched exactly and case-sensitively, unlike the relationships
        // part.
        const bool types = e.name == QLatin1String("[Content_Types].xml");
        const bool rels =
            e.name.compare(QStringLiteral("xl/_rels/workbook.xml.rels"), Qt::CaseInsensitive) == 0;
        if (!types && !rels) continue;
        QDomDocument doc;
        if (!doc.setContent(e.data)) continue;
        QDomElement root = doc.documentElement();
        bool changed = false;
        // next is taken before a possible removal, because a removed element no longer leads to
        // its siblings.
        for (QDomElement c = root.firstChildElement(); !c.isNull();) {
            QDomElement next = c.nextSiblingElement();
            const QString ref = types ? c.attribute(QStringLiteral("PartName"))
                                      : c.attribute(QStringLiteral("Target"));
            if (ref.endsWith(QLatin1String("calcChain.xml"), Qt::CaseInsensitive)) {
                root.removeChild(c);
                changed = true;
            }
            c = next;
        }
        // A part is re-serialized only when something was removed from it, so untouched parts keep
        // their exact bytes.
        if (changed) e.data = doc.toByteArray(-1);
    }
}

}  // namespace

// Columns count in bijective base 26: 0..25 are A..Z, then AA follows. E.g. col 27: n=28,
// (28-1)%26=1 gives B; then n=27/26=1 gives A; so (0, 27) is "AB1".
QString cellRef(int row, int col) {
    QString letters;
    for (int n = col + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

// Expects letters followed by a positive row number, and lowercase is accepted. E.g. "ab12" gives
// c = 1*26+2 = 28, so row 11 and col 27. A non-ASCII letter or a row below 1 fails, and a leading
// "$" counts as having no letters.
bool parseCellRef(const QString& ref, int* row, int* col) {
    int i = 0;
    int c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        const QChar ch = ref[i].toUpper();
        if (ch < u'A' || ch > u'Z') return false;
        c = c * 26 + (ch.unicode() - u'A' + 1);
        ++i;
    }
    // i == 0 means there were no letters; i == size means there was no row number after them.
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1) return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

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
    // The distinct custom formats in first-use order. Format i gets numFmtId 164 + i in
    // styles.xml, the first id the standard leaves for custom formats.
    QStringList numFormats;
    // Returns a cellXfs index for the cell and adds the style on first use. A date without a
    // format gets "dd.mm.yyyy", so it shows as a date rather than a serial. E.g. if the first
    // styled cell is bold with no format, ("", true) becomes index 1.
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
    // Runs body between an XML declaration marked standalone and the end of the document, and
    // returns the bytes.
    auto xml = [](const std::function<void(QXmlStreamWriter&)>& body) {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument(QStringLiteral("1.0"), true);
        body(w);
        w.writeEndDocument();
        return out;
    };

    for (int si = 0; si < sheets.size(); ++si) {
        // Sorted by row, then column, because rows and cells are written in that order. The sort
        // is stable, so cells at the same place keep their input order, which the duplicate skip
        // below relies on.
        QVector<Cell> cells = sheets[si].cells;
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        const QByteArray data = xml([&](QXmlStreamWriter& w) {
            w.writeStartElement(QStringLiteral("worksheet"));
            w.writeDefaultNamespace(ns);
            // <cols> is written before <sheetData>. Each width becomes a one-column range; e.g.
            // key 2 with width 15 gives min=max=3.
            if (!sheets[si].columnWidths.isEmpty()) {
                w.writeStartElement(QStringLiteral("cols"));
                for (auto it = sheets[si].columnWidths.cbegin();
                     it != sheets[si].columnWidths.cend(); ++it) {
                    w.writeEmptyElement(QStringLiteral("col"));
                    w.writeAttribute(QStringLiteral("min"), QString::number(it.key() + 1));
                    w.writeAttribute(QStringLiteral("max"), QString::number(it.key() + 1));
                    w.writeAttribute(QStringLiteral("width"), QString::number(it.value()));
                    w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
                }
                w.writeEndElement();
            }
            w.writeStartElement(QStringLiteral("sheetData"));
            // -1 means no row is open yet. A row element opens at the first written cell of each
            // new row and closes when the row changes and after the last cell.
            int row = -1;
            for (int i = 0; i < cells.size(); ++i) {
                const Cell& c = cells[i];
                // A later cell at the same place wins, as when writing one after the other.
                if (i + 1 < cells.size() && cells[i + 1].row == c.row && cells[i + 1].col == c.col)
                    continue;
                // A null value writes nothing, so a null that wins over an earlier cell at the
                // same place leaves that place empty. A row holding only nulls gets no row element
                // at all.
                if (c.value.isNull()) continue;
                if (c.row != row) {
                    if (row >= 0) w.writeEndElement();
                    row = c.row;
                    w.writeStartElement(QStringLiteral("row"));
                    w.writeAttribute(QStringLiteral("r"), QString::number(row + 1));
                }
                w.writeStartElement(QStringLiteral("c"));
                w.writeAttribute(QStringLiteral("r"), cellRef(c.row, c.col));
                // styleOf runs only for written cells, so styles.xml lists only the styles in use.
                // That is why every sheet is built before styles.xml below.
                const int s = styleOf(c);
                if (s > 0) w.writeAttribute(QStringLiteral("s"), QString::number(s));
                if (c.value.typeId() == QMetaType::QDate) {
                    w.writeTextElement(QStringLiteral("v"),
                                       QString::number(dateSerial(c.value.toDate()), 'f', 0));
                } else if (isNumberType(c.value)) {
                    w.writeTextElement(QStringLiteral("v"), numberText(c.value));
                } else {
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
            if (row >= 0) w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        });
        // Sheet parts are numbered by position, sheet1.xml being the first; workbook.xml, the
        // relationships and the content types use the same numbering.
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(si + 1), data});
    }

    entries.append(
        {QStringLiteral("xl/styles.xml"), xml([&](QXmlStreamWriter& w) {
             w.writeStartElement(QStringLiteral("styleSheet"));
             w.writeDefaultNamespace(ns);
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
             w.writeStartElement(QStringLiteral("fonts"));
             // Font 0 is regular and font 1 is bold, matching the fontId chosen from each style's
             // bold flag.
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
             w.writeAttribute(QStringLiteral("count"), QString::number(styles.size()));
             for (const auto& s : styles) {
                 // Style 0 has an empty format and so numFmtId 0. Every other format maps to 164
                 // plus its position in numFormats, so the ids agree with the <numFmts> written
                 // above.
                 const int fmt = s.first.isEmpty() ? 0 : 164 + int(numFormats.indexOf(s.first));
                 w.writeEmptyElement(QStringLiteral("xf"));
                 w.writeAttribute(QStringLiteral("numFmtId"), QString::number(fmt));
                 w.writeAttribute(QStringLiteral("fontId"),
                                  s.second ? QStringLiteral("1") : QStringLiteral("0"));
                 w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
                 w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
                 w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
                 // The apply flags are set only where a style differs from the plain one.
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
             // One relationship per sheet, rId1..rIdN, matching the r:id written in workbook.xml,
             // plus rId(N+1) for styles; e.g. two sheets give rId3 for styles.xml.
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
    // Prepended, so [Content_Types].xml becomes the first member of the archive.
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

    // The package is written to path plus ".part" and renamed over path only after a complete
    // write. A .part left over from an earlier run is removed first.
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    // An empty sheet list also fails, with the cannot-write message, and no file is produced.
    if (sheets.isEmpty() || !writeZip(tmp, entries) || !replaceWith(tmp, path)) {
        QFile::remove(tmp);
        *error = cannotWrite(path);
        return false;
    }
    return true;
}

bool writeNew(const QString& path, const Sheet& sheet, QString* error) {
    return writeNew(path, QVector<Sheet>{sheet}, error);
}

// Only the first sheet in workbook order is edited. Every other member, including shared strings
// and styles, is written back as read; only the calculation chain is dropped.
bool fillTemplate(const QString& templatePath, const QString& path, const QVector<Cell>& cells,
                  QString* error) {
    QVector<Entry> entries;
    QVector<SheetRef> sheets;
    if (!readZip(templatePath, &entries, error)) return false;
    if (!listSheets(entries, &sheets)) {
        *error = QStringLiteral("Çalışma kitabı okunamadı: %1")
                     .arg(QDir::toNativeSeparators(templatePath));
        return false;
    }
    Entry* first = nullptr;
    // The last case-insensitive match wins, and a sheet path missing from the archive leaves first
    // null.
    for (Entry& e : entries)
        if (e.name.compare(sheets.first().path, Qt::CaseInsensitive) == 0) first = &e;
    // A sheet part that cannot be parsed is reported with the read message, naming the template.
    if (!first || !fillSheet(&first->data, cells)) {
        *error = QStringLiteral("Çalışma kitabı okunamadı: %1")
                     .arg(QDir::toNativeSeparators(templatePath));
        return false;
    }
    dropCalcChain(&entries);
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    if (!writeZip(tmp, entries) || !replaceWith(tmp, path)) {
        QFile::remove(tmp);
        *error = cannotWrite(path);
        return false;
    }
    return true;
}

// Names are appended, so anything already in *names stays in front of them.
bool sheetNames(const QString& path, QStringList* names, QString* error) {
    QVector<Entry> entries;
    QVector<SheetRef> sheets;
    if (!readZip(path, &entries, error)) return false;
    if (!listSheets(entries, &sheets)) {
        *error = QStringLiteral("Çalışma kitabı okunamadı: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (const SheetRef& s : sheets) names->append(s.name);
    return true;
}

// Reads one sheet's stored texts. Entries already in *cells stay unless a cell at the same key
// overwrites them.
bool readCells(const QString& path, CellTexts* cells, QString* error, int sheetIndex) {
    QVector<Entry> entries;
    QVector<SheetRef> sheets;
    const QString bad =
        QStringLiteral("Çalışma kitabı okunamadı: %1").arg(QDir::toNativeSeparators(path));
    if (!readZip(path, &entries, error)) return false;
    if (!listSheets(entries, &sheets) || sheetIndex < 0 || sheetIndex >= sheets.size()) {
        *error = bad;
        return false;
    }
    // The path comes from the relationship target and is found case-insensitively.
    const Entry* sheet = findEntry(entries, sheets.at(sheetIndex).path);
    QDomDocument doc;
    if (!sheet || !doc.setContent(sheet->data)) {
        *error = bad;
        return false;
    }
    const QStringList shared = sharedStrings(entries);
    // A sheet without sheetData gives a null element and no cells, and the read still succeeds.
    const QDomElement data = findDeep(doc.documentElement(), QStringLiteral("sheetData"));
    int rowIndex = 0;
    for (QDomElement r = data.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
        if (localName(r) != QLatin1String("row")) continue;
        bool ok = false;
        const int rn = r.attribute(QStringLiteral("r")).toInt(&ok);
        // A row without a usable "r" follows the previous one, since rowIndex is incremented after
        // each row; e.g. after r="3" (index 2), an unnumbered row gets index 3.
        rowIndex = ok ? rn - 1 : rowIndex;
        int colIndex = 0;
        for (QDomElement c = r.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (localName(c) != QLatin1String("c")) continue;
            // Positional fallback: a cell without a valid reference takes the current row and the
            // column after the previous cell, because parseCellRef leaves row and col untouched
            // when it fails.
            int row = rowIndex, col = colIndex;
            parseCellRef(c.attribute(QStringLiteral("r")), &row, &col);
            colIndex = col + 1;
            const QString type = c.attribute(QStringLiteral("t"));
            const QDomElement v = firstChild(c, QStringLiteral("v"));
            QString text;
            // "s" cells hold an index into the shared strings. An index that does not parse or is
            // out of range fails the whole read, and cells already inserted stay in *cells.
            if (type == QLatin1String("s")) {
                const int i = v.text().toInt(&ok);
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
                continue;
            }
            cells->insert(qMakePair(row, col), text);
        }
        ++rowIndex;
    }
    return true;
}

}  // namespace workbook
