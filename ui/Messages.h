#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Every message and question of the suite goes through here. The engine reports to it; what
// becomes of a text depends on the reporter the program installed. Without one (unattended runs,
// tools, tests), or in a headless run (Qt platform "offscreen" or "minimal", or
// TARVIK_UNATTENDED=1), each text is written as one line to standard error, prefixed "MSG: ",
// and the box's default answer is taken: OK for a message, No or Cancel for a question. The
// windowed programs install the box reporter (ui/MessageBoxes.h). Tests can script the answers
// and read what was shown.
namespace msg {

enum class Kind { Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesCancel };
enum class Answer { Ok, Cancel, Yes, No };

// Where the texts go in a run with a person at the screen.
class Reporter {
public:
    virtual ~Reporter() = default;
    // False when there is no screen to show a box on: the texts go to standard error then.
    virtual bool canShow() const = 0;
    virtual Answer show(const QString& text, Kind kind, Buttons buttons, const QString& title) = 0;
};
// The program's reporter (not owned; it outlives every message); null takes standard error.
void setReporter(Reporter* reporter);

Answer show(const QString& text, Kind kind = Kind::Information, Buttons buttons = Buttons::Ok,
            const QString& title = QString());

inline void info(const QString& text) {
    show(text, Kind::Information);
}
inline void warning(const QString& text) {
    show(text, Kind::Warning);
}
inline void error(const QString& text) {
    show(text, Kind::Error);
}
// True only on the exact Yes answer.
inline bool yes(const QString& text, const QString& title = QString()) {
    return show(text, Kind::Question, Buttons::YesNo, title) == Answer::Yes;
}

bool headless();

// Work on a worker thread must not show a box: while a capture is set for a thread, the texts
// shown from that thread go to it (the main thread shows them later) and the box's default
// answer is taken. An empty capture ends it.
using Capture = std::function<void(const QString& text, Kind kind)>;
void setThreadCapture(Capture capture);

// Test seam: while a script is set it answers every box instead of a person (or the headless
// default), and every text shown is recorded. Without a script nothing is recorded.
using Script = std::function<Answer(const QString& text, Buttons buttons)>;
void setScript(Script script);
void clearScript();
const QStringList& shown();
void clearShown();

}  // namespace msg
