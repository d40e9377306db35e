#pragma once

#include "ui/Messages.h"

namespace msg {

// The windowed programs' reporter: a modal box over the active window. On the offscreen or
// minimal platform there is no screen, and the texts go to standard error.
class BoxReporter : public Reporter {
public:
    bool canShow() const override;
    Answer show(const QString& text, Kind kind, Buttons buttons, const QString& title) override;

    // Installs one for the whole program (call after the application object exists).
    static void install();
};

}  // namespace msg
