// A stop request ends every wait of the link within a slice, also the waits of a connect to a
// scale that never answers and of a write to a scale that takes no more bytes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <atomic>

#include "transfer/FramedLink.h"
#include "transfer/TransferClock.h"

namespace {

// A loopback listener that never accepts. With a backlog of 0 the first connection fills its
// queue and the kernel drops the SYN of every later one: their connects hang.
struct DeafListener {
    int fd = -1;
    int filler = -1;
    quint16 port = 0;

    DeafListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return;
        socklen_t n = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
        ::listen(fd, 0);
    }
    // Fills the accept queue.
    void fill() {
        filler = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    ~DeafListener() {
        if (filler >= 0) ::close(filler);
        if (fd >= 0) ::close(fd);
    }
};

struct Link {
    TransferClock clock;
    FramedLink link{clock};
    QElapsedTimer sinceStart;
    int stopAfterMs = -1;  // -1: never

    explicit Link(int timeoutMs) {
        clock.connectMs = clock.probeConnectMs = clock.readTimeoutMs = timeoutMs;
        clock.afterFailureMs = 0;
        link.setStopCheck(
            [this] { return stopAfterMs >= 0 && sinceStart.elapsed() >= stopAfterMs; });
        sinceStart.start();
    }
    int slot(quint16 port) { return link.pool().FindOrCreateClient("127.0.0.1", port); }
};

}  // namespace

TEST(LinkStop, AStopEndsAConnectToAScaleThatNeverAnswers) {
    DeafListener deaf;
    ASSERT_NE(deaf.port, 0);
    deaf.fill();
    // Without a stop the connect runs out its time-out: the scale is really silent.
    {
        Link l(300);
        EXPECT_EQ(l.link.connect(l.slot(deaf.port), false), nullptr);
        EXPECT_GE(l.sinceStart.elapsed(), 300);
    }
    // A stop 200 ms in ends a connect of 60 s long before it would time out.
    Link l(60000);
    l.stopAfterMs = 200;
    EXPECT_EQ(l.link.connect(l.slot(deaf.port), false), nullptr);
    EXPECT_LT(l.sinceStart.elapsed(), 5000);
    EXPECT_EQ(l.link.pool().client(1)->state(), QAbstractSocket::UnconnectedState);
}

TEST(LinkStop, ConnectsAndWritesWholeWithoutAStop) {
    DeafListener open;  // the queue takes this one connection
    ASSERT_NE(open.port, 0);
    Link l(5000);
    QTcpSocket* s = l.link.connect(l.slot(open.port), false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(s->peerPort(), open.port);
    EXPECT_TRUE(l.link.writeAll(s, QByteArray("\x02PLU\x03", 5)));
    // The bytes reached the peer whole.
    const int peer = ::accept(open.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char buf[16] = {};
    EXPECT_EQ(::recv(peer, buf, sizeof(buf), 0), 5);
    EXPECT_EQ(QByteArray(buf, 5), QByteArray("\x02PLU\x03", 5));
    ::close(peer);
}

TEST(LinkStop, AStopEndsAWriteToAScaleThatTakesNoMore) {
    DeafListener full;  // connected in the kernel, never accepted, never read
    ASSERT_NE(full.port, 0);
    Link l(60000);
    QTcpSocket* s = l.link.connect(l.slot(full.port), false);
    ASSERT_NE(s, nullptr);
    l.sinceStart.restart();
    l.stopAfterMs = 200;
    // More than both socket buffers hold: the write waits until the stop.
    EXPECT_FALSE(l.link.writeAll(s, QByteArray(64 << 20, 'x')));
    EXPECT_LT(l.sinceStart.elapsed(), 5000);
}
