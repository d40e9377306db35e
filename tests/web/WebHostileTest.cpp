// tarvik-web against hostile and careless clients, over plain sockets: each malformed or
// oversized request gets its answer (400, 431, 429) or a closed connection, the server's memory
// stays bounded whatever is sent, slow requests are cut off, and guessing passwords from one
// address neither lets the guesser go on nor holds back anyone else.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/support/TempDatabase.h"
#include "tests/web/RawHttp.h"
#include "tests/web/StatusFixture.h"
#include "tests/web/WebProgram.h"
#include "web/AccessGate.h"
#include "web/WebAccess.h"

namespace {

class WebHostileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        webfixture::fill(db, QDateTime::currentDateTimeUtc());
        webfixture::writeIni(db.dir());
    }
    TempDatabase db;
};

QByteArray get(const QByteArray& target, const QByteArray& extraHeaders = QByteArray()) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

TEST_F(WebHostileTest, EachMalformedOrOversizedRequestGetsItsAnswer) {
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    const QByteArray filler = "X-Filler: " + QByteArray(8 * 1024, 'f') + "\r\n";
    QByteArray manyHeaders;
    for (int i = 0; i < 99; ++i) manyHeaders += "X-Extra-" + QByteArray::number(i) + ": 1\r\n";
    // A head of exactly 8 KB passes; one byte more does not.
    const QByteArray base = get("/api/status", "X-Pad: \r\n");
    const QByteArray pad(8 * 1024 - base.size(), 'p');
    const QByteArray exactly8k = get("/api/status", "X-Pad: " + pad + "\r\n");
    ASSERT_EQ(exactly8k.size(), 8 * 1024);
    const struct {
        const char* what;
        QByteArray raw;
        int status;
        bool closed;  // the connection closes after the answer
    } cases[] = {
        {"plain", get("/api/status"), 200, false},
        {"head of 8 KB", exactly8k, 200, false},
        {"HTTP/1.0", "GET /api/status HTTP/1.0\r\n\r\n", 200, true},
        {"Connection: close", get("/api/status", "Connection: close\r\n"), 200, true},
        {"Connection: keep-alive, close", get("/", "Connection: keep-alive, Close\r\n"), 200, true},
        {"HTTP/1.1 without Host", "GET /api/status HTTP/1.1\r\n\r\n", 400, true},
        {"two Host", get("/api/status", "Host: other\r\n"), 400, true},
        {"space before a colon", "GET /api/status HTTP/1.0\r\nHost : x\r\n\r\n", 400, true},
        {"two lengths", get("/api/status", "Content-Length: 5\r\nContent-Length: 7\r\n") + "hello",
         400, true},
        {"length and chunked",
         get("/api/status", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n",
         400, true},
        {"body on GET", get("/api/status", "Content-Length: 5\r\n") + "hello", 400, true},
        {"chunked body on HEAD",
         "HEAD / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400, true},
        {"header line without colon", get("/api/status", "this is not a header\r\n"), 400, true},
        {"99 extra headers", get("/api/status", manyHeaders), 431, true},
        {"head of 8 KB and one byte", get("/api/status", "X-Pad: " + pad + "x\r\n"), 431, true},
        {"8 KB header", get("/api/status", filler), 431, true},
        {"10 KB target", get("/" + QByteArray(10 * 1024, 'x')), 431, true},
        {"POST with a body", "POST /api/status HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc",
         405, true},
    };
    for (const auto& c : cases) {
        const rawhttp::Reply r = rawhttp::exchange(web.port, c.raw, nullptr, c.closed ? 5000 : 0);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.closed) {
            EXPECT_TRUE(r.closed) << c.what;
        }
        if (r.status == 200) {
            EXPECT_EQ(r.headers.value("cache-control"), QByteArray("no-store")) << c.what;
            EXPECT_TRUE(r.headers.value("content-security-policy").startsWith("default-src 'none'"))
                << c.what;
        }
    }

    // Keep-alive: two requests in one write get two answers on the one connection; a request
    // after "Connection: close" gets none.
    const int fd = rawhttp::connectTo(web.port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(rawhttp::sendAll(fd, get("/api/status") + get("/")));
    QByteArray pending;
    rawhttp::Reply first = rawhttp::readReply(fd, &pending);
    rawhttp::Reply second = rawhttp::readReply(fd, &pending);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.headers.value("content-type"), QByteArray("application/json"));
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.headers.value("content-type"), QByteArray("text/html; charset=utf-8"));
    ASSERT_TRUE(rawhttp::sendAll(fd, get("/", "Connection: close\r\n") + get("/api/status")));
    first = rawhttp::readReply(fd, &pending);
    EXPECT_EQ(first.status, 200);
    EXPECT_TRUE(rawhttp::closedWithin(fd, 5000));
    EXPECT_FALSE(pending.contains("HTTP/1.1")) << pending.left(200).constData();
    ::close(fd);
}

