#pragma once

#include <QString>

// Where the suite keeps its files and how it reaches the database.
//
// The program folder is $TARVIK_HOME when that is set. Unset, a program run from a build tree
// keeps its files in its own folder; an installed program (its folder is not writable, or it
// has the suite's Firebird configuration beside it) uses the user's data folder
// ($XDG_DATA_HOME/tarvik, normally ~/.local/share/tarvik), made on first use.
// Tarvik.ini in the program folder holds:
//   [Database] Server=   empty: open the file directly (embedded); a host name: "HOST:" + path
//              User=     default SYSDBA
//              Password= default lindenrow
//   [Comms]    MX100=    the comms folder of the Avery Berkel setup
namespace app {

QString DBPath();       // the program folder, with a trailing separator
QString GDBFileName();  // DBPath() + "Olvado.GDB"
QString iniFileName();  // DBPath() + "Tarvik.ini"

// The home rule as a plain function: TARVIK_HOME's value (empty when unset), the folder of the
// program file, whether that program is installed, and the user's data folder.
QString chooseHome(const QString& tarvikHome, const QString& programDir, bool installed,
                   const QString& dataHome);

// Whether the program in programDir counts as installed (see above).
bool isInstalledProgram(const QString& programDir);

// The Firebird configuration folder an installed program brings along, relative to its folder.
// It sets the shared-file server mode without touching the system's firebird.conf.
QString firebirdRootBeside(const QString& programDir);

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
