#pragma once

#include <QString>

class QSqlDatabase;
class QSqlQuery;

// How long a statement waits for a row another program holds, and how a stop request ends such
// a wait. Several programs work on one database at the same time (the windows, the
// administration program, the timer's unattended runs): no statement may wait without bound.
//
// Every transaction the database driver starts in this process carries a lock time-out: the
// driver asks the client library for a transaction with its default parameters, and this unit
// answers that call (isc_start_transaction is exported by the program, so the driver's call
// lands here) with the parameters of the connection: a snapshot that may write and waits at most
// timeout() seconds for a row lock, or, for a connection of read-only lists, a read-committed
// read-only transaction that never holds anything back.
namespace lockwait {

constexpr int kWindowSeconds = 10;      // a person waits at a window
constexpr int kUnattendedSeconds = 60;  // a timer run waits longer before it gives up
// Firebird refuses a transaction whose lock time-out does not fit 16 signed bits.
constexpr int kMaxSeconds = 32767;

// The time-out of the transactions started from now on, in seconds (1 to kMaxSeconds).
void setTimeout(int seconds);
int timeout();
// [Database] LockTimeout= of Tarvik.ini (whole seconds, 1 to kMaxSeconds), else
// `defaultSeconds`; a value outside that range is reported (data/IniNumber.h).
int configuredTimeout(int defaultSeconds);

// Registers the connection's attachment: its statements are cancelled on a stop request, and
// with `readOnlyLists` its transactions are read-committed and read-only. Call after opening.
void attach(const QSqlDatabase& db, bool readOnlyLists);
// Before closing the connection.
void detach(const QSqlDatabase& db);

// Cancels the statements running on every registered attachment, from a thread of its own.
// Async-signal-safe: a signal handler calls it (through stoprequest::request()).
void cancelRunning();
// Whether the last stop request cancelled a statement (for tests and logs).
int cancelCount();

// Whether a database error text tells of a row held by another transaction (a lock time-out,
// a conflict, a deadlock).
bool isLockConflict(const QString& databaseText);
// The message for a row of `table` that another program holds ("" for a table not known).
QString lockMessage(const QString& table);
// The table a statement writes or reads first: UPDATE t, INSERT INTO t, DELETE FROM t, FROM t.
QString tableOf(const QString& sql);
// The text to show for a failed statement: the lock message for a lock conflict, else the
// database's own text.
QString describe(const QSqlQuery& q);
// The same for an error text and the table it concerns.
QString describe(const QString& databaseText, const QString& table);

}  // namespace lockwait
