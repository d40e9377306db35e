#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "scale/AutoMode.h"
#include "scale/AutoRun.h"

class HomeLock;
class QTimer;
class SendTargets;
class TransferShow;
struct KoraContext;

// The unattended mode of the scale program, the one driver of its runs: the start words
// ("auto", "KORA"), the one-second countdowns of the periodic import and scale control, the
// home lock each run takes, the pause while a person works in a dialog, the exit codes and the
// stop request. The main window shows its countdowns; "TarvikScale auto" runs it without one.
class AutoDriver : public QObject {
    Q_OBJECT
public:
    // ctx: the program's context, read at each run (it must outlive the driver). targets: the
    // scale families the sending reaches, null for the store's; show: how a transfer shows its
    // progress, null for no screen.
    explicit AutoDriver(KoraContext& ctx, SendTargets* targets = nullptr,
                        TransferShow* show = nullptr, QObject* parent = nullptr);
    ~AutoDriver() override;

    // The program's start words: "auto" (in any case) runs the import and the sending at once
    // and then starts PrgClose, unless an error ended the run where a person can see it;
    // "KORA" (exactly) runs the import and the control on the first tick of AutoStart.
    void start(const QStringList& arguments);
    // A lock the caller took for the whole program and keeps ("auto" takes it before the
    // database opens); the runs then take none of their own.
    void holdLock(HomeLock* lock) { programLock_ = lock; }

    // Reads the countdowns' settings, shows what is wrong in them and sets the countdowns;
    // startTimers() also starts RunTimer when a countdown is active.
    automode::Config readTimerSettings();
    automode::Config startTimers();

    void AutoImportAndSend();
    void AutoControlAndSend();
    void RunTimerTimer();
    void AutoStartTimer();
    void PrgCloseTimer();

    // Exit code of an "auto" start: 0 after a completed run, 1 when an error ended it, 2 when it
    // completed but the sending did not reach every scale.
    int autoExitCode() const { return autoExitCode_; }
    bool autoStarted() const { return autoStarted_; }
    // The exit code when a stop request ends the program: an "auto" start's own, else 1 when a
    // run was cut short and 0 when the program was idle.
    int stopExitCode() const;
    // A stop request: a run in progress stops at its next safe point and ends the program's
    // event loop when it returns; an idle driver ends it now.
    void stopSignalled();

    // RunTimer stops while a dialog or the scale tree has the user, and goes on afterwards.
    void pauseTimer();
    void resumeTimer();

    automode::Countdowns& countdowns() { return countdowns_; }
    QTimer* runTimer() const { return RunTimer; }
    QTimer* prgCloseTimer() const { return PrgClose; }
    const QVector<AutoRun::ImportedFile>& importedFiles() const { return run_.importedFiles(); }

    // After every run: the window reads the PLU list and the scales' states again.
    std::function<void()> afterRun;
    // The first tick of PrgClose: the window closes.
    std::function<void()> closeProgram;

private:
    // The home lock for a run; false when another run holds it. taken: this run took it.
    bool lockForRun(bool* taken);
    // One run under the home lock with RunTimer paused; the other countdown (the control one when
    // keepControl) stays where it stood. False when another run holds the lock.
    bool runLocked(bool keepControl, const std::function<void()>& step);
    void endIfStopped();

    KoraContext& ctx_;
    AutoRun run_;
    automode::Countdowns countdowns_;
    QStringList arguments_;
    QTimer* RunTimer = nullptr;
    QTimer* AutoStart = nullptr;
    QTimer* PrgClose = nullptr;
    HomeLock* programLock_ = nullptr;
    std::unique_ptr<HomeLock> homeLock_;
    int pauseDepth_ = 0;
    int busy_ = 0;              // a run is going
    bool interrupted_ = false;  // a stop request ended a run before its end
    bool autoStarted_ = false;
    int autoExitCode_ = 0;
};
