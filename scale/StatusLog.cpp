/*
 * Finds, reads and empties Status.log in a given folder; reading decodes each line from code page
 * 1254.
 */
#include "scale/StatusLog.h"

#include <QDir>
#include <QFile>

#include "data/Cp1254.h"

namespace statuslog {

QString path(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("Status.log"));
}

QString read(const QString& folder) {
    QFile f(path(folder));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString out;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        out += cp1254::decode(line) + QStringLiteral("\r\n");
    }
    return out;
}

bool clear(const QString& folder) {
    QFile f(path(folder));
    // Truncating creates the file or empties it.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

QString clearFailedMessage() {
    return QStringLiteral("Status.log isimli dosyaya ulaşamıyorum !");
}

}  // namespace statuslog
