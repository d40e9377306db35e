/*
 * An HTTP server on libmicrohttpd that checks every request head itself, asks AccessGate for the
 * password verdict, and hands allowed requests to WebRoutes. The engine runs its own polling
 * thread and calls the ServerCallbacks statics. onConnection creates and frees a Connection per
 * socket, onRequestLine creates the Request, onRequest runs checkHead() on its first call and
 * answer() after that, and onCompleted frees the Request and starts the idle deadline. A watchdog
 * thread walks connections_ under mutex_ every 200 ms and shuts the socket of any connection still
 * reading its head past its deadline. A password that needs a derivation suspends the connection
 * until the gate's thread resumes it.
 */
#include "web/StatusServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSet>
#include <cerrno>
#include <cstring>

// What a connection is doing, for the header time-out (the engine's own time-out only notices
// a connection where nothing moves at all).
struct StatusServer::Connection {
    // The value is -1 when the engine gives no socket; the watchdog skips such connections.
    int fd = -1;
    QByteArray address;  // the client's address as text: failures are counted by it
    // True while waiting for a first line or for the rest of a head; the deadline applies only
    // then.
    bool readingHead = true;
    Clock::time_point deadline;
    // Set once shutdown() has been called, so the watchdog calls it only once per connection.
    bool shut = false;
};

// One request, from its first line on.
struct StatusServer::Request {
    // New: nothing seen but the first line; Head: the head passed its checks and the answer
    // follows on the engine's next call (an answer queued on the first call makes the engine
    // close the connection); Checking: the password is being checked.
    enum class State { New, Head, Checking, Answered };
    QByteArray target;  // as it came, escapes and query included
    State state = State::New;
    // Asks for the connection to close after the answer. It is set for "Connection: close" and for
    // any version other than HTTP/1.1.
    bool close = false;
    bool allowed = false;  // the password check's verdict, set on the gate's thread
    QByteArray method;
    QByteArray version;
    // The single Authorization value, kept from the head check for the gate.
    QByteArray authorization;
};

// Static entry points handed to the engine. Every `cls` is the StatusServer that start() passes.
struct ServerCallbacks {
    // Returns the Connection that onConnection stored as the socket context, or null when the
    // engine returns no info.
    static StatusServer::Connection* connectionOf(MHD_Connection* c) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<StatusServer::Connection*>(info->socket_context) : nullptr;
    }

    // Runs on the engine's thread, with mutex_ guarding connections_ against the watchdog. A
    // started connection gets its socket, its client address as text and a head deadline. Any
    // other notification is treated as the close: the Connection is removed and freed.
    static void onConnection(void* cls, MHD_Connection* c, void** socketContext,
                             MHD_ConnectionNotificationCode how) {
        auto* self = static_cast<StatusServer*>(cls);
        std::lock_guard<std::mutex> lock(self->mutex_);
        if (how == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* conn = new StatusServer::Connection;
            if (const MHD_ConnectionInfo* fd =
                    MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
                conn->fd = fd->connect_fd;
            if (const MHD_ConnectionInfo* a =
                    MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
                // INET6_ADDRSTRLEN fits the text of either family. The zero fill leaves an empty
                // string for other families.
                char text[INET6_ADDRSTRLEN] = {};
                const sockaddr* sa = a->client_addr;
                if (sa->sa_family == AF_INET)
                    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text,
                              sizeof text);
                else if (sa->sa_family == AF_INET6)
                    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text,
                              sizeof text);
                conn->address = text;
            }
            conn->deadline = StatusServer::Clock::now() +
                             std::chrono::seconds(self->limits_.headerTimeoutSeconds);
            *socketContext = conn;
            self->connections_.insert(conn);
        } else {
            auto* conn = static_cast<StatusServer::Connection*>(*socketContext);
            self->connections_.erase(conn);
            delete conn;
            *socketContext = nullptr;
        }
    }

    // Called when a first line arrives. std::min only moves the deadline earlier, so starting a
    // new request never extends the time a connection already has. The Request returned becomes
    // the context that onRequest receives.
    static void* onRequestLine(void* cls, const char* uri, MHD_Connection* c) {
        auto* self = static_cast<StatusServer*>(cls);
        if (StatusServer::Connection* conn = connectionOf(c)) {
            std::lock_guard<std::mutex> lock(self->mutex_);
            conn->readingHead = true;
            conn->deadline = std::min(conn->deadline,
                                      StatusServer::Clock::now() +
                                          std::chrono::seconds(self->limits_.headerTimeoutSeconds));
        }
        auto* r = new StatusServer::Request;
        r->target = uri;
        return r;
    }

    // Frees the Request on every termination, answered or not.
    static void onCompleted(void* cls, MHD_Connection* c, void** context,
                            MHD_RequestTerminationCode) {
        auto* self = static_cast<StatusServer*>(cls);
        delete static_cast<StatusServer::Request*>(*context);
        *context = nullptr;
        if (StatusServer::Connection* conn = connectionOf(c)) {
            // Waiting for the next request: the idle time-out until its first line comes.
            std::lock_guard<std::mutex> lock(self->mutex_);
            conn->readingHead = true;
            conn->deadline =
                StatusServer::Clock::now() + std::chrono::seconds(self->limits_.idleTimeoutSeconds);
        }
    }

    // The engine calls this more than once for one request: first after the head, then again for
    // the answer or any body data.
    static MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method,
                                const char* version, const char*, size_t* uploadSize,
                                void** context) {
        auto* self = static_cast<StatusServer*>(cls);
        auto* r = static_cast<StatusServer::Request*>(*context);
        // Builds the Request here when the line callback supplied none, so the steps below can
        // rely on it.
        if (!r) {
            r = new StatusServer::Request;
            r->target = url;
            *context = r;
        }
        if (r->state == StatusServer::Request::State::Answered || *uploadSize != 0) {
            *uploadSize = 0;  // a body that came anyway is dropped; the connection then closes
            return MHD_YES;
        }
        // On the first call, method and version are recorded, the head deadline stops applying,
        // and the head is checked. MHD_NO makes the engine drop the connection.
        if (r->state == StatusServer::Request::State::New) {
            r->method = method;
            r->version = version ? version : "";
            if (StatusServer::Connection* conn = connectionOf(c)) {
                std::lock_guard<std::mutex> lock(self->mutex_);
                conn->readingHead = false;
            }
            return self->checkHead(c, r) ? MHD_YES : MHD_NO;
        }
        return self->answer(c, r) ? MHD_YES : MHD_NO;
    }
};

