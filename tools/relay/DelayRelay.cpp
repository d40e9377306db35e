/*
 * Runs a loopback TCP relay. It accepts clients on a listen port, opens a fresh connection to the
 * target port for each one, and forwards bytes both ways after a fixed per-direction delay,
 * counting exchanges and bytes. start binds the listen socket; port 0 lets the kernel choose, and
 * the chosen port is read back. An acceptor thread then builds a Connection per client, each
 * running a reader and a writer thread per direction that share a queue of timestamped chunks.
 * stop wakes the acceptor through a pipe, joins it, and destroys every connection, whose
 * destructor shuts the sockets and joins its threads.
 */
#include "tools/relay/DelayRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Safe to call repeatedly, since the descriptor is reset to -1.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Disables Nagle's algorithm so each delayed chunk is sent when due rather than held back to be
// coalesced.
void noDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL turns a closed peer into an error
// return instead of SIGPIPE; an error or a zero-byte send yields false.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

// One client connection: a reader and a writer each way. A chunk read at t is written at
// t + delay, in order; the end of one side is passed on as a half close.
struct DelayRelay::Connection {
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;  // empty: the sender closed its side
    };
    struct Way {
        int from = -1, to = -1;
        std::chrono::milliseconds delay;
        bool up = true;
        std::mutex m;
        std::condition_variable cv;
        std::deque<Chunk> queue;
        // Set only by the destructor. Both readers and writers treat it as the order to stop at
        // once.
        bool done = false;  // nothing more will be queued
        std::thread reader, writer;
    };

    Connection(DelayRelay& relay, int id, int client, int server, int upMs, int downMs)
        : relay(relay), id(id), client(client), server(server) {
        up.from = client;
        up.to = server;
        up.delay = std::chrono::milliseconds(upMs);
        up.up = true;
        down.from = server;
        down.to = client;
        down.delay = std::chrono::milliseconds(downMs);
        down.up = false;
        for (Way* w : {&up, &down}) {
            // Threads start last, after both Ways are filled in, because they run immediately on
            // this object.
            w->reader = std::thread([this, w] { read(*w); });
            w->writer = std::thread([this, w] { write(*w); });
        }
    }
    // Shutting both sockets first unblocks any reader in recv and any writer in send. Setting done
    // and clearing the queues wakes writers waiting for data or a due time, so every join below
    // returns.
    ~Connection() {
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
        for (Way* w : {&up, &down}) {
            {
                std::lock_guard<std::mutex> l(w->m);
                w->done = true;
                w->queue.clear();
            }
            w->cv.notify_all();
        }
        for (Way* w : {&up, &down}) {
            if (w->reader.joinable()) w->reader.join();
            if (w->writer.joinable()) w->writer.join();
        }
        closeFd(client);
        closeFd(server);
    }

    void read(Way& w) {
        std::vector<char> buf(65536);
        for (;;) {
            if (relay.stopping_) break;
            pollfd p{w.from, POLLIN, 0};
            // The 100 ms timeout makes the reader recheck stopping_ at least that often, even on
            // an idle socket.
            const int r = ::poll(&p, 1, 100);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) continue;
            const ssize_t n = ::recv(w.from, buf.data(), buf.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            // End of stream or an error ends this direction. Afterward an empty chunk is queued so
            // the far side sees a half close, after the same delay and after all earlier data.
            if (n <= 0) break;
            // Taken before locking, so the delay is measured from when the bytes arrived.
            const auto now = Clock::now();
            {
                // A client burst after the server spoke (or the first one) is one more exchange.
                std::lock_guard<std::mutex> l(turnMutex);
                if (w.up) {
                    // Counts a new exchange when the client speaks first or after the server last
                    // spoke. Client A, client B, server reply, client C counts 2.
                    if (lastDown || !anyUp) {
                        ++relay.roundTrips_;
                        if (relay.trace_)
                            std::fprintf(
                                relay.trace_, "%lld %d\n",
                                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count(),
                                id);
                    }
                    anyUp = true;
                    lastDown = false;
                    relay.bytesUp_ += n;
                } else {
                    lastDown = true;
                    relay.bytesDown_ += n;
                }
            }
            {
                std::lock_guard<std::mutex> l(w.m);
                if (w.done) break;
                // Each chunk's due time is its arrival plus this direction's delay. With a 50 ms
                // delay, bytes read at t=10 ms go out at t=60 ms.
                w.queue.push_back({now + w.delay, std::vector<char>(buf.data(), buf.data() + n)});
            }
            w.cv.notify_all();
        }
        {
            std::lock_guard<std::mutex> l(w.m);
            if (!w.done) w.queue.push_back({Clock::now() + w.delay, {}});
        }
        w.cv.notify_all();
        ++finished;
    }

    void write(Way& w) {
        // Increments finished on every return path of the writer.
        struct Done {
            std::atomic<int>& n;
            ~Done() { ++n; }
        } done{finished};
        for (;;) {
            Chunk c;
            {
                std::unique_lock<std::mutex> l(w.m);
                w.cv.wait(l, [&] { return w.done || !w.queue.empty(); });
                // The queue can only be empty here when done is set.
                if (w.queue.empty()) return;
                const auto due = w.queue.front().due;
                // Sleeps until the front chunk is due but returns early if done is set. Only this
                // thread pops, so the front can't change while waiting.
                if (w.cv.wait_until(l, due, [&] { return w.done; })) return;
                c = std::move(w.queue.front());
                w.queue.pop_front();
            }
            if (c.bytes.empty()) {
                ::shutdown(w.to, SHUT_WR);
                return;
            }
            if (!writeAll(w.to, c.bytes.data(), c.bytes.size())) {
                ::shutdown(w.from, SHUT_RDWR);
                return;
            }
        }
    }

    DelayRelay& relay;
    int id;
    int client, server;
    // Two readers and two writers, so a value of 4 means all threads have ended and the acceptor
    // may delete the connection.
    std::atomic<int> finished{0};  // threads that have ended; at 4 the connection is over
    std::mutex turnMutex;
    // Guarded by turnMutex and shared by both directions to tell whose turn spoke last.
    bool lastDown = false, anyUp = false;
    Way up, down;
};

