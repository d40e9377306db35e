/*
 * Runs the shared TCP side of the simulated scales. start opens a QTcpServer inside the worker
 * thread, and each accepted socket gets a Conn with its own index and pending buffer. On each
 * readyRead the bytes are recorded, appended to pending and passed to the derived class's handle;
 * what handle returns is written back, and the connection closes if handle sets drop. Counters,
 * recordings, the fault and the observer sit under mutex_ for callers in other threads, while
 * live_ and the server are used only from worker lambdas. clearRecording hides earlier connections
 * by moving connBase_ instead of erasing them.
 */
#include "tools/scalesim/SimTcpScale.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace scalesim {

SimTcpScale::SimTcpScale() = default;

SimTcpScale::~SimTcpScale() {
    // Derived classes stop first; this is the last guard.
    stop();
}

bool SimTcpScale::start(const QString& address, quint16 port) {
    // Stopping first makes a repeated start drop the old server and thread.
    stop();
    address_ = address;
    port_ = port;
    const bool ok = thread_.start([this] { return listenInThread(); });
    if (!ok) stop();
    return ok;
}

bool SimTcpScale::listenInThread() {
    // The server is created once and survives Refuse, so a later call only has to listen again.
    if (!server_) {
        server_ = new QTcpServer(thread_.worker());
        QObject::connect(server_, &QTcpServer::newConnection, thread_.worker(),
                         [this] { acceptPending(); });
    }
    if (server_->isListening()) return true;
    if (!server_->listen(QHostAddress(address_), port_)) return false;
    // With port 0 the system picks a port; keeping it means listening again after Refuse uses the
    // same port.
    port_ = server_->serverPort();
    return true;
}

void SimTcpScale::dropClosed() {
    // A client that closed its connection before it opened the next one: its end of file (or
    // reset) is in the socket already, even where Qt has not handled it yet.
    for (auto it = live_.begin(); it != live_.end();) {
        char byte = 0;
        const qintptr fd = (*it)->socketDescriptor();
        // Peeks one byte without blocking. A result of 0 means end of file, and an error other
        // than would-block means reset; both count as closed.
        const ssize_t n = fd < 0 ? 0 : ::recv(int(fd), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            QMutexLocker lock(&mutex_);
            --open_;
            // Erasing here makes the later disconnected handler's removeOne fail, so open_ is not
            // lowered twice.
            it = live_.erase(it);
        } else {
            ++it;
        }
    }
}

void SimTcpScale::acceptPending() {
    while (QTcpSocket* sock = server_->nextPendingConnection()) {
        // Closed clients are dropped before counting, so a client that closed its last connection
        // before opening this one does not raise maxOpen_.
        dropClosed();
        live_ << sock;
        sock->setParent(thread_.worker());
        sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Shared ownership keeps the Conn alive for as long as the readyRead lambda that holds it.
        auto conn = std::make_shared<Conn>();
        {
            QMutexLocker lock(&mutex_);
            // The index is the slot in connections_. It counts every connection since start and is
            // never reused.
            conn->index = connections_.size();
            connections_ << QByteArray();
            maxOpen_ = std::max(maxOpen_, ++open_);
        }
        // With sock as the context, the handler goes away when the socket is deleted.
        QObject::connect(sock, &QTcpSocket::readyRead, sock, [this, sock, conn] {
            const QByteArray bytes = sock->readAll();
            {
                QMutexLocker lock(&mutex_);
                received_ += bytes;
                connections_[conn->index] += bytes;
            }
            conn->pending += bytes;
            bool drop = false;
            // handle takes whole units from pending and leaves a partial one for the next call.
            const QByteArray reply = handle(*conn, &drop);
            if (!reply.isEmpty()) {
                sock->write(reply);
                sock->flush();
            }
            if (drop) {
                // The reply is flushed before the close, so the client still receives it.
                sock->flush();
                sock->disconnectFromHost();
            }
        });
        QObject::connect(sock, &QTcpSocket::disconnected, sock, [this, sock] {
            if (live_.removeOne(sock)) {
                QMutexLocker lock(&mutex_);
                --open_;
            }
            // Deferred deletion, because this runs inside the socket's own signal.
            sock->deleteLater();
        });
    }
}

void SimTcpScale::stop() {
    thread_.stop([this] { server_ = nullptr; });  // deletes the server and the sockets with it
}

void SimTcpScale::setFault(Fault fault, int param) {
    {
        QMutexLocker lock(&mutex_);
        fault_ = fault;
        faultParam_ = param;
    }
    thread_.run([this, fault] {
        // Refuse only stops listening; connections already accepted stay open.
        if (fault == Fault::Refuse) {
            if (server_) server_->close();
        } else {
            listenInThread();
        }
    });
}

Fault SimTcpScale::fault() const {
    QMutexLocker lock(&mutex_);
    return fault_;
}

int SimTcpScale::faultParam() const {
    QMutexLocker lock(&mutex_);
    return faultParam_;
}

void SimTcpScale::recordFrame(int connection, quint8 type, const QByteArray& bytes) {
    std::function<void(const ReceivedFrame&)> observer;
    {
        QMutexLocker lock(&mutex_);
        frames_ << ReceivedFrame{connection, type, bytes};
        // The observer is copied under the lock and called after it is released, so it may call
        // the locked getters.
        observer = observer_;
    }
    if (observer) observer(ReceivedFrame{connection, type, bytes});
}

void SimTcpScale::setObserver(std::function<void(const ReceivedFrame&)> observer) {
    QMutexLocker lock(&mutex_);
    observer_ = std::move(observer);
}

QByteArray SimTcpScale::received() const {
    QMutexLocker lock(&mutex_);
    return received_;
}

QList<QByteArray> SimTcpScale::connections() const {
    QMutexLocker lock(&mutex_);
    return connections_.mid(connBase_);
}

QList<ReceivedFrame> SimTcpScale::frames() const {
    QMutexLocker lock(&mutex_);
    return frames_;
}

int SimTcpScale::connectionCount() const {
    QMutexLocker lock(&mutex_);
    return connections_.size() - connBase_;
}

int SimTcpScale::maxSimultaneous() const {
    QMutexLocker lock(&mutex_);
    return maxOpen_;
}

void SimTcpScale::clearRecording() {
    QMutexLocker lock(&mutex_);
    received_.clear();
    frames_.clear();
    // Connection numbers keep counting so that late bytes still find their slot.
    connBase_ = connections_.size();
}

}  // namespace scalesim