namespace {

// The headers of a request, as far as the checks need them.
struct Head {
    int count = 0;
    qint64 bytes = 0;
    int hosts = 0;
    // Holds the distinct Content-Length values over every such header and comma-separated part:
    // "5, 5" counts as one value, "5, 6" as two.
    QSet<QByteArray> lengths;
    int lengthHeaders = 0;
    bool transferEncoding = false;
    bool closeAsked = false;
    QByteArray authorization;
    int authorizations = 0;
    bool badName = false;  // empty, or with white space before its colon
};

// The engine calls this once per header. It always returns MHD_YES, so every header is counted.
MHD_Result collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* h = static_cast<Head*>(cls);
    const QByteArray name(key);
    const QByteArray v(value ? value : "");
    ++h->count;
    h->bytes += name.size() + v.size() + 4;  // "Name: value\r\n"
    if (name.isEmpty() || name.contains(' ') || name.contains('\t')) h->badName = true;
    if (name.compare("Host", Qt::CaseInsensitive) == 0) {
        ++h->hosts;
    } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        ++h->lengthHeaders;
        for (const QByteArray& part : v.split(',')) h->lengths.insert(part.trimmed());
    } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
        h->transferEncoding = true;
    } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
        for (const QByteArray& part : v.split(','))
            if (part.trimmed().compare("close", Qt::CaseInsensitive) == 0) h->closeAsked = true;
    } else if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
        ++h->authorizations;
        // Keeps the last value; more than one Authorization header is refused in checkHead().
        h->authorization = v;
    }
    return MHD_YES;
}

// The engine's free callback for a response body: it deletes the QByteArray that send() allocated.
void freeBody(void* body) {
    delete static_cast<QByteArray*>(body);
}

}  // namespace

StatusServer::StatusServer(WebRoutes* routes, AccessGate* gate, ServerLimits limits)
    : routes_(routes), gate_(gate), limits_(limits) {}

