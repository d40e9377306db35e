/*
 * Records scale attempts and keeps a per-scale state row using UPDATE OR INSERT … MATCHING. Old
 * history is trimmed in the same transaction, and one scale's history is read newest first, one
 * page at a time. Times are stored as UTC wall-clock values without a time spec and come back
 * tagged UTC. On failure, the error text prefers the database's own message over the driver's
 * generic one.
 */
#include "status/ScaleHistory.h"

#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "data/AppSettings.h"
#include "data/IniNumber.h"

namespace status {
namespace {

constexpr int kTextWidth = 500;  // ERRORTEXT, LASTERROR
constexpr int kOperationWidth = 40;
constexpr int kByWidth = 20;

// A longer text is cut where the column ends, and says so.
QString fit(const QString& text, int width) {
    // Width must be at least 3. For example, width 40 and a 45-character text give its first 37
    // characters plus "...", exactly 40.
    if (text.size() <= width) return text;
    return text.left(width - 3) + QStringLiteral("...");
}

QString reason(const QSqlQuery& q) {
    QString r = q.lastError().databaseText().trimmed();
    return r.isEmpty() ? q.lastError().text().trimmed() : r;
}

// The table keeps UTC; the driver hands the value over as it stands.
QVariant utc(const QDateTime& t) {
    // An invalid time binds as a typed null date-time rather than an untyped value.
    if (!t.isValid()) return QVariant(QMetaType(QMetaType::QDateTime));
    const QDateTime u = t.toUTC();
    // Drops the time spec so the driver stores the UTC clock reading. For example, 14:00 at UTC+3
    // is written as 11:00.
    return QDateTime(u.date(), u.time());
}

}  // namespace

int keepDays() {
    return keepDays(app::iniFileName());
}

int keepDays(const QString& iniFile) {
    return ini::number(QStringLiteral("Status"), QStringLiteral("KeepDays"), kDefaultKeepDays, 1,
                       36500, iniFile);
}

namespace {

// The attempts and each scale's last state, inside the transaction running on `db`.
bool addAttempts(QSqlDatabase db, const QVector<Attempt>& attempts, QString* error,
                 const QDateTime& now) {
    auto fail = [&](const QSqlQuery& q) {
        if (error) *error = reason(q);
        return false;
    };
    // The three statements are prepared once and re-bound for each attempt.
    QSqlQuery add(db);
    add.prepare(QStringLiteral(
        "INSERT INTO SCALEHISTORY (SUBENO, DEPKODU, GRUPKODU, MAKKODU, ATTEMPTED, OPERATION, "
        "RUNBY, TOSEND, ACKED, RESULT, ERRORTEXT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery ok(db);
    ok.prepare(QStringLiteral(
        "UPDATE OR INSERT INTO SCALESTATE (SUBENO, DEPKODU, GRUPKODU, MAKKODU, LASTATTEMPT, "
        "LASTSUCCESS, LASTRESULT) VALUES (?, ?, ?, ?, ?, ?, 1) MATCHING (SUBENO, DEPKODU, "
        "GRUPKODU, MAKKODU)"));
    QSqlQuery failed(db);
    failed.prepare(QStringLiteral(
        "UPDATE OR INSERT INTO SCALESTATE (SUBENO, DEPKODU, GRUPKODU, MAKKODU, LASTATTEMPT, "
        "LASTRESULT, LASTERROR, LASTERRORAT) VALUES (?, ?, ?, ?, ?, 0, ?, ?) MATCHING (SUBENO, "
        "DEPKODU, GRUPKODU, MAKKODU)"));
    for (const Attempt& a : attempts) {
        // An attempt without an end time uses `now`. The same value goes into both the history row
        // and the state row.
        const QVariant at = utc(a.at.isValid() ? a.at : now);
        // The cut error text is computed once and serves both ERRORTEXT and LASTERROR.
        const QString text = a.ok ? QString() : fit(a.error, kTextWidth);
        int n = 0;
        for (QVariant v :
             {QVariant(a.scale.branch), QVariant(a.scale.department), QVariant(a.scale.group),
              QVariant(a.scale.machine), at, QVariant(fit(a.operation, kOperationWidth)),
              QVariant(fit(a.by, kByWidth)), QVariant(a.toSend), QVariant(a.acked),
              QVariant(a.ok ? 1 : 0),
              a.ok ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text)})
            add.bindValue(n++, v);
        // The first failing statement ends the loop. writeAttempts then rolls back, so no attempt
        // is half written.
        if (!add.exec()) return fail(add);
        // A success sets LASTSUCCESS and LASTRESULT 1 and leaves the last error as it was. A
        // failure sets LASTRESULT 0, LASTERROR and LASTERRORAT and leaves LASTSUCCESS as it was.
        QSqlQuery& state = a.ok ? ok : failed;
        state.bindValue(0, a.scale.branch);
        state.bindValue(1, a.scale.department);
        state.bindValue(2, a.scale.group);
        state.bindValue(3, a.scale.machine);
        state.bindValue(4, at);
        if (a.ok) {
            state.bindValue(5, at);
        } else {
            state.bindValue(5, text);
            state.bindValue(6, at);
        }
        if (!state.exec()) return fail(state);
    }
    return true;
}

bool trimHistory(QSqlDatabase db, int keepDays, QString* error, const QDateTime& now) {
    QSqlQuery trim(db);
    trim.prepare(QStringLiteral("DELETE FROM SCALEHISTORY WHERE ATTEMPTED < ?"));
    // The cutoff is `now` less keepDays. With 90 days, every row attempted more than 90 days
    // before `now` is deleted.
    trim.bindValue(0, utc(now.addDays(-keepDays)));
    if (trim.exec()) return true;
    if (error) *error = reason(trim);
    return false;
}

}  // namespace

bool writeAttempts(QSqlDatabase db, const QVector<Attempt>& attempts, int keepDays, QString* error,
                   const QDateTime& now) {
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    // When keepDays is 0 or less the trim is skipped. A failure in either step undoes the whole
    // transaction.
    if (!addAttempts(db, attempts, error, now) ||
        (keepDays > 0 && !trimHistory(db, keepDays, error, now))) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error) *error = db.lastError().text();
        // A failed commit is followed by a rollback so the connection is not left inside the
        // transaction.
        db.rollback();
        return false;
    }
    return true;
}

