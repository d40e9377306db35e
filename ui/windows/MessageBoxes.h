#pragma once

#include <memory>

#include "ui/Messages.h"

class QMessageBox;
class QWidget;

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

// The box a text is shown in, with its icon and buttons, not yet shown.
std::unique_ptr<QMessageBox> makeBox(const QString& text, Kind kind, Buttons buttons,
                                     const QString& title, QWidget* parent = nullptr);

}  // namespace msg
