// What the end-to-end tests read back from the database after a run.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "tests/support/TempDatabase.h"

// The first column of the first row of `sql` as a number; -1 when the query fails or is empty.
inline int queryCount(TempDatabase& db, const QString& sql) {
    auto dm = db.openModule();
    QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toInt();
}
