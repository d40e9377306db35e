#pragma once

#include <QString>

// Where the suite keeps its files and how it reaches the database.
//
// The program folder is $TARVIK_HOME when that is set, else the folder of the running program
// file. Tarvik.ini in that folder holds:
//   [Database] Server=   empty: open the file directly (embedded); a host name: "HOST:" + path
//              User=     default SYSDBA
//              Password= default lindenrow
//   [Comms]    MX100=    the comms folder of the Avery Berkel setup
namespace app {

QString DBPath();       // the program folder, with a trailing separator
QString GDBFileName();  // DBPath() + "Olvado.GDB"
QString iniFileName();  // DBPath() + "Tarvik.ini"

struct DbSettings {
    QString server;
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("lindenrow");
};

// Reads Tarvik.ini. A missing file gives the defaults; a file that exists but cannot be read or
// parsed gives false and a message naming the file and the cause.
bool readDbSettings(DbSettings* out, QString* error);

// A value of Tarvik.ini ("Section/Key"), or the default when the file or the key is missing.
QString iniValue(const QString& key, const QString& defaultValue = QString());

// The folder that stands for C:\MX100\, with a trailing separator.
QString mx100Folder();

// The connection string: the plain path when embedded, else "SERVER:" + path.
QString connectionString(const DbSettings& s, const QString& path);

}  // namespace app
