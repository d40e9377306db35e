#include "tests/transfer/TransferTestSupport.h"

#include <gtest/gtest.h>

QByteArray fromHex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', "").replace('\n', ""));
}

QByteArray goldenHex(const QString& name) {
    const QString path = QStringLiteral(TRANSFER_TEST_DATA "/") + name;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << path.toStdString();
        return {};
    }
    QByteArray hex;
    for (QByteArray line : f.readAll().split('\n')) {
        const int hash = line.indexOf('#');
        if (hash >= 0) line.truncate(hash);
        hex += line.simplified().replace(' ', "");
    }
    return QByteArray::fromHex(hex);
}

std::string hexOf(const QByteArray& bytes) {
    return bytes.toHex(' ').toUpper().toStdString();
}