TEST_F(WebHostileTest, MemoryStaysBoundedUnderHugeHeadersAndUnreadPipelines) {
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir(), {"--listen", "127.0.0.1:0", "--idle-timeout", "2"}))
        << web.errors.toStdString();
    const qint64 pid = web.process.processId();
    ASSERT_EQ(rawhttp::exchange(web.port, get("/api/status")).status, 200);
    const long startKb = rawhttp::residentKb(pid);
    ASSERT_GT(startKb, 0);

    std::atomic<bool> done{false};
    std::atomic<long> peakKb{startKb};
    std::thread watcher([&] {
        while (!done) {
            peakKb = std::max(peakKb.load(), rawhttp::residentKb(pid));
            QThread::msleep(20);
        }
    });
    // Three clients each start a header line of 100 MB.
    std::vector<int> bigStatus(3, 0);
    std::vector<char> bigClosed(3, 0);
    std::vector<qint64> bigSent(3, 0);
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i)
        clients.emplace_back([&, i] {
            const int fd = rawhttp::connectTo(web.port);
            if (fd < 0) return;
            rawhttp::sendAll(fd, "GET / HTTP/1.1\r\nHost: x\r\nX-Big: ");
            const QByteArray chunk(1024 * 1024, 'a');
            for (int mb = 0; mb < 100; ++mb) {
                if (!rawhttp::sendAll(fd, chunk, 2000)) break;
                bigSent[i] += chunk.size();
            }
            QByteArray pending;
            const rawhttp::Reply r = rawhttp::readReply(fd, &pending, 5000);
            bigStatus[i] = r.status;
            bigClosed[i] = r.closed;
            ::close(fd);
        });
    // One client writes 150,000 requests in a row and reads none of the answers.
    qint64 pipelined = 0;
    clients.emplace_back([&] {
        const int fd = rawhttp::connectTo(web.port);
        if (fd < 0) return;
        const QByteArray one = get("/api/status");
        QByteArray batch;
        for (int i = 0; i < 1000; ++i) batch += one;
        for (int i = 0; i < 150; ++i) {
            if (!rawhttp::sendAll(fd, batch, 2000)) break;  // the server stopped reading
            pipelined += 1000;
        }
        ::close(fd);
    });
    for (auto& t : clients) t.join();
    done = true;
    watcher.join();

    // Nothing close to what was sent was kept: the engine stops reading at its buffer's end.
    std::printf("tarvik-web resident: %ld KB at the start, %ld KB at most\n", startKb,
                peakKb.load());
    EXPECT_LT(peakKb.load(), 64 * 1024) << "started at " << startKb << " KB";
    for (int i = 0; i < 3; ++i) {
        // 431, unless the reset of the connection it closed overtook the answer.
        EXPECT_TRUE(bigStatus[i] == 431 || (bigStatus[i] == 0 && bigClosed[i])) << bigStatus[i];
        EXPECT_LT(bigSent[i], 100LL * 1024 * 1024) << i;
    }
    // How many of the 150,000 the system's socket buffers took is the kernel's business; none
    // of them were kept by the server (its memory above).
    std::printf("pipelined requests the sockets took: %lld\n", pipelined);
    // And it still serves.
    EXPECT_EQ(rawhttp::exchange(web.port, get("/api/status")).status, 200);
}

TEST_F(WebHostileTest, PartialRequestsAreClosedAfterTheHeaderTimeout) {
    WebProgram web;
    ASSERT_TRUE(web.start(
        db.dir(), {"--listen", "127.0.0.1:0", "--header-timeout", "1", "--idle-timeout", "30"}))
        << web.errors.toStdString();
    // A head that never ends, trickled a byte at a time (each byte would keep an idle time-out
    // from ever running out), and a connection that says nothing at all.
    const int trickle = rawhttp::connectTo(web.port);
    const int silent = rawhttp::connectTo(web.port);
    ASSERT_GE(trickle, 0);
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(rawhttp::sendAll(trickle, "GET / HTTP/1.1\r\nHost: x\r\n"));
    bool closed = false;
    QElapsedTimer t;
    t.start();
    while (!closed && t.elapsed() < 15000)
        closed =
            !rawhttp::sendAll(trickle, QByteArray("X"), 500) || rawhttp::closedWithin(trickle, 300);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(rawhttp::closedWithin(silent, 15000));
    ::close(trickle);
    ::close(silent);
    // A whole request is still answered.
    EXPECT_EQ(rawhttp::exchange(web.port, get("/api/status")).status, 200);
}

