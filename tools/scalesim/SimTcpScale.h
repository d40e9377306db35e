#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>

#include "tools/scalesim/SimWorkerThread.h"

class QTcpServer;
class QTcpSocket;

namespace scalesim {

// How a simulated scale misbehaves.
enum class Fault {
    None,
    Refuse,          // nothing listens: connections are refused
    Silent,          // takes connections and bytes, never answers
    DropMidBatch,    // closes the connection after `param` records of a PLU batch
    CountMismatch,   // acknowledges one record less than it got
    MalformedReply,  // answers with a cut reply and closes the connection
};

// One unit the scale received: the connection it came on (0-based, in order of acceptance) and
// its bytes, header included.
struct ReceivedFrame {
    int connection = 0;
    quint8 type = 0;
    QByteArray bytes;
};

// A simulated network scale on a loopback address: a TCP server in its own thread (the
// transfer's client blocks the caller's thread), recording every byte it receives.
class SimTcpScale {
public:
    SimTcpScale();
    virtual ~SimTcpScale();
    SimTcpScale(const SimTcpScale&) = delete;
    SimTcpScale& operator=(const SimTcpScale&) = delete;

    // Listens on address:port (port 0: a free one). False when the address cannot be bound.
    bool start(const QString& address, quint16 port = 0);
    void stop();
    QString address() const { return address_; }
    quint16 port() const { return port_; }

    void setFault(Fault fault, int param = 0);
    // Called in the server thread for every unit received.
    void setObserver(std::function<void(const ReceivedFrame&)> observer);

    QByteArray received() const;            // every byte, in order of arrival
    QList<QByteArray> connections() const;  // the bytes of each connection
    QList<ReceivedFrame> frames() const;
    int connectionCount() const;
    // The most connections that were open at one time since the start.
    int maxSimultaneous() const;
    void clearRecording();

protected:
    // Per connection: bytes received and not yet taken as a unit.
    struct Conn {
        int index = 0;
        QByteArray pending;
    };
    // Runs in the server thread. Takes complete units off c.pending, records them with
    // recordFrame and returns the bytes to answer; drop closes the connection afterwards.
    virtual QByteArray handle(Conn& c, bool* drop) = 0;
    void recordFrame(int connection, quint8 type, const QByteArray& bytes);
    Fault fault() const;
    int faultParam() const;

    mutable QMutex mutex_;

private:
    bool listenInThread();
    void acceptPending();
    // Counts the connections whose client has closed them as closed (server thread).
    void dropClosed();

    SimWorkerThread thread_;
    QTcpServer* server_ = nullptr;  // lives in thread_
    QString address_;
    quint16 port_ = 0;
    Fault fault_ = Fault::None;
    int faultParam_ = 0;
    QByteArray received_;
    QList<QByteArray> connections_;
    int connBase_ = 0;
    int open_ = 0;
    int maxOpen_ = 0;
    QList<QTcpSocket*> live_;  // the open connections, in the server thread
    QList<ReceivedFrame> frames_;
    std::function<void(const ReceivedFrame&)> observer_;
};

}  // namespace scalesim
