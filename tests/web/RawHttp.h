// Plain sockets to tarvik-web: requests written byte for byte as a hostile or careless client
// would, from a chosen loopback address, and the answers read back without any HTTP library.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <cerrno>

namespace rawhttp {

// A connection to 127.0.0.1:port from `from` (another loopback address, e.g. "127.0.0.2");
// -1 when it cannot be made.
inline int connectTo(quint16 port, const char* from = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes all of `data`, waiting up to `timeoutMs` for room; false when the peer stopped taking it.
inline bool sendAll(int fd, const char* data, qint64 size, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, data + done, size_t(size - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(left));
        if (p.revents & (POLLERR | POLLHUP)) return false;
    }
    return true;
}
inline bool sendAll(int fd, const QByteArray& data, int timeoutMs = 10000) {
    return sendAll(fd, data.constData(), data.size(), timeoutMs);
}

struct Reply {
    int status = 0;                        // 0: no answer
    QMap<QByteArray, QByteArray> headers;  // names in lower case; the last of a name
    QByteArray body;
    bool closed = false;  // the server closed the connection after (or instead of) answering
};

// Reads one answer from `fd` (bytes already read and not yet used are kept in `pending`), up to
// `timeoutMs`. `head`: the answer to a HEAD request (no body follows).
inline Reply readReply(int fd, QByteArray* pending, int timeoutMs = 10000, bool head = false) {
    Reply r;
    QElapsedTimer t;
    t.start();
    int headEnd = -1;
    qint64 length = -1;
    auto complete = [&] {
        if (headEnd < 0) {
            headEnd = pending->indexOf("\r\n\r\n");
            if (headEnd < 0) return false;
            const QList<QByteArray> lines = pending->left(headEnd).split('\n');
            r.status = lines.value(0).split(' ').value(1).toInt();
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                     lines[i].mid(colon + 1).trimmed());
            }
            length = head ? 0 : r.headers.value("content-length", "0").toLongLong();
        }
        return pending->size() - headEnd - 4 >= length;
    };
    char buf[65536];
    while (!complete()) {
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0) return r.status ? r : Reply();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            r.closed = true;
            if (headEnd < 0 && !complete()) return r;
            break;
        }
        pending->append(buf, int(n));
    }
    if (headEnd >= 0) {
        r.body = pending->mid(headEnd + 4, int(length));
        pending->remove(0, int(headEnd + 4 + qMax<qint64>(0, qMin<qint64>(length, r.body.size()))));
    }
    return r;
}

// Whether the server closes `fd` within `timeoutMs` (what it still sends is read and dropped).
inline bool closedWithin(int fd, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    char buf[65536];
    while (t.elapsed() < timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(timeoutMs - t.elapsed())) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
    return false;
}

// One request written as `raw` on a connection of its own; the answer and whether the server
// then closed the connection (looked for up to `closeWaitMs`).
inline Reply exchange(quint16 port, const QByteArray& raw, const char* from = nullptr,
                      int closeWaitMs = 0) {
    Reply r;
    const int fd = connectTo(port, from);
    if (fd < 0) return r;
    QByteArray pending;
    if (sendAll(fd, raw)) r = readReply(fd, &pending, 10000, raw.startsWith("HEAD "));
    if (!r.closed && closeWaitMs > 0) r.closed = closedWithin(fd, closeWaitMs);
    ::close(fd);
    return r;
}

// The value of VmRSS in /proc/<pid>/status, in KB (0 when it cannot be read).
inline long residentKb(qint64 pid) {
    FILE* f =
        std::fopen(QByteArray("/proc/" + QByteArray::number(pid) + "/status").constData(), "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

}  // namespace rawhttp
