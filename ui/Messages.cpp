/*
 * Routes each message to one place, tried in a fixed order: a capture set for the calling thread,
 * then a test script, then standard error when headless, then the installed reporter. The state
 * lives in function-local statics created on first use; the capture is thread_local, so each
 * thread has its own.
 */
#include "ui/Messages.h"

#include <cstdio>

namespace msg {
namespace {

Script& script() {
    static Script s;
    return s;
}

Reporter*& reporter() {
    static Reporter* r = nullptr;
    return r;
}

Capture& threadCapture() {
    thread_local Capture c;
    return c;
}

QStringList& record() {
    static QStringList r;
    return r;
}

// Used when no person answers: Ok for a plain message, Cancel when the set has it, otherwise No,
// so a question is never answered Yes.
Answer defaultAnswer(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return Answer::Cancel;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::YesNoCancel:
        case Buttons::YesCancel:
            return Answer::Cancel;
    }
    return Answer::Ok;
}

// CR LF is replaced first, so it becomes one space rather than two.
QString oneLine(QString t) {
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

}  // namespace

bool headless() {
    // The environment switch makes the run headless even with a reporter that could show boxes.
    if (qgetenv("TARVIK_UNATTENDED") == "1") return true;
    return !reporter() || !reporter()->canShow();
}

Answer show(const QString& text, Kind kind, Buttons buttons, const QString& title) {
    if (threadCapture()) {
        threadCapture()(text, kind);
        return defaultAnswer(buttons);
    }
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
    // Reached only when headless() is false, which needs a reporter, so it is not null here.
    return reporter()->show(text, kind, buttons, title);
}

void setThreadCapture(Capture capture) {
    threadCapture() = std::move(capture);
}

void setReporter(Reporter* r) {
    reporter() = r;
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
