// tarvik-web started as its own process over a test's home, and plain HTTP requests to it.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

// Starts tarvik-web with `home` as its home and waits for its "listening" line (the port comes
// from it, so "--listen 127.0.0.1:0" works). False when it ended or did not say where it listens.
struct WebProgram {
    QProcess process;
    quint16 port = 0;
    QString errors;  // what it wrote to standard error up to the listening line

    bool start(const QString& home, const QStringList& args = {"--listen", "127.0.0.1:0"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVIK_HOME", home);
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvik-web", args);
        if (!process.waitForStarted(10000)) return false;
        static const QRegularExpression listening("http://[^ ]*:(\\d+)/");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (!process.waitForReadyRead(200) && process.state() == QProcess::NotRunning) break;
            errors += QString::fromUtf8(process.readAllStandardError());
            const auto m = listening.match(errors);
            if (m.hasMatch()) {
                port = quint16(m.captured(1).toUInt());
                return true;
            }
        }
        errors += QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    ~WebProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) process.kill();
            process.waitForFinished(5000);
        }
    }
};

struct HttpReply {
    int status = 0;                        // 0: no answer
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// One request on a connection of its own; `target` goes on the request line exactly as given.
inline HttpReply httpRequest(quint16 port, const QByteArray& target,
                             const QByteArray& authorization = QByteArray(),
                             const QByteArray& method = "GET") {
    HttpReply r;
    QTcpSocket s;
    s.connectToHost("127.0.0.1", port);
    if (!s.waitForConnected(5000)) return r;
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!authorization.isEmpty()) request += "Authorization: " + authorization + "\r\n";
    request += "Connection: close\r\n\r\n";
    s.write(request);
    QByteArray data;
    int headEnd = -1;
    qint64 length = -1;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        if (headEnd >= 0 && length >= 0 && data.size() - headEnd - 4 >= length) break;
        if (!s.waitForReadyRead(200)) {
            if (s.state() != QAbstractSocket::ConnectedState) {
                data += s.readAll();
                break;
            }
            continue;
        }
        data += s.readAll();
        if (headEnd < 0) {
            headEnd = data.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                const QList<QByteArray> lines = data.left(headEnd).split('\n');
                const QList<QByteArray> statusLine = lines.value(0).split(' ');
                r.status = statusLine.value(1).toInt();
                for (int i = 1; i < lines.size(); ++i) {
                    const int colon = lines[i].indexOf(':');
                    if (colon > 0)
                        r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                         lines[i].mid(colon + 1).trimmed());
                }
                length = r.headers.contains("content-length")
                             ? r.headers.value("content-length").toLongLong()
                             : -1;
                if (method == "HEAD") length = 0;
            }
        }
    }
    if (headEnd >= 0) {
        r.body = data.mid(headEnd + 4);
        if (length >= 0) r.body.truncate(int(length));
    } else if (data.startsWith("HTTP/")) {
        r.status = data.split(' ').value(1).toInt();
    }
    return r;
}

inline QByteArray basicAuth(const QByteArray& userColonPassword) {
    return "Basic " + userColonPassword.toBase64();
}
