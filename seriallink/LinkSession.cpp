/*
 * Implements the waits and pause control of a link session. waitUntil and waitWhilePaused both go
 * through pump, which runs window events, steps a pause countdown when it is due and throws
 * StopRequested once the stop flag is set, so the stop button can end any wait.
 */
#include "seriallink/LinkSession.h"

#include <algorithm>

#include "ui/Messages.h"

namespace {
const QString kTitle = QStringLiteral("Ekin Yazılım");
}

bool LinkSession::waitUntil(const std::function<bool()>& done, int ms) {
    state.timeout = false;
    const qint64 deadline = clock.nowMs() + ms;
    for (;;) {
        // The condition is tested before any event or wait, so one that already holds returns at
        // once.
        if (done()) return true;
        pump();
        const qint64 left = deadline - clock.nowMs();
        if (left <= 0) {
            state.timeout = true;
            return false;
        }
        // Waiting at most one poll slice keeps events and the stop check running during long
        // timeouts.
        port.waitForData(static_cast<int>(std::min<qint64>(left, timings.pollSliceMs)));
    }
}

void LinkSession::pump() {
    view.processEvents();
    if (state.paused && clock.nowMs() >= nextTick_) countdownTick();
    if (state.stop) throw StopRequested{};
}

void LinkSession::waitWhilePaused() {
    while (state.paused) {
        pump();
        if (state.paused) clock.sleepMs(std::min(timings.pollSliceMs, timings.countdownTickMs));
    }
}

void LinkSession::pause() {
    if (state.paused) return;
    state.paused = true;
    state.countdown = timings.pauseSeconds;
    nextTick_ = clock.nowMs() + timings.countdownTickMs;
    view.setButtons(true, false, true);
    view.setCountdown(state.countdown);
}

void LinkSession::resume() {
    state.paused = false;
    view.setButtons(false, true, true);
    view.setCountdown(-1);
}

void LinkSession::countdownTick() {
    nextTick_ = clock.nowMs() + timings.countdownTickMs;
    const int n = state.countdown - 1;
    // The countdown ends the pause by itself: from 3, the ticks show 2 and then 1, and the third
    // tick resumes.
    if (n < 1) {
        resume();
        return;
    }
    state.countdown = n;
    view.setCountdown(n);
}

void LinkSession::error(const QString& text) {
    msg::show(text, msg::Kind::Error, msg::Buttons::Ok, kTitle);
}

bool LinkSession::question(const QString& text) {
    return msg::yes(text, kTitle);
}
