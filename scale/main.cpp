#include <QApplication>

#include "scale/TFrmScaleMain.h"
#include "ui/Messages.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik terazi programı"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvik terazi programı"));
    TFrmScaleMain window(app.arguments().mid(1));
    if (window.failed()) {
        msg::error(window.failureMessage());
        return 1;
    }
    window.show();
    const int rc = app.exec();
    return window.autoStarted() ? window.autoExitCode() : rc;
}
