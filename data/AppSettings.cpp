#include "data/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace app {
namespace {

QString withSeparator(QString dir) {
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

}  // namespace

QString DBPath() {
    const QByteArray home = qgetenv("TARVIK_HOME");
    if (!home.isEmpty()) return withSeparator(QDir(QString::fromLocal8Bit(home)).absolutePath());
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) dir = QDir::currentPath();
    return withSeparator(dir);
}

QString GDBFileName() { return DBPath() + QStringLiteral("Olvado.GDB"); }
QString iniFileName() { return DBPath() + QStringLiteral("Tarvik.ini"); }

bool readDbSettings(DbSettings* out, QString* error) {
    *out = DbSettings();
    const QString file = iniFileName();
    if (!QFileInfo::exists(file)) return true;
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 adlı ayar dosyası okunamadı: %2").arg(file, probe.errorString());
        return false;
    }
    probe.close();
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("%1 adlı ayar dosyası okunamadı: %2")
                         .arg(file, ini.status() == QSettings::FormatError
                                        ? QStringLiteral("dosya biçimi hatalı")
                                        : QStringLiteral("erişim hatası"));
        return false;
    }
    out->server = ini.value(QStringLiteral("Database/Server")).toString().trimmed();
    out->user = ini.value(QStringLiteral("Database/User"), out->user).toString();
    out->password = ini.value(QStringLiteral("Database/Password"), out->password).toString();
    return true;
}

QString iniValue(const QString& key, const QString& defaultValue) {
    const QString file = iniFileName();
    if (!QFileInfo::exists(file)) return defaultValue;
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(key, defaultValue).toString();
}

QString mx100Folder() {
#ifdef Q_OS_WIN
    const QString def = QStringLiteral("C:\\MX100\\");
#else
    const QString def = DBPath() + QStringLiteral("MX100/");
#endif
    const QString v = iniValue(QStringLiteral("Comms/MX100"), def);
    return v.isEmpty() ? def : withSeparator(v);
}

QString connectionString(const DbSettings& s, const QString& path) {
    if (s.server.isEmpty()) return path;
    return s.server + QLatin1Char(':') + path;
}

}  // namespace app
