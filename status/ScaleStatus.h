#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "status/ScaleId.h"

// Every scale's state: the list of `TarvikScale status`, of the status view and of the web
// status, one row per machine of NETPARAM.
namespace status {

enum class LastResult { Never, Ok, Failed };

struct ScaleStatus {
    ScaleId id;             // branch, department, group, machine
    int type = -1;          // MAKTIPI, -1 when not set
    QString address;        // the IP address, or "COMn" for a scale on a serial line
    QString description;    // DESCRIPTION
    bool disabled = false;  // NOTWORK = 1
    QDateTime lastAttempt;  // UTC; null when never
    QDateTime lastSuccess;  // UTC; null when never
    LastResult lastResult = LastResult::Never;
    QString lastError;      // of the latest failed attempt (kept after a later success)
    QDateTime lastErrorAt;  // UTC; null when none failed
    // Changed PLUs (RECCHANGED = 1) of its branch still waiting for a sending; of its own
    // department only when the store sends a department's PLUs to its scales alone
    // (VARPARAM.PLUFORDEPT = 1, NETPARAM.DEPKODU + 1 = PLUTABLE.DEPKODU).
    int pending = 0;
};

// Reads every machine of NETPARAM (MAKKODU > 0) in the order GRUPKODU, MAKKODU with its state.
// Reads in the transaction `db` stands in (no writes). False and the reason on failure.
bool readStatus(QSqlDatabase db, QVector<ScaleStatus>* out, QString* error);

// The store's scales: those of the branches of [Store] Branches= in Tarvik.ini (every scale when
// the key is empty, or with `all`). A branch code that is not one, or that the branch table does
// not hold, gives false and a message naming Tarvik.ini.
bool readStoreStatus(QSqlDatabase db, QVector<ScaleStatus>* out, QString* error, bool all = false);

// "ok", "failed", "never".
QString resultName(LastResult r);
// ISO 8601 in the local time with its offset ("2026-12-13T22:05:00+03:00"); empty for null.
QString isoTime(const QDateTime& t);

// {"scales": [...]}: each scale with group, machine, type, address, description, branch,
// department, disabled, last_attempt, last_success, last_result, last_error, pending (times
// ISO 8601 with the offset, null when never; last_error null when none).
QJsonObject toJson(const QVector<ScaleStatus>& list);
QJsonObject toJson(const ScaleStatus& s);

// The list as a text table with a header line, columns padded, one line per scale; the
// department as the windows number it (NETPARAM.DEPKODU + 1), the rest as in the JSON. Stored
// texts are shown through visibleText().
QString toTable(const QVector<ScaleStatus>& list);
// `text` safe for a terminal: control characters (a NUL, an escape, a line break among them) as
// "\xNN", invisible format characters (direction overrides) as "\u{NNNN}", a backslash
// doubled; everything else as it is.
QString visibleText(const QString& text);

// 0 when every enabled scale's last attempt succeeded (or none was made), 2 when one failed.
int exitCode(const QVector<ScaleStatus>& list);

}  // namespace status
