#pragma once

#include <QSqlDatabase>
#include <QString>

#include "data/AppSettings.h"

namespace status {

// A connection of its own named `name` to the database `gdbFile` (the programs' settings: server,
// user, password), opened; reused when one of that name is open already. Invalid, with the reason
// (never the password) in *error, when it cannot be opened. The history is written through such
// a connection so that it commits apart from the run it tells about.
QSqlDatabase openConnection(const QString& name, const QString& gdbFile,
                            const app::DbSettings& settings, QString* error);
// Closes and removes it.
void closeConnection(const QString& name);

}  // namespace status
