/*
 * Shows messages as modal QMessageBox dialogs. canShow tells msg::show whether a box can appear at
 * all, show maps the suite's kind and button set onto Qt's icon and buttons and the pressed button
 * back onto an Answer, and install registers one static instance as the program's reporter.
 */
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace msg {

bool BoxReporter::canShow() const {
    // Widgets need a QApplication; a core or GUI application alone does not count.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

Answer BoxReporter::show(const QString& text, Kind kind, Buttons buttons, const QString& title) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case Kind::Information:
            icon = QMessageBox::Information;
            break;
        case Kind::Warning:
            icon = QMessageBox::Warning;
            break;
        case Kind::Error:
            icon = QMessageBox::Critical;
            break;
        case Kind::Question:
            icon = QMessageBox::Question;
            break;
    }
    QMessageBox::StandardButtons sb = QMessageBox::Ok;
    switch (buttons) {
        case Buttons::Ok:
            sb = QMessageBox::Ok;
            break;
        case Buttons::OkCancel:
            sb = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case Buttons::YesNo:
            sb = QMessageBox::Yes | QMessageBox::No;
            break;
        case Buttons::YesNoCancel:
            sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    // An empty title takes the application name; the active window, which may be null, is the
    // parent.
    QMessageBox box(icon, title.isEmpty() ? QApplication::applicationName() : title, text, sb,
                    QApplication::activeWindow());
    switch (box.exec()) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Cancel and every other result come back as Answer::Cancel.
        default:
            return Answer::Cancel;
    }
}

void BoxReporter::install() {
    // A function-static instance lives until the program exits, so the pointer given to
    // setReporter stays valid.
    static BoxReporter boxes;
    setReporter(&boxes);
}

}  // namespace msg