DelayRelay::DelayRelay(uint16_t targetPort, int delayUpMs, int delayDownMs, uint16_t listenPort)
    : target_(targetPort), delayUp_(delayUpMs), delayDown_(delayDownMs), port_(listenPort) {}

DelayRelay::~DelayRelay() {
    stop();
}

bool DelayRelay::start(std::string* error) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port_);
    socklen_t len = sizeof a;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        if (error) *error = std::string("relay: ") + std::strerror(errno);
        closeFd(listenFd_);
        return false;
    }
    // Holds the real port even when 0 was requested.
    port_ = ntohs(a.sin_port);
    stopping_ = false;
    acceptor_ = std::thread([this] { acceptLoop(); });
    return true;
}

void DelayRelay::acceptLoop() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The pipe byte from stop, or stopping_, ends the loop before another connection is taken.
        if (stopping_ || (p[1].revents & POLLIN)) return;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in t{};
        t.sin_family = AF_INET;
        t.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        t.sin_port = htons(target_);
        // A client whose target connection can't be made is closed at once.
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&t), sizeof t) != 0) {
            ::close(client);
            if (server >= 0) ::close(server);
            continue;
        }
        noDelay(client);
        noDelay(server);
        ++accepted_;
        std::lock_guard<std::mutex> l(mutex_);
        // Fully finished connections are pruned on each accept, so the list holds at most the live
        // ones plus any that ended since the last accept.
        connections_.remove_if(
            [](const std::unique_ptr<Connection>& c) { return c->finished == 4; });
        // The id is the running accept count, so it starts at 1 and restarts after resetCounts.
        connections_.push_back(std::make_unique<Connection>(*this, int(accepted_), client, server,
                                                            delayUp_, delayDown_));
    }
}

void DelayRelay::stop() {
    // Returns early if the relay was never started or is already stopped.
    if (listenFd_ < 0) return;
    stopping_ = true;
    if (wakeFds_[1] >= 0) (void)!::write(wakeFds_[1], "x", 1);
    // Joining before clearing ensures no connection is added after the list is emptied.
    if (acceptor_.joinable()) acceptor_.join();
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Each Connection destructor shuts its sockets and joins its threads here.
        connections_.clear();
    }
    closeFd(listenFd_);
    closeFd(wakeFds_[0]);
    closeFd(wakeFds_[1]);
}

DelayRelay::Counts DelayRelay::counts() const {
    Counts c;
    c.roundTrips = roundTrips_;
    c.bytesUp = bytesUp_;
    c.bytesDown = bytesDown_;
    c.connections = accepted_;
    return c;
}

// Also resets accepted_, which serves as the source of connection ids.
void DelayRelay::resetCounts() {
    roundTrips_ = 0;
    bytesUp_ = 0;
    bytesDown_ = 0;
    accepted_ = 0;
}
