/*
 * Creates, updates, checks and reads a Firebird database file, each public function on a
 * short-lived connection of its own. Connection registers a named QIBASE connection, and its
 * destructor closes and removes it; callers declare their QSqlDatabase and QSqlQuery locals after
 * it, so those are destroyed first. execute commits statement by statement and stops at the first
 * failure, while executeEach goes on and collects the failures. createWith makes the file through
 * the Firebird C API, runs its statements through execute, and drops the file again if they fail.
 * check and readAll read the system tables, compare them with the schema layout, and fetch every
 * row.
 */
#include "data/DatabaseFile.h"

#include <ibase.h>

#include <QAtomicInt>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <string>

#include "data/FirebirdPaths.h"
#include "data/Schema.h"

namespace dbfile {
namespace {

// Numbers the connection names, as in tarvikdb#0, tarvikdb#1, so that two Connection objects alive
// at once never share a Qt connection name.
QAtomicInt counter;

// fb_interpret moves p forward one message per call, so the loop gathers every message in the
// status vector, joined by " - ". It returns an empty string when there is none.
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

// Makes an SQL string literal by doubling inner quotes, as in O'Neil becoming 'O''Neil'. CREATE
// DATABASE takes its target, user and password only as literals.
QString quoted(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A short-lived connection of its own, removed when it goes out of scope.
class Connection {
public:
    // Only registers the connection; nothing is opened until open() is called.
    Connection(const QString& path, const app::DbSettings& s)
        : name_(QStringLiteral("tarvikdb#%1").arg(counter.fetchAndAddRelaxed(1))) {
        fbpaths::useUtf8();
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
        d.setDatabaseName(app::connectionString(s, path));
        d.setUserName(s.user);
        d.setPassword(s.password);
        d.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    ~Connection() {
        {
            // Scoped so this handle is released before removeDatabase, which expects no
            // QSqlDatabase copies of the connection to remain.
            QSqlDatabase d = QSqlDatabase::database(name_, false);
            if (d.isOpen()) d.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // false keeps this lookup from opening the connection.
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

// Each statement gets its own transaction, so the ones before a failure stay committed. On a
// failed statement the error holds the database text followed by the statement itself. An empty
// list opens the database and returns true.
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
        // Releases the statement's result set before the commit.
        q.finish();
        if (!d.commit()) {
            if (error) *error = d.lastError().databaseText();
            return false;
        }
    }
    return true;
}

bool executeEach(const QString& path, const app::DbSettings& settings, const QStringList& lines,
                 const std::function<void(int line)>& progress, QVector<StatementFailure>* failures,
                 QString* error) {
    Connection c(path, settings);
    if (!c.open(error)) return false;
    QSqlDatabase d = c.db();
    for (int i = 0; i < lines.size(); ++i) {
        if (progress) progress(i + 1);
        const QString sql = lines[i].trimmed();
        if (sql.isEmpty()) continue;
        d.transaction();
        QSqlQuery q(d);
        QString failed;
        if (!q.exec(sql)) {
            failed = q.lastError().databaseText().trimmed();
            // Some errors carry no database text, so the driver's own text stands in.
            if (failed.isEmpty()) failed = q.lastError().text().trimmed();
        }
        q.finish();
        // A commit is tried only after a statement that ran, and either kind of failure is rolled
        // back.
        if (failed.isEmpty() && !d.commit()) {
            failed = d.lastError().databaseText().trimmed();
            if (failed.isEmpty()) failed = d.lastError().text().trimmed();
        }
        if (!failed.isEmpty()) {
            d.rollback();
            failures->push_back({i + 1, sql, failed});
        }
    }
    return true;
}

bool create(const QString& path, const app::DbSettings& settings, QString* error,
            bool olderLayout) {
    return createWith(path, settings,
                      olderLayout ? schema::olderLayoutStatements() : schema::createStatements(),
                      error);
}

// The database is created with null handles and SQL dialect 3. The attachment that CREATE DATABASE
// leaves open is detached at once, so execute can open its own connection. After a failed drop,
// its message is appended to the error that execute set.
bool createWith(const QString& path, const app::DbSettings& settings, const QStringList& statements,
                QString* error) {
    fbpaths::useUtf8();
    const QString target = app::connectionString(settings, path);
    const QString sql = QStringLiteral(
                            "CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 4096 "
                            "DEFAULT CHARACTER SET WIN1254")
                            .arg(quoted(target), quoted(settings.user), quoted(settings.password));
    const QByteArray bytes = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, bytes.constData(), 3, nullptr)) {
        if (error)
            *error = QStringLiteral("Veritabanı oluşturulamadı (%1): %2")
                         .arg(target, statusText(status));
        return false;
    }
    isc_detach_database(status, &db);
    if (execute(path, settings, statements, error)) return true;
    // A database without its tables would pass for a made one: take it away again, through
    // the engine (on a server the file belongs to the server's user).
    const QByteArray name = target.toUtf8();
    ISC_STATUS_ARRAY dropStatus{};
    db = 0;
    // Database parameter block: a version byte, then per item a tag, a one-byte length and the
    // bytes; a user "abc" adds tag, 3, 'a', 'b', 'c'.
    std::string dpb{char(isc_dpb_version1)};
    const auto add = [&dpb](char tag, const QByteArray& value) {
        dpb += tag;
        dpb += char(value.size());
        dpb.append(value.constData(), size_t(value.size()));
    };
    add(char(isc_dpb_user_name), settings.user.toUtf8());
    add(char(isc_dpb_password), settings.password.toUtf8());
    // When the attach fails, the || skips the drop; db is detached only if an attach left a
    // handle.
    if (isc_attach_database(dropStatus, 0, name.constData(), &db, short(dpb.size()), dpb.data()) ||
        isc_drop_database(dropStatus, &db)) {
        if (db) isc_detach_database(dropStatus, &db);
        if (error)
            *error += QStringLiteral("\nYarım kalan veritabanı silinemedi (%1): %2")
                          .arg(target, statusText(dropStatus));
    }
    return false;
}

bool upgrade(const QString& path, const app::DbSettings& settings, QString* error) {
    return execute(path, settings, schema::upgradeStatements(), error);
}

// Entries are appended to missing, and the result is still true when some are missing. The result
// is false only when the database cannot be opened or its definitions cannot be read.
bool check(const QString& path, const app::DbSettings& settings, QStringList* missing,
           QString* error) {
    Connection c(path, settings);
    if (!c.open(error)) return false;
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    // The layout is read from the system tables: a database that cannot give them is damaged,
    // which is not the same as a table that is missing.
    QMap<QString, QSet<QString>> present;
    // TRIM strips the blanks that pad names in the system tables. The system-flag filter keeps
    // only user tables, treating a null flag as 0.
    if (!q.exec(QStringLiteral(
            "SELECT TRIM(F.RDB$RELATION_NAME), TRIM(F.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS F "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"))) {
        if (error)
            *error = QStringLiteral("Veritabanının tablo tanımları okunamadı: %1")
                         .arg(q.lastError().databaseText().trimmed());
        return false;
    }
    while (q.next()) present[q.value(0).toString()].insert(q.value(1).toString());
    // next() returns false at the end of the rows and on a fetch error alike; lastError tells the
    // two apart.
    if (q.lastError().isValid()) {
        if (error)
            *error = QStringLiteral("Veritabanının tablo tanımları okunamadı: %1")
                         .arg(q.lastError().databaseText().trimmed());
        return false;
    }
    for (const auto& t : schema::tables()) {
        const auto it = present.constFind(t.name);
        if (it == present.constEnd()) {
            missing->append(t.name);
            continue;
        }
        // Columns marked open are not asked for; a lacking column is listed as TABLE.COLUMN.
        for (const auto& col : t.columns)
            if (!col.open && !it->contains(col.name))
                missing->append(t.name + QLatin1Char('.') + col.name);
    }
    QSet<QString> indexes;
    // All index names are gathered, system ones too; only the presence of each name from the
    // layout is tested.
    if (!q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"))) {
        if (error)
            *error = QStringLiteral("Veritabanının indeksleri okunamadı: %1")
                         .arg(q.lastError().databaseText().trimmed());
        return false;
    }
    while (q.next()) indexes.insert(q.value(0).toString());
    for (const auto& i : schema::indexes())
        if (!indexes.contains(i.name)) missing->append(QStringLiteral("index ") + i.name);
    return true;
}

// Unlike check, the table list keeps the system tables. rows is incremented and never reset, so
// the caller sets its start; a null rows is allowed.
bool readAll(const QString& path, const app::DbSettings& settings, QStringList* damaged, int* rows,
             QString* error) {
    Connection c(path, settings);
    if (!c.open(error)) return false;
    QSqlDatabase d = c.db();
    QStringList tables;
    {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "ORDER BY RDB$RELATION_NAME"))) {
            if (error)
                *error = QStringLiteral("Veritabanının tablo listesi okunamadı: %1")
                             .arg(q.lastError().databaseText().trimmed());
            return false;
        }
        while (q.next()) tables << q.value(0).toString();
        if (q.lastError().isValid()) {
            if (error)
                *error = QStringLiteral("Veritabanının tablo listesi okunamadı: %1")
                             .arg(q.lastError().databaseText().trimmed());
            return false;
        }
    }
    // Every row of every table, system tables included, each value fetched.
    for (const QString& t : tables) {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        QString name = t;
        // Doubles any double quote so the name stays one quoted identifier, used exactly as the
        // system table spells it.
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        bool ok = q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
        while (ok && q.next()) {
            const int n = q.record().count();
            // Reads each column's value, not only the row, as the comment above requires.
            for (int i = 0; i < n; ++i) q.value(i);
            if (rows) ++*rows;
        }
        // A table that fails partway keeps the rows it counted before. Line breaks are flattened
        // so that each damaged entry stays on one line.
        if (!ok || q.lastError().isValid()) {
            QString why = q.lastError().databaseText().trimmed();
            if (why.isEmpty()) why = q.lastError().text().trimmed();
            why.replace(QLatin1Char('\n'), QLatin1Char(' '));
            damaged->append(QStringLiteral("%1: %2").arg(t, why));
        }
    }
    return true;
}

}  // namespace dbfile
