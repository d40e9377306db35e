/*
 * Reads Olvado.Ini, found in a folder by FolderFiles::find, for two settings: the price divisor
 * and the scale program's folder. Both parsers split the bytes at LF, drop a trailing CR and
 * decode Windows-1254 before matching keys.
 */
#include "seriallink/OlvadoIni.h"

#include <QFile>

#include "data/Cp1254.h"
#include "seriallink/FolderFiles.h"
#include "seriallink/TextNumbers.h"

int OlvadoIni::parseDivisor(const QByteArray& bytes) {
    long long divisor = 1;
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        const QString line = cp1254::decode(raw);
        // The key must match in case, and the last such line wins. Only the six characters after
        // it are read, so "DIV3000=100" gives 100.
        if (line.startsWith(QLatin1String("DIV3000=")))
            divisor = textnum::whole(textnum::val(line.mid(8, 6)));
    }
    // Zero, a negative value, junk or no key at all give 1.
    return divisor <= 0 ? 1 : static_cast<int>(divisor);
}

int OlvadoIni::ReadIniFile(const QString& folder) {
    QFile f(FolderFiles::find(folder, QStringLiteral("Olvado.Ini")));
    if (!f.open(QIODevice::ReadOnly)) return 1;
    return parseDivisor(f.readAll());
}

QString OlvadoIni::parseProgramFolder(const QByteArray& bytes) {
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        const QString line = cp1254::decode(raw);
        // Unlike DIV3000, this key matches in any case and the first line found is taken.
        if (line.startsWith(QLatin1String("DBASEPATH="), Qt::CaseInsensitive))
            return line.mid(10).trimmed();
    }
    return QString();
}

QString OlvadoIni::ReadProgramFolder(const QString& folder) {
    QFile f(FolderFiles::find(folder, QStringLiteral("Olvado.Ini")));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return parseProgramFolder(f.readAll());
}
