/*
 * Shared fixture for transfer run tests. SetUp checks the temporary database, makes its folder
 * TARVIK_HOME, reserves a scale port and answers every message box Ok. A test fills sql and calls
 * open() to get the data module. It then reads results through notSend and statusLog. TearDown
 * drops the script and the module.
 */
#include "tests/transfer/TransferRunFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ui/Messages.h"

void TransferRunFixture::SetUp() {
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
    // The port is found by binding port 0 and released at once, so it is only likely to be free
    // when the simulated scales bind it.
    port = link_ == Link::Udp ? freeUdpPort(scaleAddress_) : freeTcpPort(scaleAddress_);
    ASSERT_NE(port, 0);
    msg::clearShown();
    msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
}

void TransferRunFixture::TearDown() {
    msg::clearScript();
    dm.reset();
}

void TransferRunFixture::open() {
    if (!sql.isEmpty()) {
        ASSERT_TRUE(db.exec(sql)) << db.error().toStdString();
    }
    dm = db.openModule();
    ASSERT_TRUE(dm) << db.error().toStdString();
}

KoraContext TransferRunFixture::context() const {
    return KoraContext{dm.get(), commsPath, producer};
}

int TransferRunFixture::notSend(int mak) {
    return notSendOf(QStringLiteral("MAKKODU = %1").arg(mak));
}

int TransferRunFixture::notSendOf(const QString& where) {
    QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
    // Exactly one row must match: a missing row and a second row are both reported as failures.
    EXPECT_TRUE(q.exec("SELECT NOTSEND FROM NETPARAM WHERE " + where))
        << q.lastError().text().toStdString();
    EXPECT_TRUE(q.next()) << where.toStdString();
    const int value = q.value(0).toInt();
    EXPECT_FALSE(q.next()) << where.toStdString();
    return value;
}

QString TransferRunFixture::statusLog() const {
    return readCp1254File(db.dir() + "Status.log");
}
