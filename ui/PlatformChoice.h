#pragma once

// Picks the Qt platform before a program creates its application object, so that a program
// started by a scheduler or a service runs where there is no screen.
namespace platformchoice {

// True when the environment names no display server (neither X11 nor Wayland).
bool noDisplay();

// Chooses the offscreen platform when `unattended` is true or no display is named, unless
// QT_QPA_PLATFORM already names one. It is set in the environment, so the programs this one
// starts (the serial link program) run the same way. True when offscreen was chosen here.
bool chooseOffscreenWhenHeadless(bool unattended);

}  // namespace platformchoice
