#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "status/ScaleId.h"

// The history of the attempts on the scales (table SCALEHISTORY) and the last state of each
// scale beside it (SCALESTATE).
namespace status {

// Operations, as the history names them.
inline const char* const kPlu = "plu";
inline const char* const kDeletions = "deletions";
inline const char* const kMessages = "messages";
inline const char* const kKeys = "keys";
inline const char* const kDate = "date";
inline const char* const kFonts = "fonts";
inline const char* const kTotals = "totals";
// Who ran it.
inline const char* const kByWindow = "window";
inline const char* const kByAuto = "auto";
inline const char* const kByKora = "KORA";

// One attempt on one scale.
struct Attempt {
    ScaleId scale;
    QDateTime at;       // when it ended (UTC in the table; any time spec here)
    QString operation;  // "plu", or several joined by "+": "plu+deletions+messages"
    QString by;         // "window", "auto", "KORA"
    int toSend = 0;     // records to send
    int acked = 0;      // records the scale acknowledged
    bool ok = false;
    QString error;  // why it failed (empty when ok)
};

// Days the history keeps: [Status] KeepDays= of Tarvik.ini, a whole number of at least 1;
// 90 when absent or not such a number.
int keepDays();
// The same from the settings file `iniFile` (any thread).
int keepDays(const QString& iniFile);
constexpr int kDefaultKeepDays = 90;

// Writes the attempts into the history and each scale's last state, then removes the history
// older than keepDays before `now` (no trim when keepDays <= 0), all in one transaction of `db`
// that it commits. `db` must be a connection of its own (no transaction of others open on it): the
// history is kept also when the run that made the attempts rolls its own work back. False, nothing
// written, and the database's reason in *error on failure.
bool writeAttempts(QSqlDatabase db, const QVector<Attempt>& attempts, int keepDays, QString* error,
                   const QDateTime& now = QDateTime::currentDateTimeUtc());

// The attempts on `scale`, newest first, at most `limit` of them (all when limit <= 0), only
// those before `before` when it is valid; read along the scale's descending index, so a page
// costs its own rows however long the history is. Times come back in UTC. False and the reason
// on failure.
bool readHistory(QSqlDatabase db, const ScaleId& scale, int limit, QVector<Attempt>* out,
                 QString* error, const QDateTime& before = QDateTime());

}  // namespace status
