#pragma once

#include <QByteArray>
#include <QDate>
#include <QDomElement>
#include <QString>
#include <QVariant>
#include <QVector>

// What the writer, the template filler and the reader share: a workbook is a zip package of XML
// parts, and its cells store dates and numbers the same way whoever writes them.
namespace workbook::package {

// One part of the package, by its name inside the zip.
struct Entry {
    QString name;
    QByteArray data;
};

// A sheet as the workbook lists it: its name and the part that holds its cells.
struct SheetRef {
    QString name;
    QString path;
};

// Reads every part of the workbook at path and the sheets it lists. False with a message naming
// the file in *error when it is not a readable workbook.
bool open(const QString& path, QVector<Entry>* entries, QVector<SheetRef>* sheets, QString* error);

const Entry* findEntry(const QVector<Entry>& entries, const QString& name);

// Writes the parts as a workbook to path, replacing what was there only once the whole file is
// written. False with a message naming the file in *error (nothing is left at path then); an
// empty package is not a workbook and is refused the same way.
bool save(const QString& path, const QVector<Entry>& entries, QString* error);

QString cannotRead(const QString& path);

// An element's name without its namespace prefix, and the first element of that name at or
// under root.
QString localName(const QDomElement& e);
QDomElement findDeep(const QDomElement& root, const QString& name);

// Days since 1899-12-30, the serial number a spreadsheet stores for a date.
double dateSerial(const QDate& d);
// The stored text of a number value.
QString numberText(const QVariant& v);

}  // namespace workbook::package
