/*
 * Helpers for the transfer tests: hex bytes from inline strings or commented golden files, spaced
 * hex for failure output, per-binary loopback addresses, free-port probing, a sample PLU and
 * Windows-1254 log reading.
 */
#include "tests/transfer/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

#include "data/Cp1254.h"

QByteArray fromHex(const char* spaced) {
    // Spaces and newlines are removed before decoding, so "0B 00 00" gives three bytes.
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', "").replace('\n', ""));
}

QByteArray goldenHex(const QString& name) {
    const QString path = QStringLiteral(TRANSFER_TEST_DATA "/") + name;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << path.toStdString();
        // A missing fixture is a non-fatal failure, and the empty result lets the test go on to
        // report its own mismatches.
        return {};
    }
    QByteArray hex;
    for (QByteArray line : f.readAll().split('\n')) {
        const int hash = line.indexOf('#');
        // Everything from '#' to the end of the line is a comment, and the hex of all lines is
        // joined.
        if (hash >= 0) line.truncate(hash);
        hex += line.simplified().replace(' ', "");
    }
    return QByteArray::fromHex(hex);
}

std::string hexOf(const QByteArray& bytes) {
    return bytes.toHex(' ').toUpper().toStdString();
}

QString loopbackAddress(int block, int n) {
    return QStringLiteral("127.0.%1.%2").arg(block).arg(n);
}

quint16 freeTcpPort(const QString& address) {
    QTcpServer s;
    // Port 0 lets the system choose, and the server closes on return, so the port is free again.
    if (!s.listen(QHostAddress(address), 0)) return 0;
    return s.serverPort();
}

quint16 freeUdpPort(const QString& address) {
    QUdpSocket s;
    if (!s.bind(QHostAddress(address), 0)) return 0;
    return s.localPort();
}

PluFields samplePluFields(int n) {
    PluFields f;
    // For n = 3 this gives name "Ürün 3", ITEMKOD 2000003 and price 3.5.
    f.PLUKODU = n;
    f.PLUISMI = QStringLiteral("Ürün %1").arg(n);
    f.ITEMKOD = QString::number(2000000 + n);
    f.PRICE = n + 0.5;
    f.WEIGHT_MODE = 0;
    return f;
}

QString readCp1254File(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return cp1254::decode(f.readAll());
}
