#pragma once

#include <QString>
#include <functional>

#include "seriallink/Clock.h"
#include "seriallink/OlvadoView.h"
#include "seriallink/RunState.h"
#include "seriallink/SerialLine.h"
#include "seriallink/Timings.h"

// What the protocol steps share: the port, the time source, the view and the run state. Every
// wait polls the port and lets the window run its events, so buttons work during a wait.
class LinkSession {
public:
    LinkSession(SerialLine& port, Clock& clock, OlvadoView& view, const Timings& timings,
                RunState& state)
        : port(port), clock(clock), view(view), timings(timings), state(state) {}

    // Clears the timeout flag and polls until `done` holds (true) or `ms` pass (false, flag set).
    bool waitUntil(const std::function<bool()>& done, int ms);
    // Waits the full `ms`, events running.
    void idle(int ms) {
        waitUntil([] { return false; }, ms);
    }
    // Events, the pause countdown and the stop button.
    void pump();
    // Blocks while paused; the pause ends by itself when its countdown runs out.
    void waitWhilePaused();

    void pause();
    void resume();
    void countdownTick();

    // Message box titled like every box of the program.
    static void error(const QString& text);
    static bool question(const QString& text);

    SerialLine& port;
    Clock& clock;
    OlvadoView& view;
    const Timings& timings;
    RunState& state;

private:
    qint64 nextTick_ = 0;
};
