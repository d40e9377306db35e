#include <QApplication>

#include "admin/TMainForm.h"
#include "ui/Messages.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik yönetim programı"));
    TMainForm window;
    window.show();
    if (window.failed()) {
        msg::error(window.failureMessage());
        return 1;
    }
    return app.exec();
}
