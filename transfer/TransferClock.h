#pragma once

#include <QDateTime>
#include <atomic>

// The fixed pauses and time-outs of the scale links, and the clock the logs and totals read.
// Defaults are the protocol's values; a test can shorten them or replace the sleeping. The
// scales of a run are served from several threads at once: pause() and sleep() may be called
// from any of them.
class TransferClock {
public:
    virtual ~TransferClock() = default;

    int probeConnectMs = 1000;  // connect of a probe and of the first totals command
    int connectMs = 5000;       // every other connect
    int readTimeoutMs = 5000;   // each wait for reply bytes
    int afterReplyMs = 10;      // after a checked reply
    int afterFailureMs = 100;   // after a failed connect or read
    int reportGapMs = 200;      // between reading totals and clearing / acknowledging them
    int reportReadMs = 100;     // before reading a totals reply
    int udpReplyMs = 1000;      // wait for an ACLAS scale's answer to a datagram

    // Every pause of the protocol goes through here; the total is kept for the benchmark.
    void pause(int ms);
    qint64 pausedMs() const { return paused_; }
    void resetPaused() { paused_ = 0; }

    virtual QDateTime now() const { return QDateTime::currentDateTime(); }

    static TransferClock& standard();

protected:
    virtual void sleep(int ms);

private:
    std::atomic<qint64> paused_{0};
};
