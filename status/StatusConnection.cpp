/*
 * Opens, reuses and closes named QIBASE connections, configured from the programs' database
 * settings and the given database file. openConnection returns an open connection already
 * registered under the name without touching it. Otherwise it configures the existing
 * registration, or a new one, and opens it. closeConnection is its counterpart and must be called
 * by name once the connection is no longer needed.
 */
#include "status/StatusConnection.h"

#include <QSqlError>

#include "data/FirebirdPaths.h"

namespace status {

QSqlDatabase openConnection(const QString& name, const QString& gdbFile,
                            const app::DbSettings& settings, QString* error) {
    // A registered but closed connection is not returned here; it is reconfigured and reopened
    // below.
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        if (d.isOpen()) return d;
    }
    fbpaths::useUtf8();
    QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                  : QSqlDatabase::addDatabase("QIBASE", name);
    // An invalid handle means the QIBASE driver plugin could not be loaded.
    if (!d.isValid()) {
        if (error) *error = QStringLiteral("Veritabanı sürücüsü (QIBASE) yüklenemedi.");
        return QSqlDatabase();
    }
    d.setDatabaseName(app::connectionString(settings, gdbFile));
    d.setUserName(settings.user);
    d.setPassword(settings.password);
    // The character set is requested at connect time, so text columns travel as UTF-8.
    d.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!d.open()) {
        if (error)
            *error = QStringLiteral("Veritabanına bağlanılamadı (%1): %2")
                         .arg(gdbFile, d.lastError().databaseText().trimmed());
        return QSqlDatabase();
    }
    return d;
}

void closeConnection(const QString& name) {
    if (!QSqlDatabase::contains(name)) return;
    {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace status
