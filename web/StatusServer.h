#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>

#include "web/AccessGate.h"
#include "web/ListenAddress.h"
#include "web/WebRoutes.h"

struct MHD_Daemon;
struct MHD_Connection;

// What one client may cost the server. Anything past a limit is answered (400, 431, 429) or
// the connection is closed; nothing a client sends makes the server keep more than about
// connectionMemory per connection.
struct ServerLimits {
    int idleTimeoutSeconds = 30;    // a connection with nothing moving on it is closed
    int headerTimeoutSeconds = 10;  // from a request's first line to the end of its headers
    int maxConnections = 256;
    int maxConnectionsPerAddress = 32;
    std::size_t connectionMemory = 32 * 1024;  // the engine's buffer of one connection
    int maxHeadBytes = 8 * 1024;               // request line and headers together (431)
    int maxHeaders = 64;                       // header lines (431)
};

// The HTTP side of the status server, on libmicrohttpd: one serving thread answers every
// request through the routes (each reads the database in a short read-only transaction); the
// password's derivation runs on the access gate's thread while the connection waits, so no
// other client waits for it. The engine reads one request of a connection at a time and no
// more than its buffer holds: pipelined requests wait in the system's socket buffer.
// Framing as RFC 9112 asks: a body on GET or HEAD, two different Content-Length values, a
// Content-Length beside a Transfer-Encoding, more than one Host or none in HTTP/1.1, a header
// line without a colon are 400 and close the connection; HTTP/1.0 and "Connection: close" close
// it after the answer.
class StatusServer {
public:
    StatusServer(WebRoutes* routes, AccessGate* gate, ServerLimits limits = ServerLimits());
    ~StatusServer();
    StatusServer(const StatusServer&) = delete;
    StatusServer& operator=(const StatusServer&) = delete;

    // A listening socket on `address` (its port filled in when it was 0); -1 and why.
    static int listenOn(ListenAddress* address, QString* error);
    // Serves on `listenFd`, which it takes over; false and why.
    bool start(int listenFd, QString* error);

private:
    using Clock = std::chrono::steady_clock;
    struct Connection;
    struct Request;

    friend struct ServerCallbacks;

    bool checkHead(MHD_Connection* c, Request* r);
    bool answer(MHD_Connection* c, Request* r);
    bool send(MHD_Connection* c, const WebResponse& response, const QByteArray& method, bool close);
    void watch();

    WebRoutes* routes_;
    AccessGate* gate_;
    const ServerLimits limits_;
    MHD_Daemon* daemon_ = nullptr;

    // Connections still reading a request's head, for the header time-out.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::set<Connection*> connections_;
    bool stopping_ = false;
    std::thread watchdog_;
};
