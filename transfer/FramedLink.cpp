#include "transfer/FramedLink.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "transfer/ScaleEncoding.h"
#include "transfer/TransferClock.h"

QTcpSocket* FramedLink::connect(int slot, bool probe) {
    QTcpSocket* s = pool_.client(slot);
    if (s && s->state() == QAbstractSocket::ConnectedState) return s;
    bool connected = false;
    if (s) {
        s->abort();
        connected = connectSocket(s, enc::ScaleHost(pool_.host(slot)), pool_.port(slot),
                                  probe ? clock_.probeConnectMs : clock_.connectMs);
        if (connected)
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        else
            s->abort();
    }
    if (connected) return s;
    pauseAfterFailure();
    return nullptr;
}

namespace {
constexpr int kSliceMs = 100;

// A non-blocking connect to an address, polled in slices; the descriptor, once connected, is
// handed to the client. -1: stopped or failed; 0: not an address this can connect to (a scoped
// IPv6 address takes Qt's own connect).
int connectInSlices(QTcpSocket* s, const QHostAddress& address, quint16 port, int timeoutMs,
                    const std::function<bool()>& stopped) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol && address.scopeId().isEmpty()) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR a = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, a.c, sizeof(a.c));
        length = sizeof(sockaddr_in6);
    } else {
        return 0;
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0;
    if (!connected && errno == EINPROGRESS) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (stopped && stopped()) break;
            const qint64 left = timeoutMs - t.elapsed();
            if (left <= 0) break;
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, static_cast<int>(qMin<qint64>(left, kSliceMs)));
            if (r < 0 && errno != EINTR) break;
            if (r > 0) {
                int error = 0;
                socklen_t size = sizeof(error);
                connected =
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
                break;
            }
        }
    }
    if (connected && s->setSocketDescriptor(fd)) return 1;
    ::close(fd);
    return -1;
}
}  // namespace

bool FramedLink::connectSocket(QTcpSocket* s, const QString& host, quint16 port, int timeoutMs) {
    // A scale that never answers holds a connect for its whole time-out: the stop request is
    // asked between short slices of it.
    const QHostAddress address(host);
    if (!address.isNull()) {
        const int r = connectInSlices(s, address, port, timeoutMs, stopped_);
        if (r != 0) return r > 0;
    }
    s->connectToHost(host, port);
    return s->waitForConnected(timeoutMs);
}

bool FramedLink::waitForWritten(QTcpSocket* s) {
    if (!stopped_) return s->waitForBytesWritten(clock_.readTimeoutMs);
    for (int left = clock_.readTimeoutMs; left > 0; left -= kSliceMs) {
        if (stopped_()) return false;
        if (s->waitForBytesWritten(qMin(left, kSliceMs))) return true;
        if (s->state() != QAbstractSocket::ConnectedState) return false;
    }
    return false;
}

bool FramedLink::writeAll(QTcpSocket* s, const QByteArray& data) {
    if (!data.isEmpty() && s->write(data) != data.size()) return false;
    // Hand the bytes to the system at once; wait only when it cannot take them all.
    s->flush();
    while (s->bytesToWrite() > 0)
        if (!waitForWritten(s)) return false;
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
    if (s->state() != QAbstractSocket::UnconnectedState) s->abort();
}

bool FramedLink::waitForRead(QTcpSocket* s) {
    if (!stopped_) return s->waitForReadyRead(clock_.readTimeoutMs);
    // In slices, so that a stop request ends a wait for a silent scale at once.
    for (int left = clock_.readTimeoutMs; left > 0; left -= kSliceMs) {
        if (stopped_()) return false;
        if (s->waitForReadyRead(qMin(left, kSliceMs))) return true;
        if (s->state() != QAbstractSocket::ConnectedState) return false;
    }
    return false;
}

bool FramedLink::readExact(QTcpSocket* s, int n, QByteArray* out) {
    while (s->bytesAvailable() < n) {
        if (!waitForRead(s)) return false;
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

void ScaleResults::fail(const QString& id) {
    serve(id);
    Scale& s = scales_[id];
    s.failed = true;
    s.pending = 0;
}

void ScaleResults::acknowledge(const QString& id) {
    Scale& s = scales_[id];
    s.taken += s.pending;
    s.pending = 0;
}
