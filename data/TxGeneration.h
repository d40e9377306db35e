#pragma once

#include <QString>

// A number that changes whenever the data module's read-write transaction on a connection is
// renewed (commit, rollback, a rollback to a savepoint). A reader may keep what it read in the
// transaction while the number stays the same: the snapshot shows it the same rows.
namespace txgen {
quint64 current(const QString& connectionName);
void advance(const QString& connectionName);
}  // namespace txgen
