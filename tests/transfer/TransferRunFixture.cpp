#include "tests/transfer/TransferRunFixture.h"

#include "ui/Messages.h"

void TransferRunFixture::SetUp() {
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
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

int TransferRunFixture::notSend(int mak) {
    EXPECT_TRUE(dm->IBTblDefs.locate({"MAKKODU"}, {mak}));
    return dm->IBTblDefs.asInt("NOTSEND");
}

QString TransferRunFixture::statusLog() const {
    return readCp1254File(db.dir() + "Status.log");
}
