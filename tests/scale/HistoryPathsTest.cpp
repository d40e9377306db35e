// The scales' history on the paths a run does not end well on, and on the serial link's totals
// read: a sending whose work is rolled back keeps its attempts, and the totals read through the
// real serial link program over pseudo-terminals records each AC/BC 3000 scale it listed.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "comfiles/OlvadoFiles.h"
#include "data/TKoraDM.h"
#include "scale/ScaleAttempts.h"
#include "scale/SendRun.h"
#include "scale/SendTargets.h"
#include "scale/windows/TreeButtons.h"
#include "seriallink/sim/AcBc3000Sim.h"
#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAstraXT.h"
#include "ui/Messages.h"

namespace {

class HistoryPaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        ASSERT_TRUE(comms.isValid());
        msg::setScript([](const QString&, msg::Buttons b) {
            return b == msg::Buttons::Ok ? msg::Answer::Ok : msg::Answer::Yes;
        });
        msg::clearShown();
    }
    void TearDown() override {
        scaleattempts::flush();
        dm.reset();
        msg::clearScript();
        msg::clearShown();
        qunsetenv("TARVIK_HOME");
    }
    void open() {
        dm = db.openModule();
        ASSERT_TRUE(dm);
        ctx.KoraDM = dm.get();
        ctx.MX100_Path = comms.path() + "/";
    }
    // Every attempt on the scale, newest first, once the writer is done.
    QVector<status::Attempt> history(const status::ScaleId& scale) {
        EXPECT_TRUE(scaleattempts::flush());
        QString error;
        QVector<status::Attempt> out;
        {
            QSqlDatabase d =
                status::openConnection("history-paths", db.path(), db.settings(), &error);
            EXPECT_TRUE(d.isOpen()) << error.toStdString();
            EXPECT_TRUE(status::readHistory(d, scale, 0, &out, &error)) << error.toStdString();
        }
        status::closeConnection("history-paths");
        return out;
    }
    int count(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    }

    TempDatabase db;
    QTemporaryDir comms;
    std::unique_ptr<TKoraDM> dm;
    KoraContext ctx;
};

// The sending reached the scale, then the run took its work back (as a failed round does): the
// change marks are back, the attempt stays in the history and in the scale's last state.
TEST_F(HistoryPaths, ARolledBackRunKeepsItsAttempts) {
    scalesim::SimAstraXT sim;
    ASSERT_TRUE(sim.start("127.0.24.61", 50021));
    ASSERT_TRUE(db.exec(
        {"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Bir')",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
         "NOTSEND, DESCRIPTION) VALUES (1, 0, 1, 1, 3, '127.0.24.61', 50021, 5, 0, 'A')",
         QString(
             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, FIXWEIGHT, "
             "TARE, SHELF_LIFE, WEIGHT_MODE, RECCHANGED, SELECTED, BARTYPE, POSCODE, "
             "ARTICLEFNT1, POSBARKOD) VALUES (1, 1, 7, 'Elma', 2000007, 12.5, 0, 0, 5, 0, 1, "
             "0, 1, 7, 3, 1000007)"),
         QString(
             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, FIXWEIGHT, "
             "TARE, SHELF_LIFE, WEIGHT_MODE, RECCHANGED, SELECTED, BARTYPE, POSCODE, "
             "ARTICLEFNT1, POSBARKOD) VALUES (1, 1, 8, 'Armut', 2000008, 14, 0, 0, 5, 0, 1, "
             "0, 1, 7, 3, 1000008)")}))
        << db.error().toStdString();
    open();
    StoreSendTargets targets(ctx, true);
    SendRun run(*dm, targets);
    SendRun::Choices c = run.unattendedChoices(dm->trnParamConnection());
    c.changedOnly = true;
    ASSERT_EQ(run.send(c), SendRun::Outcome::Done);
    EXPECT_TRUE(run.result());
    EXPECT_EQ(sim.pluRecords().size(), 2);
    dm->rollback();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 2);

    const QVector<status::Attempt> h = history({1, 0, 1, 1});
    ASSERT_EQ(h.size(), 1);
    EXPECT_TRUE(h[0].ok);
    EXPECT_EQ(h[0].operation, "plu");
    EXPECT_EQ(h[0].by, "auto");
    EXPECT_EQ(h[0].toSend, 2);
    EXPECT_EQ(h[0].acked, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SCALESTATE WHERE GRUPKODU = 1 AND MAKKODU = 1 AND "
                    "LASTRESULT = 1 AND LASTSUCCESS IS NOT NULL"),
              1);
}

