#pragma once

#include <QString>
#include <QStringList>

// The command line of the programs, read before any application object exists: "--help" must
// work without a display, and an argument the program does not know is refused instead of
// opening a window.
namespace programargs {

// The exit code of a refused command line (EX_USAGE).
constexpr int kUsageExit = 64;

// argv[1..] as texts.
QStringList fromArgv(int argc, char** argv);

// The arguments without Qt's own window options (-platform NAME, -style=NAME, -reverse, ...),
// which the application object takes when a desktop starts the program with them.
QStringList withoutQtOptions(const QStringList& args);

// "--help", "-h" or "-?" anywhere.
bool asksHelp(const QStringList& args);

// Prints `usage` to standard output (asked for) or, after "PROGRAM: unknown argument 'X'", to
// standard error (refused).
void printUsage(const QString& usage);
void refuse(const QString& program, const QString& argument, const QString& usage);

}  // namespace programargs