TEST_F(WebHostileTest, OneAddressHoldsAtMost32Connections) {
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    std::vector<int> held;
    for (int i = 0; i < 32; ++i) {
        held.push_back(rawhttp::connectTo(web.port, "127.0.0.6"));
        ASSERT_GE(held.back(), 0) << i;
    }
    // The one after those is closed unanswered; another address is served as before, and so is
    // the full address once one of its connections ends.
    const rawhttp::Reply over = rawhttp::exchange(web.port, get("/api/status"), "127.0.0.6", 5000);
    EXPECT_EQ(over.status, 0);
    EXPECT_TRUE(over.closed);
    EXPECT_EQ(rawhttp::exchange(web.port, get("/api/status"), "127.0.0.7").status, 200);
    ::close(held.back());
    held.pop_back();
    QThread::msleep(300);
    EXPECT_EQ(rawhttp::exchange(web.port, get("/api/status"), "127.0.0.6").status, 200);
    for (int fd : held) ::close(fd);
}

TEST_F(WebHostileTest, GuessingGets429AtOnceWithoutHoldingBackOthers) {
    // A real derivation count, so that a guess costs what it costs in use.
    webfixture::writeIni(db.dir(), "[Web]\nUser=merkez\nPasswordHash=" +
                                       WebAccess::hashPassword("Doğru parola 1") + "\n");
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    auto request = [&](const QByteArray& credentials) {
        return get("/api/status", "Authorization: " + basicAuth(credentials) + "\r\n");
    };
    const QByteArray right = request("merkez:Doğru parola 1");

    // Logged in from 127.0.0.2 before the guessing starts there; the scheme in lower case.
    const QByteArray lower =
        get("/api/status",
            "Authorization: basic " + QByteArray("merkez:Doğru parola 1").toBase64() + "\r\n");
    EXPECT_EQ(rawhttp::exchange(web.port, lower, "127.0.0.2").status, 200);

    // Five wrong passwords from 127.0.0.3 are checked and refused; then that address gets 429
    // at once, the right password included, while other addresses are served as before.
    for (int i = 0; i < AccessGate::kMaxFailures; ++i) {
        const rawhttp::Reply r = rawhttp::exchange(
            web.port, request("merkez:yanlis" + QByteArray::number(i)), "127.0.0.3");
        EXPECT_EQ(r.status, 401) << i;
    }
    const rawhttp::Reply blocked =
        rawhttp::exchange(web.port, request("merkez:yanlis9"), "127.0.0.3");
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.headers.value("retry-after"), QByteArray("60"));
    EXPECT_EQ(rawhttp::exchange(web.port, right, "127.0.0.3").status, 429);
    EXPECT_EQ(rawhttp::exchange(web.port, right, "127.0.0.4").status, 200);
    EXPECT_EQ(rawhttp::exchange(web.port, lower, "127.0.0.2").status, 200);
    // A request without credentials is refused as before, never counted.
    EXPECT_EQ(rawhttp::exchange(web.port, get("/api/status"), "127.0.0.5").status, 401);

    // Four addresses guessing at once until each is answered 429: an authenticated client
    // elsewhere is served every time meanwhile (how fast is for bench_web to say).
    std::atomic<bool> stop{false};
    std::atomic<int> blockedGuessers{0};
    std::vector<std::thread> guessers;
    for (int g = 0; g < 4; ++g)
        guessers.emplace_back([&, g] {
            const QByteArray from = "127.0.1." + QByteArray::number(g + 1);
            bool blocked = false;
            while (!stop) {
                const int status =
                    rawhttp::exchange(web.port, request("merkez:tahmin"), from.constData()).status;
                if (status == 429 && !blocked) {
                    blocked = true;
                    ++blockedGuessers;
                }
            }
        });
    int asked = 0;
    int served = 0;
    QElapsedTimer t;
    t.start();
    while ((blockedGuessers < 4 || asked < 50) && t.elapsed() < 30000) {
        ++asked;
        if (rawhttp::exchange(web.port, right, "127.0.0.1").status == 200) ++served;
    }
    stop = true;
    for (auto& th : guessers) th.join();
    EXPECT_EQ(blockedGuessers.load(), 4);
    EXPECT_EQ(served, asked);
}

}  // namespace
