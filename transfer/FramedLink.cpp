/*
 * Carries framed traffic to a scale over the QTcpSocket the pool keeps for each slot, taking every
 * wait and pause from the transfer clock. A caller connects, writes (writeBatched to gather a
 * batch, writeAll to push it out), reads with readCountedReply, pauses, and finally disconnects.
 * ScaleResults keeps per-scale state across a transfer: failed and pending scales and the error
 * text to report.
 */
#include "transfer/FramedLink.h"

#include <QTcpSocket>

#include "transfer/ScaleEncoding.h"
#include "transfer/TransferClock.h"

// A connected socket is reused as is; otherwise it is aborted and reconnected. A missing socket or
// failed connect pauses for afterFailureMs and returns null, which every caller must check.
QTcpSocket* FramedLink::connect(int slot, bool probe) {
    QTcpSocket* s = pool_.client(slot);
    if (s && s->state() == QAbstractSocket::ConnectedState) return s;
    bool connected = false;
    if (s) {
        s->abort();
        s->connectToHost(enc::ScaleHost(pool_.host(slot)), pool_.port(slot));
        connected = s->waitForConnected(probe ? clock_.probeConnectMs : clock_.connectMs);
        if (connected)
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        else
            s->abort();
    }
    if (connected) return s;
    pauseAfterFailure();
    return nullptr;
}

// With empty data it only flushes and waits, which is how writeBatched pushes out a gathered
// batch; a wait beyond readTimeoutMs fails the write.
bool FramedLink::writeAll(QTcpSocket* s, const QByteArray& data) {
    if (!data.isEmpty() && s->write(data) != data.size()) return false;
    // Hand the bytes to the system at once; wait only when it cannot take them all.
    s->flush();
    while (s->bytesToWrite() > 0)
        if (!s->waitForBytesWritten(clock_.readTimeoutMs)) return false;
    return s->state() == QAbstractSocket::ConnectedState;
}

// The records of a batch gather in the client's buffer and go out together before the reply is
// awaited (or when 64 KB have gathered): the scale sees the same byte stream, and the link pays
// one system call per batch instead of one per record.
bool FramedLink::writeBatched(QTcpSocket* s, const QByteArray& data) {
    if (s->write(data) != data.size()) return false;
    if (s->bytesToWrite() >= 65536) return writeAll(s, QByteArray());
    return s->state() == QAbstractSocket::ConnectedState;
}

void FramedLink::disconnect(QTcpSocket* s) {
    if (!s || s->state() == QAbstractSocket::UnconnectedState) return;
    flushOut(s);
    s->disconnectFromHost();
    // Aborts when the graceful close has not finished at once, so the socket ends unconnected
    // either way.
    if (s->state() != QAbstractSocket::UnconnectedState) s->abort();
}

bool FramedLink::readExact(QTcpSocket* s, int n, QByteArray* out) {
    // Each wait may take up to readTimeoutMs, so a reply trickling in can take longer in total.
    while (s->bytesAvailable() < n) {
        if (!s->waitForReadyRead(clock_.readTimeoutMs)) return false;
    }
    *out = s->read(n);
    return out->size() == n;
}

bool FramedLink::readCountedReply(QTcpSocket* s, int* sent, int* received) {
    QByteArray head;
    if (!s || !readExact(s, 8, &head)) return false;
    QByteArray reply = head;
    const qint64 length = enc::ReadLe32(head, 4);
    if (length > 0) {
        QByteArray body;
        // A declared body above 16 MiB is refused rather than waited for.
        if (length > (1 << 24) || !readExact(s, static_cast<int>(length), &body)) return false;
        reply += body;
    }
    *sent = enc::ReadLe16(reply, 12);
    *received = enc::ReadLe16(reply, 14);
    return true;
}

void FramedLink::pauseAfterReply() {
    clock_.pause(clock_.afterReplyMs);
}

void FramedLink::pauseAfterFailure() {
    clock_.pause(clock_.afterFailureMs);
}

void ScaleResults::reset() {
    failed_.clear();
    pending_.clear();
    taken_.clear();
    served_.clear();
    missed_.clear();
    toSend_.clear();
    sent_.clear();
    lastError_.clear();
    failedError_.clear();
}

// Also marks the scale served, and lists it only once however often it fails.
void ScaleResults::fail(const QString& id) {
    serve(id);
    if (!failed_.contains(id)) failed_ << id;
    pending_.remove(id);
}

// Before the failure the latest error replaces the previous one; after it only the first is kept,
// and reason prefers that one.
void ScaleResults::noteError(const QString& id, const QString& text) {
    if (!failed(id))
        lastError_[id] = text;
    else if (!failedError_.contains(id))
        failedError_[id] = text;
}

QString ScaleResults::reason(const QString& id) const {
    const QString after = failedError_.value(id);
    return after.isEmpty() ? lastError_.value(id) : after;
}
