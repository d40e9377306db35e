/*
 * Holds the zip and XML helpers that the workbook writer, template filler and reader share. open
 * reads every part with readZip and then resolves the sheet list from xl/workbook.xml and its
 * relationships through listSheets. save writes the parts to a ".part" file and only then moves it
 * over the target. The XML helpers match elements by local name so that namespace prefixes do not
 * matter.
 */
#include "workbook/Package.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace workbook::package {
namespace {

// Entries are appended as they are read, so after a failure *entries may hold the parts read so
// far.
bool readZip(const QString& path, QVector<Entry>* entries, QString* error) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = cannotRead(path);
        return false;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = cannotRead(path);
            return false;
        }
        entries->append({f.getActualFileName(), f.readAll()});
        f.close();
        // A damaged part can show up only as an error after close, so it is checked here.
        if (f.getZipError() != UNZ_OK) {
            *error = cannotRead(path);
            return false;
        }
    }
    zip.close();
    // A zip with no parts at all is treated as unreadable.
    if (entries->isEmpty()) {
        *error = cannotRead(path);
        return false;
    }
    return true;
}

// Resolves a relationship target of xl/workbook.xml to a path inside the package.
QString packagePath(const QString& target) {
    // "/xl/worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "worksheets/sheet1.xml" gives
    // the same, and "../x.xml" cleans to "x.xml".
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

bool listSheets(const QVector<Entry>& entries, QVector<SheetRef>* sheets) {
    const Entry* wb = findEntry(entries, QStringLiteral("xl/workbook.xml"));
    const Entry* rels = findEntry(entries, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!wb || !rels) return false;
    QDomDocument wbDoc, relDoc;
    if (!wbDoc.setContent(wb->data) || !relDoc.setContent(rels->data)) return false;
    QMap<QString, QString> targets;
    for (QDomElement r = relDoc.documentElement().firstChildElement(); !r.isNull();
         r = r.nextSiblingElement())
        targets.insert(r.attribute(QStringLiteral("Id")), r.attribute(QStringLiteral("Target")));
    const QDomElement list = findDeep(wbDoc.documentElement(), QStringLiteral("sheets"));
    for (QDomElement s = list.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
        QString id;
        const QDomNamedNodeMap attrs = s.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            // Any prefix bound to ":id" is accepted. If several attributes match, the last one
            // wins.
            if (a.name() == QLatin1String("r:id") || a.name().endsWith(QLatin1String(":id")))
                id = a.value();
        }
        // A sheet whose id has no relationship fails the whole listing rather than being skipped.
        if (!targets.contains(id)) return false;
        sheets->append({s.attribute(QStringLiteral("name")), packagePath(targets.value(id))});
    }
    // Also false when no "sheets" element exists, because findDeep then returns a null element
    // with no children.
    return !sheets->isEmpty();
}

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
    // The old file is removed before the rename, because QFile::rename does not overwrite an
    // existing file.
    if (QFileInfo::exists(path) && !QFile::remove(path)) return false;
    return QFile::rename(tmp, path);
}

}  // namespace

bool open(const QString& path, QVector<Entry>* entries, QVector<SheetRef>* sheets, QString* error) {
    if (!readZip(path, entries, error)) return false;
    if (!listSheets(*entries, sheets)) {
        *error = cannotRead(path);
        return false;
    }
    return true;
}

// Part names are compared without case, and the first match is returned.
const Entry* findEntry(const QVector<Entry>& entries, const QString& name) {
    for (const Entry& e : entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool save(const QString& path, const QVector<Entry>& entries, QString* error) {
    const QString tmp = path + QStringLiteral(".part");
    // A ".part" left by an earlier failed save is removed first.
    QFile::remove(tmp);
    if (entries.isEmpty() || !writeZip(tmp, entries) || !replaceWith(tmp, path)) {
        QFile::remove(tmp);
        *error =
            QStringLiteral("Çalışma kitabı yazılamadı: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

QString cannotRead(const QString& path) {
    return QStringLiteral("Çalışma kitabı okunamadı: %1").arg(QDir::toNativeSeparators(path));
}

QString localName(const QDomElement& e) {
    const QString t = e.tagName();
    const int colon = t.indexOf(QLatin1Char(':'));
    return colon < 0 ? t : t.mid(colon + 1);
}

QDomElement findDeep(const QDomElement& root, const QString& name) {
    // Depth-first and pre-order: root itself is checked first, then each child's subtree in
    // document order.
    if (localName(root) == name) return root;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        QDomElement f = findDeep(c, name);
        if (!f.isNull()) return f;
    }
    return {};
}

double dateSerial(const QDate& d) {
    // 1899-12-30 is day 0, so 1900-01-01 gives 2.
    return double(QDate(1899, 12, 30).daysTo(d));
}

QString numberText(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

}  // namespace workbook::package
