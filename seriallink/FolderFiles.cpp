/*
 * Resolves names in the comms folder: find tries the exact path first, then any listed file whose
 * name matches ignoring case, and portDevice uses find to read the port map before falling back to
 * the platform's port name.
 */
#include "seriallink/FolderFiles.h"

#include <QDir>
#include <QFile>

#include "data/Cp1254.h"

QString FolderFiles::find(const QString& folder, const QString& name) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString exact = dir.filePath(name);
    if (QFile::exists(exact)) return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return exact;
}

QString FolderFiles::portDevice(const QString& folder, int n) {
    QFile f(find(folder, QStringLiteral("Olvado.Ports")));
    if (f.open(QIODevice::ReadOnly)) {
        const QString key = QStringLiteral("COM%1").arg(n);
        for (QByteArray raw : f.readAll().split('\n')) {
            const QString line = cp1254::decode(raw).trimmed();
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
            const QString device = line.mid(eq + 1).trimmed();
            if (!device.isEmpty()) return device;
        }
    }
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    // Ports count from 1 here and from 0 in the device names, so COM1 maps to /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}
