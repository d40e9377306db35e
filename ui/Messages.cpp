#include "ui/Messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace msg {
namespace {

Script& script() {
    static Script s;
    return s;
}

QStringList& record() {
    static QStringList r;
    return r;
}

Answer defaultAnswer(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return Answer::Cancel;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::YesNoCancel:
            return Answer::Cancel;
    }
    return Answer::Ok;
}

QString oneLine(QString t) {
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

}  // namespace

bool headless() {
    if (qgetenv("TARVIK_UNATTENDED") == "1") return true;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

Answer show(const QString& text, Kind kind, Buttons buttons, const QString& title) {
    // Kept only for a test that scripts the boxes: a program that runs for days would keep
    // every text it ever showed.
    if (script()) {
        record().append(text);
        return script()(text, buttons);
    }
    if (headless()) {
        std::fprintf(stderr, "MSG: %s\n", oneLine(text).toUtf8().constData());
        std::fflush(stderr);
        return defaultAnswer(buttons);
    }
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
    QMessageBox box(icon, title.isEmpty() ? QApplication::applicationName() : title, text, sb,
                    QApplication::activeWindow());
    switch (box.exec()) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

void setScript(Script s) {
    script() = std::move(s);
}
void clearScript() {
    script() = nullptr;
}
const QStringList& shown() {
    return record();
}
void clearShown() {
    record().clear();
}

}  // namespace msg
