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
#include "ui/QtTranslations.h"

int main(int argc, char** argv) {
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
    const Timings timings = msg::headless() ? Timings::headless() : Timings();

    FormTorvel1 form(QDir::currentPath(), port, clock, timings);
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
