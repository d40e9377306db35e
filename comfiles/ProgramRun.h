#pragma once

#include <QString>
#include <QVector>

// Starting the external communication programs.

// Starts Rt_Comms.EXE in the comms folder without waiting, Rt_Comms.TXT deleted first. False
// (with a message) when the comms folder does not exist or the program could not be started.
// An empty folder stands for the current one.
bool CallBerkel(const QString& commsFolder);
// Starts `Progname` (relative names are taken in `workDir`, found without regard to case) with
// `Params`, current folder `workDir`, and returns at once: above 31 when it started, 2 when the
// program file does not exist, 11 when it exists but could not be started.
int RunEXECOM(const QString& Progname, const QString& Params, const QString& workDir = QString());

// Starts the serial link program with the comms folder as its current folder and waits for it.
// True on exit code 0 or 33; otherwise a message and false. An empty folder stands for the
// current one.
bool CallOlvado(const QString& commsFolder);
// One run of the serial link program for CallOlvadoRuns.
struct OlvadoRun {
    QString folder;   // its current folder, holding its own files
    QString lane;     // the serial line it works on: runs of one lane follow one another
    bool ok = false;  // set by CallOlvadoRuns: it ended with exit code 0 or 33
};
// Runs the serial link program (found as CallOlvado finds it for `commsFolder`) once in the
// folder of every run: the first run of every lane at once, each next run of a lane when the one
// before it ended, in the order given. Waits for all with the event loop running; a stop request
// (SIGTERM, SIGINT) ends every run that is going (terminated, killed after 5 s) and starts no
// more. A run that fails is said with a message as CallOlvado says it.
void CallOlvadoRuns(const QString& commsFolder, QVector<OlvadoRun>& runs);
// Starts `program` with `params` in `workDir` and waits without limit: the low byte of the exit
// code, 255 when the program crashed, 2 when the program file does not exist, 5 when it exists
// but could not be started.
int RunEXEWait(const QString& program, const QString& params, const QString& workDir = QString());
// The serial link program to start for a comms folder: Olvado.EXE or Olvado there (any case),
// else Olvado (Olvado.exe on Windows) in `besideDir`; empty when there is none.
QString OlvadoProgram(const QString& commsFolder, const QString& besideDir);
