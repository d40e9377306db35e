#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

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
    void noteSent(const QString& id, int n) { pending_[id] += n; }
    void acknowledge(const QString& id) { taken_[id] += pending_.take(id); }
    void clearPending(const QString& id) { pending_.remove(id); }
    int taken(const QString& id) const { return taken_.value(id); }

private:
    QStringList failed_;
    QHash<QString, int> pending_;
    QHash<QString, int> taken_;
};
