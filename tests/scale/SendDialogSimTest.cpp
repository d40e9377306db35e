// The send dialog with the real transfers against simulated scales on loopback.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include "data/TKoraDM.h"
#include "scale/windows/TFormSendTerazi.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/TransferClock.h"
#include "ui/Messages.h"


namespace {

// Short waits: nothing here waits for a scale that answers.
class QuickClock : public TransferClock {
public:
    QuickClock() {
        probeConnectMs = 300;
        connectMs = 300;
        readTimeoutMs = 1000;
    }
};

// Each test gets a fresh TempDatabase, a module opened on it, a context that points at that
// module, and the quick clock, which send() hands to the real StoreSendTargets so the transfers
// reach the simulators over loopback.
class SendDialogSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // TARVIK_HOME is set here and removed in TearDown, so the dialog's files go to this test's
        // temporary folder and nothing carries over into the next test.
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        dm = db.openModule();
        ASSERT_TRUE(dm);
        ctx.KoraDM = dm.get();
        msg::clearShown();
        // The scripted answers stand in for a user: a box with only Ok gets Ok, and any question
        // gets Yes, so the dialog's confirmation goes ahead.
        msg::setScript([](const QString&, msg::Buttons b) {
            return b == msg::Buttons::Ok ? msg::Answer::Ok : msg::Answer::Yes;
        });
    }
    void TearDown() override {
        msg::clearScript();
        qunsetenv("TARVIK_HOME");
    }
    // Runs each statement on the transParam connection, stops the test at the first statement that
    // fails and reports its text, then commits so the dialog's own queries see the rows.
    void sql(const QStringList& statements) {
        QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
        for (const auto& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        dm->commit();
    }
    // For machine 1 it first inserts the group row (MAKKODU 0, no address), so scale(0,1,3,…)
    // followed by scale(0,2,3,…) gives one group with two machines; every machine row starts with
    // NOTSEND 0 and TIMEOUT 5.
    void scale(int grup, int mak, int type, int sube, const QString& ip, int port) {
        if (mak == 1)
            sql({QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) "
                         "VALUES (%1, 0, %2, 0, %3)")
                     .arg(sube)
                     .arg(grup)
                     .arg(type)});
        sql({QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                     "TIMEOUT, NOTSEND) "
                     "VALUES (%1, 0, %2, %3, %4, '%5', %6, 5, 0)")
                 .arg(sube)
                 .arg(grup)
                 .arg(mak)
                 .arg(type)
                 .arg(ip)
                 .arg(port)});
    }
    // Inserts PLUs 1..n into branch `sube`, department 1, each marked RECCHANGED = 1 with item
    // codes 2000001 and up; one sql call, so they are committed together.
    void plus(int sube, int n) {
        QStringList s;
        for (int i = 1; i <= n; ++i)
            s << QString(
                     "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, "
                     "RECCHANGED, SELECTED, WEIGHT_MODE, SHELF_LIFE) VALUES (%1, 1, %2, 'Ürün %2', "
                     "'%3', 12.5, 1, 9, 0, 5)")
                     .arg(sube)
                     .arg(i)
                     .arg(2000000 + i);
        sql(s);
    }
    // Commits first, then lists the branch of every PLU still marked, ordered by branch and PLU
    // code; {0,0,0,0} means four PLUs of branch 0 kept the mark.
    QList<int> stillChanged() {
        QList<int> out;
        dm->commit();
        QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
        q.exec("SELECT SUBENO FROM PLUTABLE WHERE RECCHANGED = 1 ORDER BY SUBENO, PLUKODU");
        while (q.next()) out << q.value(0).toInt();
        return out;
    }
    // Builds the real targets with the quick clock, opens the dialog in changed-only mode, clicks
    // Send and returns SendResult; targets and dialog exist only for this one call.
    bool send() {
        StoreSendTargets targets(ctx, false, &clock);
        TFormSendTerazi d(ctx, nullptr, &targets);
        d.RadChangeOnly->setChecked(true);
        d.BtnSendClick();
        return d.SendResult();
    }

    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
    KoraContext ctx;
    QuickClock clock;
};

}  // namespace

// Both Astra XT simulators are reachable, so each receives all 7 records and no PLU keeps its
// mark.
TEST_F(SendDialogSimTest, OnlyAstraXTScalesAllReachedClearTheMarks) {
    scalesim::SimAstraXT a, b;
    ASSERT_TRUE(a.start("127.0.9.1", 50021));
    ASSERT_TRUE(b.start("127.0.9.2", 50021));
    scale(0, 1, 3, 0, "127.0.9.1", 50021);
    scale(0, 2, 3, 0, "127.0.9.2", 50021);
    plus(0, 7);
    EXPECT_TRUE(send());
    EXPECT_EQ(a.pluRecords().size(), 7);
    EXPECT_EQ(b.pluRecords().size(), 7);
    EXPECT_TRUE(stillChanged().isEmpty());
}