bool readHistory(QSqlDatabase db, const ScaleId& scale, int limit, QVector<Attempt>* out,
                 QString* error, const QDateTime& before) {
    // `out` is emptied first, so a failed query leaves it empty. A failure while stepping keeps
    // the rows read so far.
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ATTEMPTED, OPERATION, RUNBY, TOSEND, ACKED, RESULT, "
                             "ERRORTEXT FROM SCALEHISTORY WHERE SUBENO = ? AND DEPKODU = ? AND "
                             "GRUPKODU = ? AND MAKKODU = ?") +
              (before.isValid() ? QStringLiteral(" AND ATTEMPTED < ?") : QString()) +
              QStringLiteral(" ORDER BY SUBENO DESC, DEPKODU DESC, GRUPKODU DESC, MAKKODU DESC, "
                             "ATTEMPTED DESC") +
              (limit > 0 ? QStringLiteral(" ROWS ?") : QString()));
    int n = 0;
    q.bindValue(n++, scale.branch);
    q.bindValue(n++, scale.department);
    q.bindValue(n++, scale.group);
    q.bindValue(n++, scale.machine);
    if (before.isValid()) q.bindValue(n++, utc(before));
    // Binding follows the placeholder order: the four key columns, then `before` if valid, then
    // `limit` if positive.
    if (limit > 0) q.bindValue(n++, limit);
    if (!q.exec()) {
        if (error) *error = reason(q);
        return false;
    }
    while (q.next()) {
        Attempt a;
        a.scale = scale;
        const QDateTime t = q.value(0).toDateTime();
        // Stored values carry no time spec, so they are re-tagged as UTC, the reverse of utc().
        a.at = QDateTime(t.date(), t.time(), Qt::UTC);
        a.operation = q.value(1).toString();
        a.by = q.value(2).toString();
        a.toSend = q.value(3).toInt();
        a.acked = q.value(4).toInt();
        // Only RESULT 1 counts as success; any other stored value reads as a failure.
        a.ok = q.value(5).toInt() == 1;
        a.error = q.value(6).toString();
        out->push_back(a);
    }
    // An error hit while stepping through the rows also reports failure.
    if (q.lastError().isValid()) {
        if (error) *error = reason(q);
        return false;
    }
    return true;
}

}  // namespace status
