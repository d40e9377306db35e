#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "data/StopRequest.h"
#include "scale/StopSignals.h"
#include "scale/TFrmScaleMain.h"
#include "scale/UnattendedStart.h"
#include "ui/MessageBoxes.h"
#include "ui/Messages.h"
#include "ui/PlatformChoice.h"
#include "ui/QtTranslations.h"

namespace {

const QString kName = QStringLiteral("Tarvik terazi programı");

// The unattended run: no window and no screen (a scheduler starts it on machines without one);
// its messages go to standard error.
int runAuto(int argc, char** argv) {
    // The serial link program it starts works without a window too.
    platformchoice::chooseOffscreenWhenHeadless(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kName);
    // From the start: a signal while waiting for the home lock ends the wait.
    StopSignals::install();
    return unattended::run();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]).toLower() == "auto") return runAuto(argc, argv);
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
        return window.stopExitCode();
    }
    window.show();
    const int rc = app.exec();
    if (stoprequest::requested()) {
        window.commitAtEnd();
        return window.stopExitCode();
    }
    return window.autoStarted() ? window.autoExitCode() : rc;
}
