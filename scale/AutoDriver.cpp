/*
 * Drives the scale program's unattended runs with three timers: AutoStart fires once 10 ms after
 * start() for the "KORA" word, RunTimer ticks the countdowns every second, and PrgClose calls
 * closeProgram once. Every import or control run goes through runLocked. That means taking the
 * home lock unless a program-wide one is held, counting busy_, pausing RunTimer, keeping the other
 * countdown's remaining time, calling afterRun and releasing in reverse order. A stop request ends
 * the event loop only when no run is busy: either at once in stopSignalled, or when the last run
 * returns.
 */
#include "scale/AutoDriver.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "data/AppSettings.h"
#include "data/DbError.h"
#include "data/KoraContext.h"
#include "data/StopRequest.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "scale/HomeLock.h"
#include "scale/UnattendedStart.h"
#include "ui/Messages.h"

AutoDriver::AutoDriver(KoraContext& ctx, SendTargets* targets, TransferShow* show, QObject* parent)
    : QObject(parent), ctx_(ctx), run_(ctx) {
    run_.useStoreDefaults(targets, show);
    // A countdown that runs out starts the same run as a start word does, so it also goes through
    // the lock and exit-code handling.
    countdowns_.runImport = [this] { AutoImportAndSend(); };
    countdowns_.runControl = [this] { AutoControlAndSend(); };
    RunTimer = new QTimer(this);
    RunTimer->setInterval(1000);
    connect(RunTimer, &QTimer::timeout, this, &AutoDriver::RunTimerTimer);
    AutoStart = new QTimer(this);
    AutoStart->setInterval(10);
    connect(AutoStart, &QTimer::timeout, this, &AutoDriver::AutoStartTimer);
    PrgClose = new QTimer(this);
    PrgClose->setInterval(100);
    connect(PrgClose, &QTimer::timeout, this, &AutoDriver::PrgCloseTimer);
}

AutoDriver::~AutoDriver() = default;

// AutoStart starts for every argument list; its first tick checks for "KORA". "auto" runs the
// import and sending here, before start() returns.
void AutoDriver::start(const QStringList& arguments) {
    arguments_ = arguments;
    AutoStart->start();
    PrgClose->stop();
    if (arguments_.isEmpty() || arguments_.first().toLower() != QLatin1String("auto")) return;
    autoStarted_ = true;
    // The files must land in the comms folder, not in whatever folder the program started from.
    unattended::readCommsSettings(ctx_);
    AutoImportAndSend();
    // After an error a window stays open for the user; headless nobody is there to see it, so
    // the program ends all the same, with the error in its exit code.
    if (autoExitCode_ != 1 || msg::headless()) PrgClose->start();
}

// If reading the settings throws, the default Config (both countdowns inactive) is still applied,
// which switches the countdowns off.
automode::Config AutoDriver::readTimerSettings() {
    automode::Config config;
    try {
        config = automode::readConfig(VarParam(ctx_.KoraDM->IBTblParam));
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    for (const QString& m : config.messages) msg::error(m);
    countdowns_.configure(config);
    return config;
}

automode::Config AutoDriver::startTimers() {
    RunTimer->stop();
    const automode::Config config = readTimerSettings();
    if (config.timerRunning) RunTimer->start();
    return config;
}

// Pauses nest: only the first pause stops RunTimer and only the matching last resume restarts it.
// With neither countdown active, both calls do nothing and the depth does not move.
void AutoDriver::pauseTimer() {
    const auto& c = countdowns_.config();
    if (!c.importActive && !c.controlActive) return;
    if (pauseDepth_++ == 0) RunTimer->stop();
}

void AutoDriver::resumeTimer() {
    const auto& c = countdowns_.config();
    if (!c.importActive && !c.controlActive) return;
    if (pauseDepth_ > 0 && --pauseDepth_ == 0) RunTimer->start();
}

void AutoDriver::RunTimerTimer() {
    countdowns_.tick();
}

void AutoDriver::AutoStartTimer() {
    AutoStart->stop();
    if (!arguments_.isEmpty() && arguments_.first() == QLatin1String("KORA")) {
        AutoImportAndSend();
        AutoControlAndSend();
    }
}

// Stops itself on its first tick, so closeProgram is called once per start.
void AutoDriver::PrgCloseTimer() {
    PrgClose->stop();
    if (closeProgram) closeProgram();
}

// When a program-wide lock is held, the run takes no lock and taken stays false, so runLocked
// releases nothing. Otherwise the home lock beside the database path is created on first use and
// kept for later runs.
bool AutoDriver::lockForRun(bool* taken) {
    *taken = false;
    if (programLock_ && programLock_->held()) return true;
    if (!homeLock_) homeLock_ = std::make_unique<HomeLock>(HomeLock::pathIn(app::DBPath()));
    QString why;
    if (!homeLock_->acquire(0, &why)) {
        // Another run is at work on the same files; this countdown's turn is skipped.
        std::fprintf(stderr, "TarvikScale: %s\n", why.toLocal8Bit().constData());
        std::fflush(stderr);
        return false;
    }
    *taken = true;
    return true;
}

// The other countdown's remaining seconds are read before the step and written back after it, so
// the step does not move that countdown. endIfStopped runs after busy_ drops, so a stop request
// that came during the step takes effect here.
bool AutoDriver::runLocked(bool keepControl, const std::function<void()>& step) {
    bool taken = false;
    if (!lockForRun(&taken)) return false;
    ++busy_;
    pauseTimer();
    const int kept = keepControl ? countdowns_.controlLeft() : countdowns_.importLeft();
    step();
    if (keepControl)
        countdowns_.setControlLeft(kept);
    else
        countdowns_.setImportLeft(kept);
    if (afterRun) afterRun();
    resumeTimer();
    if (taken) homeLock_->release();
    --busy_;
    endIfStopped();
    return true;
}

// A stop request before the run gives exit code 1 and counts as interrupted. A run refused by the
// lock also gives 1, and otherwise AutoRun decides the code.
void AutoDriver::AutoImportAndSend() {
    if (stoprequest::requested()) {
        // Stopped before it began: the run did not happen.
        autoExitCode_ = 1;
        interrupted_ = true;
        return;
    }
    const bool ran = runLocked(true, [this] {
        const AutoRun::End end = run_.AutoImportAndSendReported();
        autoExitCode_ = run_.exitCode(end);
        if (end == AutoRun::End::Error && stoprequest::requested()) interrupted_ = true;
    });
    if (!ran) autoExitCode_ = 1;
}

// A control run sets no exit code, and a stop request simply skips it.
void AutoDriver::AutoControlAndSend() {
    if (stoprequest::requested()) return;
    runLocked(false, [this] {
        try {
            run_.AutoControlAndSend();
        } catch (const DbError& e) {
            msg::error(e.message());
        }
    });
}

// A stop during an "auto" start reports that start's own exit code.
int AutoDriver::stopExitCode() const {
    if (autoStarted_) return autoExitCode_;
    return interrupted_ ? 1 : 0;
}

void AutoDriver::stopSignalled() {
    if (busy_ == 0) endIfStopped();
}

// Never exits inside a run: runLocked calls this again once busy_ has fallen back to 0.
void AutoDriver::endIfStopped() {
    if (busy_ > 0 || !stoprequest::requested()) return;
    RunTimer->stop();
    // Ends every event loop, a modal window's too.
    QCoreApplication::exit(stopExitCode());
}
