/*
 * Starts the administration program. Arguments are checked first, and termination signals are
 * blocked before QApplication exists. Translations and the message-box reporter are installed,
 * then the main window is built and shown. A database failure in the window ends the program with
 * 1 before the event loop runs.
 */
#include <QApplication>

#include "admin/QuitOnSignal.h"
#include "admin/windows/TMainForm.h"
#include "ui/windows/MessageBoxes.h"
#include "ui/Messages.h"
#include "ui/ProgramArguments.h"
#include "ui/windows/QtTranslations.h"

namespace {

const QString kUsage = QStringLiteral(
    "Usage: TarvikAdmin [--help]\n"
    "\n"
    "The administration program: scale groups and machines, branches, system parameters,\n"
    "import and export settings, database cleaning and the version update. It opens its main\n"
    "window and takes no other argument.\n"
    "\n"
    "Environment:\n"
    "  TARVIK_HOME   the program folder (Olvado.GDB, Tarvik.ini)\n"
    "  FIREBIRD      the Firebird configuration folder\n"
    "\n"
    "Exit status:\n"
    "  0   the window was closed\n"
    "  1   the database could not be opened\n"
    "  64  an unknown argument (this text on standard error)\n");

}  // namespace

int main(int argc, char** argv) {
    // Qt's own options are removed first, so only the program's arguments are judged; any argument
    // besides a help request is refused with the usage exit.
    const QStringList args = programargs::withoutQtOptions(programargs::fromArgv(argc, argv));
    if (programargs::asksHelp(args)) {
        programargs::printUsage(kUsage);
        return 0;
    }
    if (!args.isEmpty()) {
        programargs::refuse(QStringLiteral("TarvikAdmin"), args.first(), kUsage);
        return programargs::kUsageExit;
    }
    // This must come before QApplication so that every thread started later inherits the block.
    blockTerminationSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik yönetim programı"));
    qttr::install(app);
    msg::BoxReporter::install();
    TMainForm window;
    // A shutdown or a service stop ends the program; every accepted action is committed already.
    quitOnTerminationSignals([&window] {
        window.close();
        QCoreApplication::quit();
    });
    window.show();
    // Checked after show(); on failure the message is shown and the program returns 1 without
    // entering the event loop.
    if (window.failed()) {
        msg::error(window.failureMessage());
        return 1;
    }
    return app.exec();
}
