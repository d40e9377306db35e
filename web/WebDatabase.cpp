/*
 * Holds one named QIBASE connection to a Firebird database for the web side, opened lazily by
 * connection() and closed by reset(). Each instance registers its own connection name, so several
 * instances can coexist in Qt's connection registry.
 */
#include "web/WebDatabase.h"

#include <QFileInfo>
#include <QSqlError>
#include <atomic>

#include "data/FirebirdPaths.h"
#include "data/LockWait.h"

namespace {

QString newName() {
    // The atomic counter gives distinct names, "tarvik-web-0", "tarvik-web-1" and so on, even when
    // instances are built on different threads.
    static std::atomic<int> next{0};
    return QStringLiteral("tarvik-web-%1").arg(next++);
}

}  // namespace

WebDatabase::WebDatabase(QString gdbFile, app::DbSettings settings)
    : gdbFile_(std::move(gdbFile)), settings_(std::move(settings)), name_(newName()) {}

WebDatabase::~WebDatabase() {
    // The connection is closed before its name is removed from Qt's registry.
    reset();
    QSqlDatabase::removeDatabase(name_);
}

bool WebDatabase::connection(QSqlDatabase* out, QString* error) {
    // An existing named connection is reused and only opened when it is closed. Calls after the
    // first therefore cost nothing while the connection stays open.
    QSqlDatabase d = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                   : QSqlDatabase::addDatabase("QIBASE", name_);
    if (!d.isValid()) {
        if (error) *error = QStringLiteral("Veritabanı sürücüsü (QIBASE) yüklenemedi.");
        return false;
    }
    if (!d.isOpen()) {
        // An empty server setting means a local file, so its existence is checked first to give a
        // clearer message than the driver's.
        if (settings_.server.isEmpty() && !QFileInfo::exists(gdbFile_)) {
            if (error) *error = QStringLiteral("%1 adlı veritabanı dosyası yok.").arg(gdbFile_);
            return false;
        }
        fbpaths::useUtf8();
        const QString target = app::connectionString(settings_, gdbFile_);
        d.setDatabaseName(target);
        d.setUserName(settings_.user);
        d.setPassword(settings_.password);
        d.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!d.open()) {
            if (error)
                *error = QStringLiteral("Veritabanına bağlanılamadı (%1): %2")
                             .arg(target, d.lastError().databaseText().trimmed());
            // The connection is closed on failure, so the next call starts cleanly from the
            // !isOpen branch.
            d.close();
            return false;
        }
        lockwait::attach(d, true);
    }
    *out = d;
    return true;
}

void WebDatabase::reset() {
    if (!QSqlDatabase::contains(name_)) return;
    QSqlDatabase d = QSqlDatabase::database(name_, false);
    if (d.isOpen()) {
        // lockwait is detached before close, mirroring attach after a successful open.
        lockwait::detach(d);
        d.close();
    }
}
