#include "data/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <dlfcn.h>

namespace app {
namespace {

QString withSeparator(QString dir) {
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

}  // namespace

QString chooseHome(const QString& tarvikHome, const QString& programDir, bool installed,
                   const QString& dataHome) {
    if (!tarvikHome.isEmpty()) return tarvikHome;
    if (!installed) return programDir;
    return QDir(dataHome).filePath(QStringLiteral("tarvik"));
}

QString firebirdRootBeside(const QString& programDir) {
    return QDir::cleanPath(programDir + QStringLiteral("/" TARVIK_FIREBIRD_ROOT_FROM_BIN));
}

bool isInstalledProgram(const QString& programDir) {
    // Run as root every folder is writable, so the packaged Firebird folder marks an install too.
    return !QFileInfo(programDir).isWritable() ||
           QFileInfo::exists(firebirdRootBeside(programDir) + QStringLiteral("/firebird.conf"));
}

QString DBPath() {
    const QString tarvikHome = QString::fromLocal8Bit(qgetenv("TARVIK_HOME"));
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) dir = QDir::currentPath();
    const bool installed = tarvikHome.isEmpty() && isInstalledProgram(dir);
    const QString home =
        chooseHome(tarvikHome, dir, installed,
                   installed ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             : QString());
    // A failure to make it shows up where the first file in it is opened, naming that file.
    if (installed) QDir().mkpath(home);
    return withSeparator(QDir(home).absolutePath());
}

QString GDBFileName() {
    return DBPath() + QStringLiteral("Olvado.GDB");
}
QString iniFileName() {
    return DBPath() + QStringLiteral("Tarvik.ini");
}

bool readDbSettings(DbSettings* out, QString* error) {
    *out = DbSettings();
    const QString file = iniFileName();
    if (!QFileInfo::exists(file)) return true;
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("%1 adlı ayar dosyası okunamadı: %2").arg(file, probe.errorString());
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

namespace {

// Runs as the QCoreApplication is made, before any database is opened: an installed program
// points the Firebird client at its own configuration folder, which asks for the shared-file
// server mode (several programs on one database file) while the system's firebird.conf stays
// as its package left it. A FIREBIRD set by the user wins.
void useOwnFirebirdRoot() {
    if (qEnvironmentVariableIsSet("FIREBIRD")) return;
    const QString root = app::firebirdRootBeside(QCoreApplication::applicationDirPath());
    if (!QFileInfo::exists(root + QStringLiteral("/firebird.conf"))) return;
    qputenv("FIREBIRD", QFile::encodeName(root));
    // The engine loads the character-set module from <root>/intl, a link to the system's
    // module folder, and refuses a module whose loaded name differs from its real path. Loaded
    // here first under its real path, the engine's load finds the same library.
    const QString intl = QFileInfo(root + QStringLiteral("/intl/libfbintl.so")).canonicalFilePath();
    if (!intl.isEmpty()) dlopen(QFile::encodeName(intl).constData(), RTLD_LAZY | RTLD_GLOBAL);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(useOwnFirebirdRoot)
