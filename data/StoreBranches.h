#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// [Store] Branches= of Tarvik.ini: the branch codes the store of this program folder serves
// (a chain's stores on one database server each name their own). Empty: every branch.
namespace storebranches {

// The codes, sorted, each once. "1, 2" and "1 2" are both taken. A code that is not a branch
// code (1 to 32767) gives false and a message naming the file, the key and the code.
bool read(QVector<int>* out, QString* error);

// Every code of `codes` names a row of SUBETANIM on `db`; false and a message naming the
// first code that does not (or the database's words).
bool allDefined(QSqlDatabase db, const QVector<int>& codes, QString* error);

// read() and allDefined() in one.
bool readDefined(QSqlDatabase db, QVector<int>* out, QString* error);

}  // namespace storebranches
