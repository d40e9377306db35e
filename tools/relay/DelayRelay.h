#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A TCP relay on loopback that holds every chunk it forwards for a fixed time, so that a
// program reaching a server through it meets the round-trip time of a far line. It counts the
// exchanges: a round trip is a burst from the client that follows an answer of the server (or
// opens the connection), summed over every connection. Bytes are counted each way.
class DelayRelay {
public:
    struct Counts {
        long long roundTrips = 0;
        long long bytesUp = 0;    // client to server
        long long bytesDown = 0;  // server to client
        long long connections = 0;
    };

    // Forwards to 127.0.0.1:targetPort; each chunk waits delayUpMs on its way to the server and
    // delayDownMs on its way back. listenPort 0 takes a free port.
    DelayRelay(uint16_t targetPort, int delayUpMs, int delayDownMs, uint16_t listenPort = 0);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    bool start(std::string* error);
    void stop();  // closes every connection and joins every thread
    uint16_t port() const { return port_; }

    Counts counts() const;
    void resetCounts();
    // Each round trip as a line "TIME CONNECTION" (the wall clock in milliseconds since 1970, to
    // set beside a program's own log); null: none.
    void setTrace(std::FILE* out) { trace_ = out; }

private:
    struct Connection;
    void acceptLoop();

    uint16_t target_;
    int delayUp_, delayDown_;
    uint16_t port_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::list<std::unique_ptr<Connection>> connections_;
    std::FILE* trace_ = nullptr;
    std::atomic<long long> roundTrips_{0}, bytesUp_{0}, bytesDown_{0}, accepted_{0};
};
