#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "web/WebAccess.h"

// The access check of a server that must not stall: the slow derivation of a password runs on
// a thread of its own, credentials once checked are remembered (as long as the password stays
// the same), and an address that sent kMaxFailures wrong passwords within a minute is answered
// at once, without a derivation, until its failures age out. [Web] of Tarvik.ini is read again
// when the file changes; a file that no longer holds a usable password after one was in force
// lets nobody in (it never falls back to serving without one).
class AccessGate {
public:
    enum class Verdict { Allowed, Refused, TooMany, Pending };
    static constexpr int kMaxFailures = 5;
    static constexpr int kFailureWindowMs = 60000;
    static constexpr int kMaxQueued = 32;  // derivations waiting, all addresses together

    AccessGate(QString iniFile, const WebAccess& initial);
    ~AccessGate();
    AccessGate(const AccessGate&) = delete;
    AccessGate& operator=(const AccessGate&) = delete;

    // Reads the file again when it changed since the last look (looks once a second at most).
    void refresh();
    // A password that waits for its derivation.
    struct Job {
        QString user;
        QString password;
        QByteArray digest;
        QByteArray address;
        quint64 generation = 0;
        std::function<void(bool)> done;
    };
    // The verdict for an Authorization value from `address`. Pending: the password must be
    // checked; *job is filled and must be handed to submit().
    Verdict check(const QByteArray& authorization, const QByteArray& address, Job* job);
    // Checks the password on the gate's thread and calls `done(allowed)` there.
    void submit(Job job, std::function<void(bool)> done);

private:
    using Clock = std::chrono::steady_clock;
    struct Failures {
        std::deque<Clock::time_point> times;
        int pending = 0;
    };
    void work();
    void prune(Failures* f, Clock::time_point now) const;
    void forgetIdleAddresses(Clock::time_point now);

    const QString iniFile_;
    QByteArray fileKey_;  // what the file looked like when last read
    Clock::time_point lastLook_{};

    std::mutex mutex_;
    std::condition_variable wake_;
    WebAccess access_;
    bool hadPassword_ = false;
    bool locked_ = false;  // the file lost its password or cannot be read: nobody gets in
    quint64 generation_ = 0;
    QSet<QByteArray> verified_;
    QHash<QByteArray, Failures> failures_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread worker_;
};
