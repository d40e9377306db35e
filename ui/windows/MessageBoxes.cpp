/*
 * Shows messages as modal Qt boxes. canShow decides whether a box can appear at all, makeBox
 * builds one from the kind and the button set, show runs it and turns the pressed button into an
 * Answer, and install makes one static instance the program-wide reporter.
 */
#include "ui/windows/MessageBoxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace msg {

bool BoxReporter::canShow() const {
    // A program whose application object is only a QCoreApplication has no widgets, so it can show
    // no box.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

std::unique_ptr<QMessageBox> makeBox(const QString& text, Kind kind, Buttons buttons,
                                     const QString& title, QWidget* parent) {
    // In the order of the enumerations.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::Question};
    static const QMessageBox::StandardButtons sets[] = {
        QMessageBox::Ok, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Yes | QMessageBox::No,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes | QMessageBox::Cancel};
    // Both tables are indexed by the enums' integer values; an empty title falls back to the
    // application name.
    return std::make_unique<QMessageBox>(icons[int(kind)],
                                         title.isEmpty() ? QApplication::applicationName() : title,
                                         text, sets[int(buttons)], parent);
}

Answer BoxReporter::show(const QString& text, Kind kind, Buttons buttons, const QString& title) {
    const auto box = makeBox(text, kind, buttons, title, QApplication::activeWindow());
    const int pressed = box->exec();
    if (pressed == QMessageBox::Ok) return Answer::Ok;
    if (pressed == QMessageBox::Yes) return Answer::Yes;
    if (pressed == QMessageBox::No) return Answer::No;
    // Every other result ends as Cancel, including a Cancel press.
    return Answer::Cancel;
}

void BoxReporter::install() {
    // The static instance lives until the program exits, so the pointer handed to setReporter
    // stays valid.
    static BoxReporter boxes;
    setReporter(&boxes);
}

}  // namespace msg
