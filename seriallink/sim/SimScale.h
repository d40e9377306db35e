#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "seriallink/sim/PtyPair.h"

// A simulated scale on the master side of a pseudo-terminal pair, served by its own thread.
// Subclasses take the received bytes and answer; everything received is kept.
class SimScale {
public:
    SimScale();
    virtual ~SimScale();

    bool ok() const { return pty_.ok(); }
    // The device to put into Olvado.Ports.
    QString device() const { return pty_.slavePath(); }
    void start();
    void stop();
    // Every byte received so far.
    QByteArray received() const;
    qint64 bytesReceived() const;
    qint64 bytesSent() const;
    // Wall-clock milliseconds since the epoch of the first byte received; 0 before that.
    qint64 firstByteMs() const { return firstByteMs_; }
    // Wall-clock milliseconds since the epoch of the last byte received; 0 before the first.
    qint64 lastByteMs() const { return lastByteMs_; }

protected:
    // Called on the scale's thread with the bytes not consumed yet; returns how many it used.
    virtual int consume(const QByteArray& pending) = 0;
    // Called every few milliseconds on the scale's thread.
    virtual void tick() {}
    void send(const QByteArray& bytes);
    mutable std::mutex mutex_;

private:
    void loop();

    PtyPair pty_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    QByteArray received_;
    QByteArray pending_;
    std::atomic<qint64> sent_{0};
    std::atomic<qint64> firstByteMs_{0};
    std::atomic<qint64> lastByteMs_{0};
};
