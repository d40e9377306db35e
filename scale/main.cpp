#include <QApplication>
#include <cstdio>

#include "data/StopRequest.h"
#include "scale/StopSignals.h"
#include "scale/TFrmScaleMain.h"
#include "ui/MessageBoxes.h"
#include "ui/Messages.h"
#include "ui/PlatformChoice.h"

int main(int argc, char** argv) {
    // The unattended run shows nothing and needs no screen: a scheduler starts it on machines
    // without one. Its messages go to standard error.
    if (argc > 1 && QByteArray(argv[1]).toLower() == "auto")
        platformchoice::chooseOffscreenWhenHeadless(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik terazi programı"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvik terazi programı"));
    msg::BoxReporter::install();
    // From the start (a signal while waiting for the home lock ends the wait), and again once
    // the database is open.
    StopSignals::install();
    TFrmScaleMain::installStopSignals = true;
    TFrmScaleMain window(app.arguments().mid(1));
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
    // A stop requested during the "auto" run (which runs before the event loop) ends it here.
    if (stoprequest::requested()) return window.stopExitCode();
    window.show();
    const int rc = app.exec();
    if (stoprequest::requested()) return window.stopExitCode();
    return window.autoStarted() ? window.autoExitCode() : rc;
}
