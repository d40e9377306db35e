#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>

#include "tools/scalesim/SimTcpScale.h"
#include "tools/scalesim/SimWorkerThread.h"

class QUdpSocket;

namespace scalesim {

// A simulated ACLAS scale: a UDP socket on a loopback address (port 5001 by default) in its own
// thread, recording every datagram and answering each with one byte (06). Faults: Refuse closes
// the socket, Silent never answers, DropMidBatch stops answering after `param` PLU datagrams
// (first byte 0B); the others answer as usual.
class SimAClas {
public:
    SimAClas();
    ~SimAClas();
    SimAClas(const SimAClas&) = delete;
    SimAClas& operator=(const SimAClas&) = delete;

    bool start(const QString& address, quint16 port = 5001);
    void stop();
    QString address() const { return address_; }
    quint16 port() const { return port_; }
    void setFault(Fault fault, int param = 0);
    // Each answer goes `ms` after its datagram came, as a scale that stores the records before it
    // answers (0: at once).
    void setAnswerDelay(int ms);
    // Called in the server thread for every datagram received.
    void setObserver(std::function<void(const QByteArray&)> observer);

    QList<QByteArray> datagrams() const;
    // The same as the TCP scales report it: every datagram a unit (connection 0, type = first
    // byte), all bytes in order.
    QList<ReceivedFrame> frames() const;
    QByteArray received() const;
    int connectionCount() const { return 0; }
    int maxSimultaneous() const { return 0; }
    void clearRecording();

private:
    bool bindInThread();
    void readPending();

    SimWorkerThread thread_;
    QUdpSocket* socket_ = nullptr;
    QString address_;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    Fault fault_ = Fault::None;
    int faultParam_ = 0;
    int pluDatagrams_ = 0;
    int answerDelayMs_ = 0;
    QList<QByteArray> datagrams_;
    std::function<void(const QByteArray&)> observer_;
};

}  // namespace scalesim
