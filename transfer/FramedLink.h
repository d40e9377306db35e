#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>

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

private:
    TransferClock& clock_;
    ScaleClientPool pool_;
};

// What each scale got in a run: failed (it stays marked until the run ends, even if a later
// frame gets through), records handed to it and not yet acknowledged, records it acknowledged.
class ScaleResults {
public:
    void reset();
    void fail(const QString& id);
    bool failed(const QString& id) const { return failed_.contains(id); }
    void noteSent(const QString& id, int n) {
        pending_[id] += n;
        sent_[id] += n;
    }
    void acknowledge(const QString& id) { taken_[id] += pending_.take(id); }
    void clearPending(const QString& id) { pending_.remove(id); }
    int taken(const QString& id) const { return taken_.value(id); }

    // What the history of the run tells per scale: the scales it turned to (in that order), the
    // records each was to get, what was handed to it, and why it failed.
    void serve(const QString& id) {
        if (!served_.contains(id)) served_ << id;
    }
    const QStringList& served() const { return served_; }
    // A scale a quiet probe did not reach: not marked, but no delivery either.
    void miss(const QString& id) {
        serve(id);
        if (!missed_.contains(id)) missed_ << id;
    }
    bool missed(const QString& id) const { return missed_.contains(id); }
    void setToSend(const QString& id, int n) { toSend_[id] = n; }
    int toSend(const QString& id) const { return std::max(toSend_.value(id), sent_.value(id)); }
    // An error line shown for the scale: before it failed, the latest one is the cause; after,
    // the first one is (a stale line of an earlier frame gives way to it).
    void noteError(const QString& id, const QString& text);
    QString reason(const QString& id) const;

private:
    QStringList failed_;
    QHash<QString, int> pending_;
    QHash<QString, int> taken_;
    QStringList served_;
    QStringList missed_;
    QHash<QString, int> toSend_;
    QHash<QString, int> sent_;
    QHash<QString, QString> lastError_;    // before the failure
    QHash<QString, QString> failedError_;  // the first after it
};
