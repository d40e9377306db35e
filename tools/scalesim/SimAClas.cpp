/*
 * Runs the simulated UDP scale. start binds a socket inside the worker thread. Each readyRead then
 * drains every queued datagram: it records the datagram under mutex_, counts those whose first
 * byte is 0B, passes the bytes to the observer, and then, unless the fault forbids it, sends the
 * one-byte answer after the set delay. The delay, fault, counters and recording are shared with
 * the caller's thread through mutex_. setFault and stop change socket_ only through lambdas handed
 * to thread_.
 */
#include "tools/scalesim/SimAClas.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

namespace scalesim {

SimAClas::SimAClas() = default;
SimAClas::~SimAClas() {
    stop();
}

bool SimAClas::start(const QString& address, quint16 port) {
    // Any earlier socket and thread go first, so a second start binds afresh.
    stop();
    address_ = address;
    port_ = port;
    // Binding in the worker gives the socket to that thread, so its readyRead runs there; the
    // lambda's result becomes ok.
    const bool ok = thread_.start([this] { return bindInThread(); });
    if (!ok) stop();
    return ok;
}

bool SimAClas::bindInThread() {
    // Already bound: a later setFault other than Refuse calls this again and keeps the existing
    // socket.
    if (socket_) return true;
    socket_ = new QUdpSocket(thread_.worker());
    if (!socket_->bind(QHostAddress(address_), port_)) {
        delete socket_;
        socket_ = nullptr;
        return false;
    }
    // With port 0 the system picks a free port; reading it back lets port() and any later rebind
    // use the real one.
    port_ = socket_->localPort();
    QObject::connect(socket_, &QUdpSocket::readyRead, thread_.worker(), [this] { readPending(); });
    return true;
}

void SimAClas::readPending() {
    // One readyRead can stand for several datagrams, so this loops until the queue is empty.
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_->receiveDatagram();
        bool answer = true;
        int delayMs = 0;
        std::function<void(const QByteArray&)> observer;
        {
            // The delay and observer are copied under the lock, so the observer call and the sleep
            // run without holding it.
            QMutexLocker lock(&mutex_);
            delayMs = answerDelayMs_;
            observer = observer_;
            datagrams_ << d.data();
            if (!d.data().isEmpty() && static_cast<unsigned char>(d.data()[0]) == 0x0B)
                ++pluDatagrams_;
            if (fault_ == Fault::Silent) answer = false;
            // Example with param 2: the first two PLU datagrams are answered. From the third on,
            // pluDatagrams_ is above 2, so no datagram of any kind is answered.
            if (fault_ == Fault::DropMidBatch && pluDatagrams_ > faultParam_) answer = false;
        }
        if (observer) observer(d.data());
        // The scale's thread is its own: sleeping here holds back this scale alone.
        if (answer && delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
        if (answer)
            socket_->writeDatagram(QByteArray(1, '\x06'), d.senderAddress(), d.senderPort());
    }
}

void SimAClas::stop() {
    thread_.stop([this] { socket_ = nullptr; });
}

void SimAClas::setAnswerDelay(int ms) {
    QMutexLocker lock(&mutex_);
    answerDelayMs_ = ms;
}

void SimAClas::setFault(Fault fault, int param) {
    {
        QMutexLocker lock(&mutex_);
        fault_ = fault;
        faultParam_ = param;
        // The PLU count starts again from each setFault call.
        pluDatagrams_ = 0;
    }
    thread_.run([this, fault] {
        // Refuse deletes the socket, so datagrams go nowhere. Any other fault binds again on
        // address_ and the port read back earlier, which brings the scale back.
        if (fault == Fault::Refuse) {
            delete socket_;
            socket_ = nullptr;
        } else {
            bindInThread();
        }
    });
}

void SimAClas::setObserver(std::function<void(const QByteArray&)> observer) {
    QMutexLocker lock(&mutex_);
    observer_ = std::move(observer);
}

QList<QByteArray> SimAClas::datagrams() const {
    QMutexLocker lock(&mutex_);
    return datagrams_;
}

QList<ReceivedFrame> SimAClas::frames() const {
    QList<ReceivedFrame> out;
    for (const QByteArray& d : datagrams())
        out << ReceivedFrame{0, d.isEmpty() ? quint8(0) : static_cast<quint8>(d[0]), d};
    return out;
}

QByteArray SimAClas::received() const {
    QByteArray all;
    for (const QByteArray& d : datagrams()) all += d;
    return all;
}

void SimAClas::clearRecording() {
    QMutexLocker lock(&mutex_);
    // Only the datagrams are cleared; the PLU count used by DropMidBatch is kept.
    datagrams_.clear();
}

}  // namespace scalesim