// The writer trims after [Status] KeepDays= with the first attempts it writes into a database,
// then at most once an hour: a row that grew old in between waits for the next trim.
TEST_F(HistoryPaths, TheWriterTrimsOnceAnHour) {
    {
        QFile ini(db.dir() + "Tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Status]\r\nKeepDays=30\r\n");
    }
    const QString old =
        "INSERT INTO SCALEHISTORY (SUBENO, DEPKODU, GRUPKODU, MAKKODU, ATTEMPTED, OPERATION, "
        "RUNBY, TOSEND, ACKED, RESULT) VALUES (1, 0, 1, 1, DATEADD(-%1 DAY TO "
        "CAST('NOW' AS TIMESTAMP)), 'plu', 'auto', 1, 1, 1)";
    ASSERT_TRUE(db.exec({old.arg(40), old.arg(10)})) << db.error().toStdString();
    open();
    status::Attempt a;
    a.scale = {1, 0, 1, 2};
    a.operation = "keys";
    a.by = "window";
    a.ok = true;
    scaleattempts::record(*dm, {a});
    EXPECT_EQ(history({1, 0, 1, 1}).size(), 1);  // the one of 40 days ago went
    EXPECT_EQ(history({1, 0, 1, 2}).size(), 1);

    ASSERT_TRUE(db.exec({old.arg(200)})) << db.error().toStdString();
    scaleattempts::record(*dm, {a});
    EXPECT_EQ(history({1, 0, 1, 1}).size(), 2);
    EXPECT_EQ(history({1, 0, 1, 2}).size(), 2);
}

// The serial link program reads the totals of the AC/BC 3000 scales of the NETWORK.DEF a PLU
// sending left: the one that answers is ok with the report lines it sent, the silent one failed
// with the handshake's reason. Without NETWORK.DEF the scale asked is failed, saying why.
TEST_F(HistoryPaths, SerialTotalsReadRecordsEachScaleOfTheLink) {
    const QString built = QString::fromLocal8Bit(qgetenv("TARVIK_BIN")) + "/Olvado";
    if (!QFileInfo(built).isExecutable()) GTEST_SKIP() << "Olvado is not built";
    ASSERT_TRUE(QFile::copy(built, comms.filePath("Olvado")));
    AcBc3000Sim talking, silent;
    ASSERT_TRUE(talking.ok() && silent.ok());
    talking.setReport("11", {QByteArray("\x02"
                                        "0012"
                                        "\x02"
                                        "0345")});
    talking.setReport("12", {});
    talking.setReport("14", {QByteArray("\x02"
                                        "77\x03")});
    silent.setHandshakeAnswered(false);
    talking.start();
    silent.start();
    {
        QFile ports(comms.filePath("Olvado.Ports"));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write(
            ("COM1=" + talking.device() + "\r\nCOM2=" + silent.device() + "\r\n").toLocal8Bit());
    }
    ASSERT_TRUE(db.exec(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (2, 0, 3, 0, "
         "4)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
         "DESCRIPTION, NOTWORK) VALUES (2, 0, 3, 1, 4, '9600,N,8,1', 0, 'Kasap', 0)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
         "DESCRIPTION, NOTWORK) VALUES (2, 0, 3, 2, 5, '9600,N,8,1', 1, 'Sagir', 0)"}))
        << db.error().toStdString();
    open();
    ASSERT_TRUE(CreNetworkDef_Olvado(ctx, 2, -1));

    treebuttons::readTotals(ctx, true, 3001, QDateTime::currentDateTime(), nullptr);
    QFile report(comms.filePath("OLVADO.RAP"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), QByteArray("\r\n0012\r\n0345\r\n77\r\n"));
    const QVector<status::Attempt> one = history({2, 0, 3, 1});
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].ok) << one[0].error.toStdString();
    EXPECT_EQ(one[0].operation, "totals");
    EXPECT_EQ(one[0].by, "window");
    EXPECT_EQ(one[0].toSend, 3);
    EXPECT_EQ(one[0].acked, 3);
    EXPECT_TRUE(one[0].error.isEmpty());
    const QVector<status::Attempt> two = history({2, 0, 3, 2});
    ASSERT_EQ(two.size(), 1);
    EXPECT_FALSE(two[0].ok);
    EXPECT_EQ(two[0].operation, "totals");
    EXPECT_EQ(two[0].acked, 0);
    EXPECT_EQ(two[0].error, "Terazi ile HandShake yapılamadı.");

    ASSERT_TRUE(QFile::remove(comms.filePath("NETWORK.DEF")));
    treebuttons::readTotals(ctx, true, 3001, QDateTime::currentDateTime(), nullptr);
    const QVector<status::Attempt> again = history({2, 0, 3, 1});
    ASSERT_EQ(again.size(), 2);
    EXPECT_FALSE(again[0].ok);
    EXPECT_EQ(again[0].error, "Terazi NETWORK.DEF dosyasında yok: raporu okunmadı !");
    EXPECT_EQ(history({2, 0, 3, 2}).size(), 1);
}

}  // namespace
