// The database server goes away under a running tarvik-web and comes back: 503 pages meanwhile,
// the same pages as before afterwards, and the program keeps running. The server is reached
// through a relay the test can stop, as a server that stops (or a line that drops) looks to it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "tests/support/TempDatabase.h"
#include "tests/web/StatusFixture.h"
#include "tests/web/WebProgram.h"

namespace {

// Relays connections on a loopback port to the database server's port, in a thread of its own.
class Relay : public QObject {
    Q_OBJECT
public:
    quint16 port = 0;

public slots:
    bool open() {
        server_ = new QTcpServer(this);
        connect(server_, &QTcpServer::newConnection, this, &Relay::accept);
        const bool ok = server_->listen(QHostAddress::LocalHost, port);
        port = server_->serverPort();
        return ok;
    }
    void stop() {
        delete server_;
        server_ = nullptr;
        for (const QPointer<QTcpSocket>& s : sockets_)
            if (s) s->abort();
        qDeleteAll(sockets_);
        sockets_.clear();
    }

private:
    void accept() {
        while (QTcpSocket* in = server_->nextPendingConnection()) {
            auto* out = new QTcpSocket(this);
            sockets_ << in << out;
            connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
            connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
            connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
            connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            out->connectToHost("127.0.0.1", 3050);
        }
    }
    QTcpServer* server_ = nullptr;
    QList<QPointer<QTcpSocket>> sockets_;
};

TEST(WebServerDown, StoppedDatabaseServerGives503AndItsReturnIsFound) {
    if (qEnvironmentVariableIsEmpty("TARVIK_TEST_SERVER"))
        GTEST_SKIP() << "needs a database server (TARVIK_TEST_SERVER)";
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    webfixture::fill(db, QDateTime::currentDateTimeUtc());

    QThread thread;
    Relay relay;
    relay.moveToThread(&thread);
    thread.start();
    auto call = [&](const char* slot) {
        bool ok = true;
        if (QByteArray(slot) == "open")
            QMetaObject::invokeMethod(&relay, slot, Qt::BlockingQueuedConnection,
                                      Q_RETURN_ARG(bool, ok));
        else
            QMetaObject::invokeMethod(&relay, slot, Qt::BlockingQueuedConnection);
        return ok;
    };
    ASSERT_TRUE(call("open"));
    {
        QFile f(db.dir() + "Tarvik.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Every request reads: the first one after the stop meets it.
        f.write(QString("[Database]\nServer=127.0.0.1/%1\n\n[Web]\nCacheSeconds=0\n")
                    .arg(relay.port)
                    .toUtf8());
    }

    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    const HttpReply before = httpRequest(web.port, "/api/status");
    ASSERT_EQ(before.status, 200) << before.body.constData();
    EXPECT_EQ(QJsonDocument::fromJson(before.body)["scales"].toArray().size(), 4);

    call("stop");
    for (const QByteArray& target :
         {QByteArray("/"), QByteArray("/api/status"), QByteArray("/scales/1/2"), QByteArray("/")}) {
        const HttpReply r = httpRequest(web.port, target);
        EXPECT_EQ(r.status, 503) << target.constData() << r.body.constData();
        EXPECT_TRUE(r.body.contains("Veritabanına ulaşılamıyor")) << r.body.constData();
        EXPECT_FALSE(r.body.contains("lindenrow"));
    }
    EXPECT_EQ(web.process.state(), QProcess::Running);

    ASSERT_TRUE(call("open"));  // the same port again
    const HttpReply after = httpRequest(web.port, "/api/status");
    EXPECT_EQ(after.status, 200) << after.body.constData();
    EXPECT_EQ(after.body, before.body);

    web.process.terminate();
    web.process.waitForFinished(5000);
    call("stop");
    thread.quit();
    thread.wait();
}

}  // namespace

#include "WebServerDownTest.moc"
