#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "data/AppSettings.h"

// Creating, updating and checking the database file itself (tarvikdb and the tests).
namespace dbfile {

// Creates PATH with 4096-byte pages and the WIN1254 default character set, then every table of
// the layout (or of the older layout, for tests of the update).
bool create(const QString& path, const app::DbSettings& settings, QString* error,
            bool olderLayout = false);

// Creates PATH as create does, then runs `statements` in it. When one of them fails the new
// database is dropped again, so that no half-made file is left behind.
bool createWith(const QString& path, const app::DbSettings& settings, const QStringList& statements,
                QString* error);

// Runs the version update statements; each adds only what is missing.
bool upgrade(const QString& path, const app::DbSettings& settings, QString* error);

// Tables and columns of the layout that the database lacks, one "TABLE" or "TABLE.COLUMN" each
// (columns the layout leaves open are not asked for). False when the database cannot be opened
// or its table definitions cannot be read.
bool check(const QString& path, const app::DbSettings& settings, QStringList* missing,
           QString* error);

// Reads every row of every table; a table whose rows cannot all be read is listed with the
// database's words ("TABLE: ..."). `rows` counts the rows read. False when the database cannot
// be opened or its list of tables cannot be read.
bool readAll(const QString& path, const app::DbSettings& settings, QStringList* damaged, int* rows,
             QString* error);

// Runs statements one by one on a fresh connection, committing after each.
bool execute(const QString& path, const app::DbSettings& settings, const QStringList& statements,
             QString* error);

// One statement of a list that failed: its 1-based line and the database's words.
struct StatementFailure {
    int line = 0;
    QString statement;
    QString error;
};

// Runs every non-empty line as one statement on a fresh connection, committing after each, and
// goes on after a failing one. `progress` (may be empty) is told each line number before it runs.
// False when the database cannot be opened (error set, nothing ran).
bool executeEach(const QString& path, const app::DbSettings& settings, const QStringList& lines,
                 const std::function<void(int line)>& progress, QVector<StatementFailure>* failures,
                 QString* error);

}  // namespace dbfile
