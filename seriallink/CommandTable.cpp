/*
 * Turns the bytes of Kora.Cmd into rows of fixed width: parse splits the file into lines, decodes
 * each from code page 1254 and hands it to splitLine, and LoadCommandFile finds the file in a
 * folder ignoring case and fills the caller's table.
 */
#include "seriallink/CommandTable.h"

#include <QFile>

#include "data/Cp1254.h"
#include "seriallink/FolderFiles.h"

QStringList CommandTable::splitLine(const QString& line) {
    QStringList fields;
    fields.reserve(kFields);
    // Every row has exactly kFields entries, blank where the line gives none, so callers can read
    // any field from 0 to 39 on any row.
    for (int i = 0; i < kFields; ++i) fields.append(QString());
    QString rest = line;
    int column = 0;
    while (!rest.isEmpty()) {
        const int cut = rest.indexOf(QLatin1String(",\""));
        if (cut < 0) break;
        QString field = rest.left(cut);
        rest = rest.mid(cut + 1);
        if (field.startsWith(QLatin1Char('"'))) field.remove(0, 1);
        if (field.endsWith(QLatin1Char('"'))) field.chop(1);
        if (column < kFields) fields[column] = field;
        ++column;
    }
    return fields;
}

CommandTable CommandTable::parse(const QByteArray& bytes) {
    CommandTable t;
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r')) raw.chop(1);
        t.rows_.append(splitLine(cp1254::decode(raw)));
    }
    return t;
}

bool CommandTable::LoadCommandFile(const QString& folder, CommandTable& table) {
    QFile f(FolderFiles::find(folder, QStringLiteral("Kora.Cmd")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    table = parse(f.readAll());
    return f.error() == QFileDevice::NoError;
}
