#include "data/DatabaseFile.h"

#include <ibase.h>

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/Schema.h"

namespace dbfile {
namespace {

QAtomicInt counter;

QString statusText(const ISC_STATUS* status) {
    QString out;
    char buf[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!out.isEmpty()) out += QLatin1String(" - ");
        out += QString::fromLocal8Bit(buf);
    }
    return out;
}

QString quoted(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A short-lived connection of its own, removed when it goes out of scope.
class Connection {
public:
    Connection(const QString& path, const app::DbSettings& s)
        : name_(QStringLiteral("tarvikdb#%1").arg(counter.fetchAndAddRelaxed(1))) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
        d.setDatabaseName(app::connectionString(s, path));
        d.setUserName(s.user);
        d.setPassword(s.password);
        d.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    ~Connection() {
        {
            QSqlDatabase d = QSqlDatabase::database(name_, false);
            if (d.isOpen()) d.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    bool open(QString* error) {
        QSqlDatabase d = db();
        if (d.open()) return true;
        if (error)
            *error = QStringLiteral("Veritabanına bağlanılamadı (%1): %2")
                         .arg(d.databaseName(), d.lastError().databaseText().trimmed());
        return false;
    }

private:
    QString name_;
};

}  // namespace

bool execute(const QString& path, const app::DbSettings& settings, const QStringList& statements,
             QString* error) {
    Connection c(path, settings);
    if (!c.open(error)) return false;
    QSqlDatabase d = c.db();
    for (const QString& sql : statements) {
        d.transaction();
        QSqlQuery q(d);
        if (!q.exec(sql)) {
            if (error)
                *error = QStringLiteral("%1\n%2").arg(q.lastError().databaseText().trimmed(), sql);
            d.rollback();
            return false;
        }
        q.finish();
        if (!d.commit()) {
            if (error) *error = d.lastError().databaseText();
            return false;
        }
    }
    return true;
}

bool create(const QString& path, const app::DbSettings& settings, QString* error,
            bool olderLayout) {
    const QString target = app::connectionString(settings, path);
    const QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 4096 "
                                       "DEFAULT CHARACTER SET WIN1254")
                            .arg(quoted(target), quoted(settings.user), quoted(settings.password));
    const QByteArray bytes = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, bytes.constData(), 3, nullptr)) {
        if (error) *error = QStringLiteral("Veritabanı oluşturulamadı (%1): %2").arg(target, statusText(status));
        return false;
    }
    isc_detach_database(status, &db);
    return execute(path, settings,
                   olderLayout ? schema::olderLayoutStatements() : schema::createStatements(), error);
}

bool upgrade(const QString& path, const app::DbSettings& settings, QString* error) {
    return execute(path, settings, schema::upgradeStatements(), error);
}

bool check(const QString& path, const app::DbSettings& settings, QStringList* missing,
           QString* error) {
    Connection c(path, settings);
    if (!c.open(error)) return false;
    QSqlDatabase d = c.db();
    for (const auto& t : schema::tables()) {
        const QSqlRecord rec = d.record(t.name);
        if (rec.isEmpty()) {
            missing->append(t.name);
            continue;
        }
        for (const auto& col : t.columns)
            if (rec.indexOf(col.name) < 0) missing->append(t.name + QLatin1Char('.') + col.name);
    }
    return true;
}

}  // namespace dbfile
