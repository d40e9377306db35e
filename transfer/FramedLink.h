#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

#include "transfer/ScaleClientPool.h"

class QTcpSocket;
class TransferClock;

// The TCP side of the frame routine: the clients of the scales, connecting with the time-out of
// a probe or of a frame, writing, reading replies within the read time-out and the pauses after a
// reply and after a failure. What a frame means is the run's business.
class FramedLink {
public:
    explicit FramedLink(TransferClock& clock) : clock_(clock) {}

    ScaleClientPool& pool() { return pool_; }
    const ScaleClientPool& pool() const { return pool_; }

    // The client of slot, connected (a new connection when it is not); null, after the pause of
    // a failure, when it cannot be reached. probe: the short time-out of a presence probe.
    QTcpSocket* connect(int slot, bool probe);
    // s connected to host:port within timeoutMs; a stop request ends the wait early.
    bool connectSocket(QTcpSocket* s, const QString& host, quint16 port, int timeoutMs);
    // data whole, handed to the system at once; false when the connection broke.
    bool writeAll(QTcpSocket* socket, const QByteArray& data);
    // data into the client's buffer; the buffer goes out at 64 KB or at the next writeAll.
    bool writeBatched(QTcpSocket* socket, const QByteArray& data);
    bool flushOut(QTcpSocket* socket) { return writeAll(socket, QByteArray()); }
    void disconnect(QTcpSocket* socket);
    // Exactly n bytes, each wait bounded by the read time-out.
    bool readExact(QTcpSocket* socket, int n, QByteArray* out);
    // A reply of the Astra XT kind: an 8-byte header whose bytes 4-7 give the body length; the
    // counts sent and received are at bytes 12 and 14. False when it did not come whole.
    bool readCountedReply(QTcpSocket* socket, int* sent, int* received);

    void pauseAfterReply();
    void pauseAfterFailure();

    // Asked while a reply is awaited: a stop ends the wait early (the read fails).
    void setStopCheck(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

private:
    bool waitForRead(QTcpSocket* socket);
    bool waitForWritten(QTcpSocket* socket);

    TransferClock& clock_;
    std::function<bool()> stopped_;
    ScaleClientPool pool_;
};

// What each scale got in a run: failed (it stays marked until the run ends, even if a later
// frame gets through) and why, the records its PLU file held, records handed to it and not yet
// acknowledged, records it acknowledged. The main thread keeps one for the run; a worker that
// serves a scale keeps its own, which the main thread takes over when the worker ends.
class ScaleResults {
public:
    struct Scale {
        int toSend = 0;
        int pending = 0;
        int sent = 0;  // handed to it, acknowledged or not
        int taken = 0;
        bool failed = false;
        bool missed = false;  // a quiet probe did not reach it: not marked, not delivered either
        QString lastError;    // the latest error line before it failed
        QString failedError;  // the first one after

        // An error line shown for the scale: before it failed, the latest one is the cause;
        // after, the first one is (a stale line of an earlier frame gives way to it).
        void noteError(const QString& text) {
            if (!failed)
                lastError = text;
            else if (failedError.isEmpty())
                failedError = text;
        }
        QString reason() const { return failedError.isEmpty() ? lastError : failedError; }
    };

    void reset() {
        scales_.clear();
        served_.clear();
    }
    void fail(const QString& id);
    bool failed(const QString& id) const { return scales_.value(id).failed; }
    void noteSent(const QString& id, int n) {
        Scale& s = scales_[id];
        s.pending += n;
        s.sent += n;
    }
    void acknowledge(const QString& id);
    void clearPending(const QString& id) { scales_[id].pending = 0; }
    int taken(const QString& id) const { return scales_.value(id).taken; }

    // The scales the run turned to, in that order.
    void serve(const QString& id) {
        if (!served_.contains(id)) served_ << id;
    }
    const QStringList& served() const { return served_; }
    void miss(const QString& id) {
        serve(id);
        scales_[id].missed = true;
    }
    bool missed(const QString& id) const { return scales_.value(id).missed; }
    void setToSend(const QString& id, int n) { scales_[id].toSend = n; }
    int toSend(const QString& id) const {
        const Scale s = scales_.value(id);
        return std::max(s.toSend, s.sent);
    }
    void noteError(const QString& id, const QString& text) { scales_[id].noteError(text); }
    QString reason(const QString& id) const { return scales_.value(id).reason(); }

    // The account of one scale, as a worker kept it.
    void take(const QString& id, const Scale& scale) {
        serve(id);
        scales_[id] = scale;
    }
    Scale scale(const QString& id) const { return scales_.value(id); }

private:
    QHash<QString, Scale> scales_;  // by scale id (GRUPKODU/MAKKODU/SUBENO/DEPKODU)
    QStringList served_;
};
