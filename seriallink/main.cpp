/*
 * Starts the sending program. It accepts no argument but help, and on Linux it blocks SIGTERM and
 * SIGINT and later reads them through the event loop. It goes offscreen when there is no display,
 * builds the serial line, clock and timings, and runs the form's activation once the event loop is
 * up. The exit status is what Form_Activate returns, 0 for help or programargs::kUsageExit for an
 * unknown argument.
 */
#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#endif

#include "seriallink/Clock.h"
#include "seriallink/windows/FormTorvel1.h"
#include "seriallink/QtSerialLine.h"
#include "seriallink/Timings.h"
#include "ui/windows/MessageBoxes.h"
#include "ui/Messages.h"
#include "ui/PlatformChoice.h"
#include "ui/ProgramArguments.h"
#include "ui/windows/QtTranslations.h"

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

#ifdef Q_OS_LINUX
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// SIGTERM and SIGINT (the scale program ending its sending) stop the run as the stop button
// does: the scale being served and the results are written, the line's lock goes. A second
// signal ends the program at once.
void stopOnSignals(FormTorvel1& form) {
    const sigset_t set = stopSignals();
    // signalfd turns the blocked signals into a readable descriptor, so they are handled in the
    // event loop rather than in an asynchronous handler. When it cannot be made, the signals stay
    // blocked and the run has no signal stop.
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [fd, &form] {
        static bool stopping = false;
        signalfd_siginfo info;
        // Every queued signal record is drained, so one activation handles all signals pending at
        // once.
        while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        // _Exit ends the process without destructors or atexit handlers, so a second signal does
        // not wait for the first stop to unwind.
        if (stopping) std::_Exit(OlvadoFlow::NotDelivered);
        stopping = true;
        form.flow().Command3_Click();
    });
}
#endif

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
#ifdef Q_OS_LINUX
    // Blocked before any thread starts, so every thread inherits the block and the signals are
    // read on the window thread only.
    const sigset_t blocked = stopSignals();
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
#endif
    // Started by the unattended scale run, often where there is no screen: then it works
    // headless.
    platformchoice::chooseOffscreenWhenHeadless(false);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Olvado"));
    qttr::install(app);
    // Quitting is left to the single-shot below, so closing the window alone does not end the
    // loop.
    app.setQuitOnLastWindowClosed(false);
    msg::BoxReporter::install();

    QtSerialLine port;
    SteadyClock clock;
    // A headless run bounds report silence and DOWNLOAD queries; a window run leaves them
    // unlimited.
    Timings timings = msg::headless() ? Timings::headless() : Timings();
    bool waitSet = false;
    const int waitSeconds = qEnvironmentVariableIntValue("TARVIK_PORT_WAIT", &waitSet);
    // TARVIK_PORT_WAIT is in seconds. A negative or unparsable value keeps the default, and 0
    // allows a single try.
    if (waitSet && waitSeconds >= 0) timings.portWaitMs = waitSeconds * 1000;

    FormTorvel1 form(QDir::currentPath(), port, clock, timings);
    // Putting the locks in the temporary folder makes every run on the machine share them.
    form.flow().setPortLockFolder(QDir::tempPath());
#ifdef Q_OS_LINUX
    stopOnSignals(form);
#endif
    form.flow().ReadIniFile();
    form.show();

    int code = 0;
    // A zero timer starts the run only after app.exec has the loop running, so the window can
    // paint and take clicks during it. The loop is quit once the run returns.
    QTimer::singleShot(0, &form, [&] {
        code = form.Form_Activate();
        form.close();
        app.quit();
    });
    app.exec();
    return code;
}