// The engine is stopped first, so its callbacks have ended before the watchdog is told to stop and
// is joined.
StatusServer::~StatusServer() {
    if (daemon_) MHD_stop_daemon(daemon_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
}

// Binds and listens before the engine starts, so a failure comes back with the system's message.
// With port 0, the port the system chose is written back into *address.
int StatusServer::listenOn(ListenAddress* address, QString* error) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
    if (address->host.protocol() == QAbstractSocket::IPv6Protocol) {
        family = AF_INET6;
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(address->port);
        const Q_IPV6ADDR ip = address->host.toIPv6Address();
        std::memcpy(&a->sin6_addr, &ip, sizeof ip);
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_port = htons(address->port);
        a->sin_addr.s_addr = htonl(address->host.toIPv4Address());
        length = sizeof *a;
    }
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // With IPV6_V6ONLY, an IPv6 address takes IPv6 clients only, not mapped IPv4 ones.
    if (family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 128) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0)
        address->port =
            ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return fd;
}

// Reads the socket's family to set MHD_USE_IPv6 to match. MHD_ALLOW_SUSPEND_RESUME is needed by
// answer(), which suspends a connection while its password is derived. The watchdog starts only
// once the engine runs.
bool StatusServer::start(int listenFd, QString* error) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&local), &length);
    unsigned int flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (local.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &ServerCallbacks::onRequest, this,  //
        MHD_OPTION_LISTEN_SOCKET, listenFd,                             //
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(limits_.maxConnections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        static_cast<unsigned int>(limits_.maxConnectionsPerAddress),  //
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(limits_.idleTimeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.connectionMemory,  //
        // The engine's own strict checks are left off: its answer to a missing Host writes
        // its head twice. The same checks, and more, are made in checkHead().
        MHD_OPTION_STRICT_FOR_CLIENT, 0,  //
        MHD_OPTION_URI_LOG_CALLBACK, &ServerCallbacks::onRequestLine, this,
        MHD_OPTION_NOTIFY_COMPLETED, &ServerCallbacks::onCompleted, this,
        MHD_OPTION_NOTIFY_CONNECTION, &ServerCallbacks::onConnection, this,  //
        MHD_OPTION_END);
    if (!daemon_) {
        if (error) *error = QStringLiteral("HTTP sunucusu başlatılamadı.");
        return false;
    }
    watchdog_ = std::thread([this] { watch(); });
    return true;
}

// Wakes every 200 ms, or at once when the destructor notifies; the wait releases mutex_ so
// callbacks can run. With headerTimeoutSeconds 10, a connection whose head is still incomplete 10
// s after it started is shut on the next tick, up to 200 ms later.
void StatusServer::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(200));
        const Clock::time_point now = Clock::now();
        for (Connection* c : connections_) {
            if (!c->readingHead || c->shut || now < c->deadline || c->fd < 0) continue;
            // The engine sees the end of the stream and closes the connection itself.
            ::shutdown(c->fd, SHUT_RDWR);
            c->shut = true;
        }
    }
}

// The state is set to Answered first, so every early send() ends the request. Only a head that
// passes every check moves to Head, and the engine's next call then reaches answer().
bool StatusServer::checkHead(MHD_Connection* c, Request* r) {
    Head h;
    MHD_get_connection_values(c, MHD_HEADER_KIND, &collect, &h);
    const QByteArray& version = r->version;
    // Adds the request line: method, target and version with two spaces and CRLF, which makes 4,
    // plus 2 for the blank line that ends the head.
    h.bytes += r->method.size() + r->target.size() + version.size() + 4 + 2;
    r->state = Request::State::Answered;

    // An oversized head is answered and the connection closes.
    if (h.bytes > limits_.maxHeadBytes || h.count > limits_.maxHeaders)
        return send(c, WebRoutes::headTooLarge(), r->method, true);
    const bool http11 = version == "HTTP/1.1";
    const bool body = h.transferEncoding || h.lengthHeaders > 0;
    // The head is bad with a bad header name, two Host headers, no Host on HTTP/1.1, or two
    // Authorization headers; then with conflicting lengths, or a length together with
    // Transfer-Encoding.
    bool bad = h.badName || h.hosts > 1 || (http11 && h.hosts == 0) || h.authorizations > 1;
    bad = bad || h.lengths.size() > 1 || (h.lengthHeaders > 0 && h.transferEncoding);
    // A body on a request that has none, or a length that is not a plain number.
    if (h.lengths.size() == 1) {
        bool number = false;
        const qlonglong n = h.lengths.begin()->toLongLong(&number);
        // "Content-Length: abc" or "-1" is bad, and "Content-Length: 3" on GET is bad, while "0"
        // passes.
        bad = bad || !number || n < 0 || ((r->method == "GET" || r->method == "HEAD") && n > 0);
    }
    if (h.transferEncoding && (r->method == "GET" || r->method == "HEAD")) bad = true;
    if (bad) return send(c, WebRoutes::badRequest(), r->method, true);
    // A body is never read (no route takes one): the answer comes at once and the connection
    // closes, since what follows the body cannot be told from a request.
    const bool emptyBody = h.lengths.size() == 1 && *h.lengths.begin() == "0";
    if (body && !emptyBody)
        return send(c, routes_->handleAuthorized(r->method, r->target), r->method, true);
    r->close = h.closeAsked || !http11;
    r->authorization = h.authorization;
    r->state = Request::State::Head;
    return true;
}