// Machine 2 of the same branch-0 group is unreachable: machine 1 still receives all 4 records, but
// every mark stays, and only the unreachable row ends with NOTSEND = 1.
TEST_F(SendDialogSimTest, OneUnreachableAstraXTKeepsEveryMark) {
    scalesim::SimAstraXT a;
    ASSERT_TRUE(a.start("127.0.9.3", 50021));
    scale(0, 1, 3, 0, "127.0.9.3", 50021);
    scale(0, 2, 3, 0, "127.0.9.4", 50021);  // nothing listens there
    plus(0, 4);
    EXPECT_FALSE(send());
    EXPECT_EQ(a.pluRecords().size(), 4);
    EXPECT_EQ(stillChanged(), QList<int>({0, 0, 0, 0}));
    QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
    q.exec("SELECT IP FROM NETPARAM WHERE NOTSEND = 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "127.0.9.4");
}

// Branch 1 has a reachable Astra XT and an ACLAS, while branch 2's only scale is unreachable; the
// two PLUs of branch 2 stay marked and the three of branch 1 are cleared.
TEST_F(SendDialogSimTest, UnreachableAstraXTOfBranchTwoWithACLASKeepsOnlyBranchTwosMarks) {
    sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Bir')",
         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'İki')"});
    scalesim::SimAstraXT a1;
    ASSERT_TRUE(a1.start("127.0.9.5", 50021));
    scalesim::SimAClas c1;
    ASSERT_TRUE(c1.start("127.0.9.7", 5001));
    scale(0, 1, 3, 1, "127.0.9.5", 50021);
    scale(1, 1, 3, 2, "127.0.9.6", 50021);  // branch 2's Astra XT: unreachable
    scale(2, 1, 6, 1, "127.0.9.7", 5001);
    plus(1, 3);
    plus(2, 2);
    EXPECT_FALSE(send());  // the ACLAS run after it does not make up for the Astra XT
    EXPECT_EQ(a1.pluRecords().size(), 3);
    EXPECT_GT(c1.frames().size(), 0);
    EXPECT_EQ(stillChanged(), QList<int>({2, 2}));
}

TEST_F(SendDialogSimTest, ASilentAcBc4000BeforeAGoodACLASKeepsItsBranchsMarksAndTheResultFalse) {
    sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Bir')",
         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'İki')"});
    scalesim::SimAcBc4000 silent;
    // Started with port 0; the port it reports through port() is what goes into the NETPARAM row.
    ASSERT_TRUE(silent.start("127.0.9.8", 0));
    silent.setFault(scalesim::Fault::Silent);
    scalesim::SimAClas c2;
    ASSERT_TRUE(c2.start("127.0.9.9", 5001));
    scale(0, 1, 0, 1, "127.0.9.8", silent.port());
    scale(1, 1, 6, 2, "127.0.9.9", 5001);
    plus(1, 3);
    plus(2, 2);
    // The silent AC/BC 4000 makes the result false even though the ACLAS of branch 2 received
    // frames; only branch 1's three marks remain, and only the silent scale's row is flagged.
    EXPECT_FALSE(send());
    EXPECT_GT(c2.frames().size(), 0);
    EXPECT_EQ(stillChanged(), QList<int>({1, 1, 1}));
    QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
    q.exec("SELECT IP FROM NETPARAM WHERE NOTSEND = 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "127.0.9.8");
    EXPECT_FALSE(q.next());
}

// Calls runAvery directly: with no Rt_Comms.EXE in the folder it fails and both DELETEDPLU rows
// stay; once an executable file of that name exists, it succeeds and both rows are removed.
TEST_F(SendDialogSimTest, AveryBerkelDeletionsStayUntilTheCommsProgramStarted) {
    QTemporaryDir comms;
    ctx.MX100_Path = comms.path() + "/";
    scale(0, 1, 7, 0, "127.0.9.10", 5001);
    plus(0, 2);
    sql({"INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('7', '1', 0)",
         "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('8', '1', 0)"});
    auto deletedRows = [this] {
        QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
        q.exec("SELECT COUNT(*) FROM DELETEDPLU");
        return q.next() ? q.value(0).toInt() : -1;
    };
    StoreSendTargets targets(ctx, false, &clock);
    // No comms program in the folder: nothing carried the deletions, so none is lost.
    EXPECT_FALSE(targets.runAvery(0, false, true).result);
    EXPECT_EQ(deletedRows(), 2);
    QFile program(comms.filePath("Rt_Comms.EXE"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexit 0\n");
    program.close();
    // The owner-execute bit lets the run start the file; the script only exits with 0.
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    EXPECT_TRUE(targets.runAvery(0, false, true).result);
    EXPECT_EQ(deletedRows(), 0);
}
