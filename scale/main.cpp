#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "data/StopRequest.h"
#include "scale/AutoDriver.h"
#include "scale/ScaleAttempts.h"
#include "scale/StatusCommand.h"
#include "scale/StopSignals.h"
#include "scale/UnattendedStart.h"
#include "scale/windows/TFrmScaleMain.h"
#include "ui/Messages.h"
#include "ui/PlatformChoice.h"
#include "ui/ProgramArguments.h"
#include "ui/windows/MessageBoxes.h"
#include "ui/windows/QtTranslations.h"

namespace {

const QString kName = QStringLiteral("Tarvik terazi programı");

const QString kUsage = QStringLiteral(
    "Usage: TarvikScale [auto [--json] | KORA | status [--json] [--all] | --help]\n"
    "\n"
    "  (no argument)    open the main window\n"
    "  auto             one unattended run: import the host file(s), send, end; no display\n"
    "                   needed. --json: the run's summary as JSON on standard output (the\n"
    "                   MSG: lines stay on standard error)\n"
    "  KORA             open the main window and run the import and sending once at start\n"
    "  status           every scale's state as a table: last attempt, last success, last\n"
    "                   result, PLUs pending, last error; read-only, no display, no lock.\n"
    "                   --json: {\"scales\": [...]} with ISO 8601 times. With [Store]\n"
    "                   Branches= in Tarvik.ini only those branches' scales; --all: every\n"
    "                   branch's\n"
    "  --help, -h       this text\n"
    "\n"
    "Environment:\n"
    "  TARVIK_HOME        the program folder (Olvado.GDB, Tarvik.ini, SENDING/, logs)\n"
    "  TARVIK_UNATTENDED=1, QT_QPA_PLATFORM=offscreen\n"
    "                     headless: messages go to standard error as \"MSG: text\" lines\n"
    "  TARVIK_LOCK_WAIT   seconds \"auto\" waits for another run in the same folder (60)\n"
    "  FIREBIRD           the Firebird configuration folder\n"
    "\n"
    "Exit status:\n"
    "  auto     0 the run completed, 1 an error ended it, 2 it completed but some scale did\n"
    "           not take the sending\n"
    "  status   0 every enabled scale's last attempt succeeded (or none was made), 2 one\n"
    "           failed, 1 an error (no database)\n"
    "  window   0 when closed, 1 when the database could not be opened\n"
    "  64       an unknown argument (this text on standard error)\n");

// The unattended run: no window and no screen (a scheduler starts it on machines without one);
// its messages go to standard error.
int runAuto(int argc, char** argv, bool json) {
    // The serial link program it starts works without a window too.
    platformchoice::chooseOffscreenWhenHeadless(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kName);
    // From the start: a signal while waiting for the home lock ends the wait.
    StopSignals::install();
    return unattended::run(json);
}

// "status": read-only, so neither a display nor the home lock.
int runStatus(int argc, char** argv, bool json, bool all) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kName);
    return statuscommand::run(json, all);
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is read before any application object: --help and a refusal need no
    // display.
    const QStringList args = programargs::withoutQtOptions(programargs::fromArgv(argc, argv));
    if (programargs::asksHelp(args)) {
        programargs::printUsage(kUsage);
        return 0;
    }
    const QString first = args.value(0);
    // The words after "auto" and "status": --json, and for "status" --all.
    auto rest = [&args](bool* json, bool* all) -> QString {
        for (int i = 1; i < args.size(); ++i) {
            if (all && args[i] == QLatin1String("--all")) {
                *all = true;
                continue;
            }
            if (args[i] != QLatin1String("--json")) return args[i];
            *json = true;
        }
        return QString();
    };
    bool json = false;
    bool all = false;
    if (first.toLower() == QLatin1String("auto") || first.toLower() == QLatin1String("status")) {
        const bool status = first.toLower() == QLatin1String("status");
        const QString unknown = rest(&json, status ? &all : nullptr);
        if (!unknown.isNull()) {
            programargs::refuse(QStringLiteral("TarvikScale"), unknown, kUsage);
            return programargs::kUsageExit;
        }
        if (first.toLower() == QLatin1String("auto")) return runAuto(argc, argv, json);
        return runStatus(argc, argv, json, all);
    }
    if (!args.isEmpty() && (first != QLatin1String("KORA") || args.size() > 1)) {
        programargs::refuse(QStringLiteral("TarvikScale"),
                            first == QLatin1String("KORA") ? args[1] : first, kUsage);
        return programargs::kUsageExit;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(kName);
    QApplication::setApplicationDisplayName(kName);
    qttr::install(app);
    msg::BoxReporter::install();
    // From the start (a signal while waiting for the home lock ends the wait), and again once
    // the database is open.
    StopSignals::install();
    TFrmScaleMain::installStopSignals = true;
    TFrmScaleMain window(app.arguments().mid(1));
    // However the program ends, the scales' history of its runs is written first.
    struct HistoryAtEnd {
        ~HistoryAtEnd() { scaleattempts::flush(); }
    } historyAtEnd;
    if (window.failed()) {
        // Standard error carries it also when a box shows it: timers and services read it there.
        if (!msg::headless()) {
            std::fprintf(stderr, "TarvikScale: %s\n",
                         window.failureMessage().toLocal8Bit().constData());
            std::fflush(stderr);
        }
        msg::error(window.failureMessage());
        return 1;
    }
    // A stop requested while a run goes ends the program here, with its work made durable.
    if (stoprequest::requested()) {
        window.commitAtEnd();
        return window.autoDriver().stopExitCode();
    }
    window.show();
    const int rc = app.exec();
    if (stoprequest::requested()) {
        window.commitAtEnd();
        return window.autoDriver().stopExitCode();
    }
    const AutoDriver& unattendedMode = window.autoDriver();
    return unattendedMode.autoStarted() ? unattendedMode.autoExitCode() : rc;
}
