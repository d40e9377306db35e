#pragma once

#include <QStringList>
#include <QVector>
#include <functional>

#include "data/DatabaseFile.h"

class TKoraDM;

// The version update of the administration program: the same statement list as
// `tarvikdb upgrade`, run line by line on the program's database; a failing line does not stop
// the others and is reported with the database's words.
class VersionUpdate {
public:
    static QStringList statements();  // the layout's update list, one statement per line

    // The data module's tables are closed while the statements run (a table in use cannot take
    // a new column) and opened again afterwards. False when the database could not be reached
    // at all (error set).
    static bool run(TKoraDM& dm, const QStringList& lines, const std::function<void(int)>& progress,
                    QVector<dbfile::StatementFailure>* failures, QString* error);

    // The report of the failed lines, one line each: "Satır N: <error>".
    static QString report(const QVector<dbfile::StatementFailure>& failures);
};
