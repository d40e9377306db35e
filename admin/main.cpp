#include <QApplication>

#include "admin/QuitOnSignal.h"
#include "admin/TMainForm.h"
#include "ui/MessageBoxes.h"
#include "ui/Messages.h"
#include "ui/QtTranslations.h"

int main(int argc, char** argv) {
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
    if (window.failed()) {
        msg::error(window.failureMessage());
        return 1;
    }
    return app.exec();
}