// Entered twice for a checked password: first with state Head, and again after the gate's callback
// resumes the connection, with state Checking and r->allowed holding the verdict.
bool StatusServer::answer(MHD_Connection* c, Request* r) {
    if (r->state == Request::State::Checking) {
        r->state = Request::State::Answered;
        return send(c,
                    r->allowed ? routes_->handleAuthorized(r->method, r->target)
                               : WebRoutes::unauthorized(),
                    r->method, r->close);
    }
    // Set before the gate is asked, so any verdict answered at once ends the request.
    r->state = Request::State::Answered;
    // refresh() comes first, so a changed password file applies to this very request.
    gate_->refresh();
    AccessGate::Job job;
    const Connection* conn = ServerCallbacks::connectionOf(c);
    // A connection without a known address is passed to the gate as an empty one.
    switch (gate_->check(r->authorization, conn ? conn->address : QByteArray(), &job)) {
        case AccessGate::Verdict::Allowed:
            return send(c, routes_->handleAuthorized(r->method, r->target), r->method, r->close);
        case AccessGate::Verdict::Refused:
            return send(c, WebRoutes::unauthorized(), r->method, r->close);
        case AccessGate::Verdict::TooMany:
            return send(c, WebRoutes::tooManyAttempts(), r->method, r->close);
        case AccessGate::Verdict::Pending:
            break;
    }
    // The derivation runs on the gate's thread; this connection waits without holding others.
    r->state = Request::State::Checking;
    // The connection is suspended before submit(), so the resume from the gate's thread cannot
    // come before the suspend.
    MHD_suspend_connection(c);
    // The callback stores the verdict and resumes the connection. The engine then calls onRequest
    // again, which reaches the Checking branch of answer().
    gate_->submit(std::move(job), [c, r](bool allowed) {
        r->allowed = allowed;
        MHD_resume_connection(c);
    });
    return true;
}

// The body is copied into a heap QByteArray that freeBody deletes once the engine is done with it.
// The fixed headers forbid caching, type sniffing and framing, and allow only inline styles and no
// scripts.
bool StatusServer::send(MHD_Connection* c, const WebResponse& response, const QByteArray& method,
                        bool close) {
    Q_UNUSED(method);  // the engine leaves the body out of an answer to HEAD
    auto* body = new QByteArray(response.body);
    MHD_Response* m = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(body->size()), const_cast<char*>(body->constData()), &freeBody, body);
    // Without a response the copy is freed here, and MHD_NO follows so the engine drops the
    // connection.
    if (!m) {
        delete body;
        return false;
    }
    MHD_add_response_header(m, "Content-Type", response.contentType.constData());
    MHD_add_response_header(m, "Cache-Control", "no-store");
    MHD_add_response_header(m, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(
        m, "Content-Security-Policy",
        "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
    for (const auto& h : response.headers)
        MHD_add_response_header(m, h.first.constData(), h.second.constData());
    // Forced for every early refusal and body request, and on a normal request when the client
    // asked for it or spoke HTTP/1.0.
    if (close) MHD_add_response_header(m, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(c, unsigned(response.status), m);
    // This drops only this code's reference; the queued response stays with the engine until it
    // has been sent.
    MHD_destroy_response(m);
    return queued == MHD_YES;
}
