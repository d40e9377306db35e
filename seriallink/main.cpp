#include <QApplication>
#include <QDir>
#include <QTimer>

#include "seriallink/Clock.h"
#include "seriallink/FormTorvel1.h"
#include "seriallink/QtSerialLine.h"
#include "seriallink/Timings.h"
#include "ui/MessageBoxes.h"
#include "ui/Messages.h"
#include "ui/PlatformChoice.h"
#include "ui/ProgramArguments.h"
#include "ui/QtTranslations.h"

namespace {

const QString kUsage = QStringLiteral(
    "Usage: Olvado [--help]\n"
    "\n"
    "Sends the command table of Kora.Cmd to every scale of NETWORK.DEF on the serial lines and\n"
    "writes what the scales report, in its current folder (the scale program starts it in the\n"
    "comms folder). It takes no other argument.\n"
    "\n"
    "Files (current folder, names in any case): NETWORK.DEF, Olvado.Ini, Kora.Cmd, Olvado.Ports\n"
    "(COMn=DEVICE lines), Olvado.Results (written: one line per scale served).\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY   without either it runs headless (offscreen)\n"
    "  TARVIK_UNATTENDED=1, QT_QPA_PLATFORM=offscreen\n"
    "                             headless: messages go to standard error as \"MSG: text\"\n"
    "                             lines, and every wait is bounded\n"
    "  TARVIK_PORT_WAIT=SECONDS   how long a serial line another run holds is waited for\n"
    "                             (default 300); every line is locked for the run by a file\n"
    "                             tarvik-serial-DEVICE.lock in the temporary folder (TMPDIR)\n"
    "\n"
    "Exit status:\n"
    "  0   every scale took its whole command table\n"
    "  1   something was not delivered\n"
    "  2   NETWORK.DEF missing\n"
    "  3   Kora.Cmd missing\n"
    "  4   a port could not be opened, or another run held it past the wait\n"
    "  64  an unknown argument (this text on standard error)\n");

}  // namespace

int main(int argc, char** argv) {
    const QStringList args = programargs::withoutQtOptions(programargs::fromArgv(argc, argv));
    if (programargs::asksHelp(args)) {
        programargs::printUsage(kUsage);
        return 0;
    }
    if (!args.isEmpty()) {
        programargs::refuse(QStringLiteral("Olvado"), args.first(), kUsage);
        return programargs::kUsageExit;
    }
    // Started by the unattended scale run, often where there is no screen: then it works
    // headless.
    platformchoice::chooseOffscreenWhenHeadless(false);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Olvado"));
    qttr::install(app);
    app.setQuitOnLastWindowClosed(false);
    msg::BoxReporter::install();

    QtSerialLine port;
    SteadyClock clock;
    Timings timings = msg::headless() ? Timings::headless() : Timings();
    bool waitSet = false;
    const int waitSeconds = qEnvironmentVariableIntValue("TARVIK_PORT_WAIT", &waitSet);
    if (waitSet && waitSeconds >= 0) timings.portWaitMs = waitSeconds * 1000;

    FormTorvel1 form(QDir::currentPath(), port, clock, timings);
    form.flow().setPortLockFolder(QDir::tempPath());
    form.flow().ReadIniFile();
    form.show();

    int code = 0;
    QTimer::singleShot(0, &form, [&] {
        code = form.Form_Activate();
        form.close();
        app.quit();
    });
    app.exec();
    return code;
}
