/*
 * These tests drive the send dialog against FakeTargets, which records which transfer families
 * were called and what fields and departments reached them, and which returns scripted results.
 * Each test fills NETPARAM with group and machine rows, adds PLUs with RECCHANGED = 1, clicks
 * Send, then checks which marks and DELETEDPLU rows remain, what the dialog reports and which
 * messages it showed. The fixture answers every question with Yes, so the sending goes ahead
 * unless a test installs its own script. The hooks on the fake, such as duringAstra, set NOTSEND
 * the way a real transfer flags a scale it could not reach.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>

#include "data/Cp1254.h"
#include "data/TKoraDM.h"
#include "scale/SendRun.h"
#include "scale/windows/TFormSendTerazi.h"
#include "tests/scale/FakeTargets.h"
#include "tests/support/TempDatabase.h"
#include "ui/Messages.h"

namespace {

class SendDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        dm = db.openModule();
        ASSERT_TRUE(dm);
        ctx.KoraDM = dm.get();
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());  // the logs land in the test's folder
        msg::clearShown();
        // An Ok-only box gets Ok and any question gets Yes, so the confirmation goes ahead;
        // AnswerOtherThanYesSendsNothing replaces this script.
        msg::setScript([](const QString&, msg::Buttons b) {
            return b == msg::Buttons::Ok ? msg::Answer::Ok : msg::Answer::Yes;
        });
    }
    void TearDown() override {
        msg::clearScript();
        qunsetenv("TARVIK_HOME");
    }

    // Stops at the first failing statement and shows its text, then commits so the dialog's
    // queries see the rows.
    void sql(const QStringList& statements) {
        QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
        for (const auto& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        dm->commit();
    }
    // A group row has MAKKODU 0 and no address; its branch defaults to 0.
    void group(int grup, int type, int sube = 0) {
        sql({QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES "
                     "(%1, 0, %2, 0, %3)")
                 .arg(sube)
                 .arg(grup)
                 .arg(type)});
    }
    void machine(int grup, int mak, int type, int sube = 0, const QString& ip = "127.0.0.1") {
        sql({QString(
                 "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, NOTSEND) "
                 "VALUES (%1, 0, %2, %3, %4, '%5', 0)")
                 .arg(sube)
                 .arg(grup)
                 .arg(mak)
                 .arg(type)
                 .arg(ip)});
    }
    // One PLU for each list entry, numbered from 1 in list order: plus({0,1,2,2}) gives PLU 1 in
    // branch 0, PLU 2 in branch 1, and PLUs 3 and 4 in branch 2.
    void plus(const QList<int>& branches) {
        int n = 1;
        QStringList s;
        for (int b : branches)
            s << QString(
                     "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, RECCHANGED, SELECTED) VALUES "
                     "(%1, 1, %2, 1, 77)")
                     .arg(b)
                     .arg(n++);
        sql(s);
    }
    // Branches whose PLUs still carry the changed mark, one entry per PLU.
    QList<int> stillChanged() {
        QList<int> out;
        QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
        q.exec("SELECT SUBENO FROM PLUTABLE WHERE RECCHANGED = 1 ORDER BY SUBENO, PLUKODU");
        while (q.next()) out << q.value(0).toInt();
        return out;
    }
    // Sets NOTSEND = 1 on every type-3 machine row (MAKKODU > 0) of the branch; the tests call it
    // from fake.duringAstra so the branch looks as if its Astra XT was not reached.
    void markNotSend(int sube) {
        QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
        q.prepare(
            "UPDATE NETPARAM SET NOTSEND = 1 WHERE SUBENO = ? AND MAKTIPI = 3 AND MAKKODU > 0");
        q.bindValue(0, sube);
        q.exec();
    }

    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
    KoraContext ctx;
    FakeTargets fake;
};

}  // namespace

// One group and one machine for each of five families; the AC/BC 4000 fake fails, and the other
// families still run in the recorded order; the first message shown is the confirmation question.
TEST_F(SendDialogTest, FamiliesRunInOrderAndEveryResultCounts) {
    group(0, 0);
    machine(0, 1, 0);
    group(1, 4);
    machine(1, 1, 4);
    group(2, 3);
    machine(2, 1, 3);
    group(3, 6);
    machine(3, 1, 6);
    group(4, 7);
    machine(4, 1, 7);
    plus({0, 0});
    fake.acbc = false;  // an early failure decides as much as a late one
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.BtnSendClick();
    EXPECT_EQ(fake.calls, QStringList({"acbc4000", "serial", "astraxt",
                                       "aclas"}));  // ACLAS wins over Avery Berkel
    EXPECT_FALSE(d.SendResult());
    // It marked no scale, so no branch can count as served: every mark stays.
    EXPECT_EQ(stillChanged(), QList<int>({0, 0}));
    EXPECT_EQ(
        msg::shown().first(),
        "Plu bilgilerini terazilere göndermek istediğinizden \r\r                  emin misiniz?");
}

// The inner block ends the first dialog before the second opens. The first send reports
// ChangedOnly and clears every mark; after the marks are restored, the Astra XT fails and flags
// branch 0, so all three marks stay.
TEST_F(SendDialogTest, OnlyAstraXTAllReachedOrOneUnreachable) {
    group(0, 3);
    machine(0, 1, 3);
    machine(0, 2, 3, 0, "127.0.0.2");
    plus({0, 0, 0});
    {
        TFormSendTerazi d(ctx, nullptr, &fake);
        d.RadChangeOnly->setChecked(true);
        d.BtnSendClick();
        EXPECT_TRUE(fake.lastFields.ChangedOnly);
        EXPECT_TRUE(stillChanged().isEmpty());
    }
    sql({"UPDATE PLUTABLE SET RECCHANGED = 1"});
    fake.astra = false;
    fake.duringAstra = [&] { markNotSend(0); };
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.BtnSendClick();
    EXPECT_FALSE(d.SendResult());
    EXPECT_EQ(stillChanged(), QList<int>({0, 0, 0}));
}

TEST_F(SendDialogTest, UnreachedAstraXTBranchKeepsItsMarksOthersLoseThem) {
    sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Bir')",
         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'İki')"});
    group(0, 3, 1);
    machine(0, 1, 3, 1);
    group(1, 3, 2);
    machine(1, 1, 3, 2);
    group(2, 6, 0);
    machine(2, 1, 6, 0);
    // PLUs go to branches 0, 1, 2, 2 and 2000; the ACLAS under branch 0 and the reached Astra XT
    // of branch 1 serve their branches, while the flagged branch 2 and branch 2000 keep their
    // marks.
    plus({0, 1, 2, 2, 2000});
    fake.astra = false;
    fake.duringAstra = [&] { markNotSend(2); };
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.BtnSendClick();
    EXPECT_FALSE(d.SendResult());  // the ACLAS run after it does not make up for it
    // Branch 2000 has no scale: nothing took its PLU, so it keeps its mark too.
    EXPECT_EQ(stillChanged(), QList<int>({2, 2, 2000}));
}

// The serial fake fails and names branch 2 as failed: only branch 2's two PLUs stay marked, and
// branches 0 and 1 are cleared.
TEST_F(SendDialogTest, AFailedSerialRunKeepsTheMarksOfItsBranchOnly) {
    group(0, 4, 1);
    machine(0, 1, 4, 1, "9600,N,8,1");
    group(1, 4, 2);
    machine(1, 1, 4, 2, "9600,N,8,1");
    group(2, 6, 0);
    machine(2, 1, 6, 0);
    plus({0, 1, 2, 2});
    fake.serial.result = false;
    fake.serial.failedBranches = {2};
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.BtnSendClick();
    EXPECT_FALSE(d.SendResult());
    EXPECT_EQ(stillChanged(), QList<int>({2, 2}));
}

// A failed Avery Berkel run keeps the marks of all three branches and the branch-1 deletion row,
// even though deletions were requested.
TEST_F(SendDialogTest, AFailedAveryBerkelRunKeepsEveryMarkAndEveryDeletion) {
    group(0, 7, 0);
    machine(0, 1, 7, 0);
    plus({0, 1, 2});
    sql({"INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('9', '1', 1)"});
    fake.avery.result = false;
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.CheckDel->setChecked(true);
    d.BtnSendClick();
    EXPECT_FALSE(d.SendResult());
    EXPECT_EQ(stillChanged(), QList<int>({0, 1, 2}));
    QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM DELETEDPLU") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// The only scale is in branch 2000 and it is flagged, and branch 5 has no scale; the sorted result
// 5, 2000, 2000 shows that 2000 stays a branch of its own.
TEST_F(SendDialogTest, BranchNumbersBeyondThousandAreBranchesOfTheirOwn) {
    group(0, 3, 2000);
    machine(0, 1, 3, 2000);
    plus({2000, 5, 2000});
    fake.duringAstra = [&] { markNotSend(2000); };
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.BtnSendClick();
    EXPECT_EQ(stillChanged(), QList<int>({5, 2000, 2000}));
}

// Nothing took the PLUs: they keep their marks for the day a scale is defined, and the summary
// log says what waits where.
TEST_F(SendDialogTest, NoScalesAtAllKeepsEveryMarkAndSaysSo) {
    // With no NETPARAM rows no family is called, yet the result is true; the marks stay, and the
    // log written in cp1254 gives one line per branch, with the name from SUBETANIM where there is
    // one, such as branch 1.
    sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')"});
    plus({0, 1, 3, 3});
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.BtnSendClick();
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_TRUE(d.SendResult());
    EXPECT_EQ(stillChanged(), QList<int>({0, 1, 3, 3}));
    EXPECT_EQ(dm->IBPLU.recNo(), 0);
    QFile log(db.dir() + "TStatus.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(cp1254::decode(log.readAll()),
              "0 şubesine bağlı terazi yok, 1 PLU bekliyor\r\n"
              "1 - Merkez şubesine bağlı terazi yok, 1 PLU bekliyor\r\n"
              "3 şubesine bağlı terazi yok, 2 PLU bekliyor\r\n");
}

// Which branches a sending served decides which marks it clears: a scale of the family that ran,
// in working order and (for the network families) in a branch the transfers walk.
TEST_F(SendDialogTest, MarksAreClearedOnlyForBranchesWhoseScalesWereServed) {
    // A case has a label for SCOPED_TRACE, the scale setup to run, and the branches expected to
    // keep their marks after PLUs are added to branches 0, 1 and 2.
    struct Case {
        const char* what;
        std::function<void()> scales;
        QList<int> kept;
    };
    // Only the last case keeps {0,1}: a serial scale under branch 2 serves branch 2 even though
    // the table does not hold it, while a network scale under branch 2 serves nothing.
    const std::vector<Case> cases = {
        {"group under branch 0 of a store that named branch 1 only",
         [&] {
             group(0, 3, 0);
             machine(0, 1, 3, 0);
         },
         {1, 2}},
        {"scale out of work",
         [&] {
             group(0, 3, 1);
             machine(0, 1, 3, 1);
             sql({"UPDATE NETPARAM SET NOTWORK = 1"});
         },
         {0, 1, 2}},
        {"scale without an address",
         [&] {
             group(0, 3, 1);
             machine(0, 1, 3, 1, "  ");
         },
         {0, 1, 2}},
        {"network scale under a branch the table does not hold",
         [&] {
             group(0, 3, 2);
             machine(0, 1, 3, 2);
         },
         {0, 1, 2}},
        {"serial scale under a branch the table does not hold",
         [&] {
             group(0, 4, 2);
             machine(0, 1, 4, 2, "9600,N,8,1");
         },
         {0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Clears the three tables so no row carries over from the previous case, and leaves branch
        // 1 as the only branch in the table.
        sql({"DELETE FROM NETPARAM", "DELETE FROM PLUTABLE", "DELETE FROM SUBETANIM",
             "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')"});
        k.scales();
        plus({0, 1, 2});
        TFormSendTerazi d(ctx, nullptr, &fake);
        d.BtnSendClick();
        // Every case counts as a complete sending; only the marks that are cleared differ.
        EXPECT_TRUE(d.SendResult());
        EXPECT_EQ(stillChanged(), k.kept);
    }
}

// Branch 3 is chosen with deletions on: the rows with SUBENO 3 go, the row of branch 1 stays, and
// so does the mark on branch 1's PLU.
TEST_F(SendDialogTest, OneBranchWithDeletionRemovesOnlyThatBranchesDeletedRows) {
    sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Bir')",
         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (3, 'Üç')",
         "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('5', '1', 3)",
         "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('6', '1', 3)",
         "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('5', '1', 1)"});
    group(0, 3, 3);
    machine(0, 1, 3, 3);
    plus({1, 3});
    TFormSendTerazi d(ctx, nullptr, &fake);
    // The "all branches" item comes first, followed by one item per SUBETANIM row, so branch 3 is
    // at index 2.
    ASSERT_EQ(d.ComboSube->count(), 3);
    EXPECT_EQ(d.ComboSube->itemText(0), "0- Tüm şubelere gönder ");
    EXPECT_EQ(d.ComboSube->itemText(2), "3- Üç");
    d.RadSubeOne->setChecked(true);
    d.RadSubeClick();
    d.ComboSube->setCurrentIndex(2);
    ASSERT_TRUE(d.CheckDel->isEnabled());
    d.CheckDel->setChecked(true);
    d.BtnSendClick();
    EXPECT_EQ(fake.lastFields.BranchNo, 3);
    EXPECT_TRUE(fake.lastFields.SendDeleted);
    EXPECT_EQ(stillChanged(), QList<int>({1}));
    QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
    q.exec("SELECT SUBENO, PLUNO FROM DELETEDPLU");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_FALSE(q.next());
}

// Switching to all branches clears the selection (index -1), and switching back leaves no branch
// chosen, so the send is refused with its text and the mark stays.
TEST_F(SendDialogTest, OneBranchWithoutAChosenBranchIsRefused) {
    plus({0});
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.RadSubeOne->setChecked(true);
    d.RadSubeClick();
    d.RadSubeAll->setChecked(true);
    d.RadSubeClick();  // clears the selection
    EXPECT_EQ(d.ComboSube->currentIndex(), -1);
    d.RadSubeOne->setChecked(true);
    d.RadSubeClick();
    d.BtnSendClick();
    EXPECT_EQ(d.lastOutcome(), SendRun::Outcome::Refused);
    EXPECT_TRUE(msg::shown().contains(SendRun::refusalText()));
    EXPECT_EQ(stillChanged(), QList<int>({0}));
}

// One scale type per round: types 3, 0 and 6 enable deletion and the option checked with CheckMes,
// only 0 and 6 also enable CheckMag, types 2, 4 and 7 enable none of them, and CheckDel always
// starts unchecked.
TEST_F(SendDialogTest, OptionsFollowTheScaleKinds) {
    struct Case {
        int type;
        bool del, mag;
    };
    const Case cases[] = {{2, false, false}, {4, false, false}, {7, false, false},
                          {3, true, false},  {0, true, true},   {6, true, true}};
    int grup = 0;
    for (const auto& c : cases) {
        sql({"DELETE FROM NETPARAM"});
        group(grup, c.type);
        machine(grup, 1, c.type);
        ++grup;
        TFormSendTerazi d(ctx, nullptr, &fake);
        EXPECT_EQ(d.CheckDel->isEnabled(), c.del) << c.type;
        EXPECT_EQ(d.CheckMes->isEnabled(), c.del) << c.type;
        EXPECT_EQ(d.CheckMag->isEnabled(), c.mag) << c.type;
        EXPECT_FALSE(d.CheckDel->isChecked());
    }
}

TEST_F(SendDialogTest, SendChoiceDefaultAndPanelsFromParameters) {
    const std::pair<QVariant, bool> cases[] = {
        {1, true}, {2, false}, {0, false}, {QVariant(), false}};
    // PLUGONTIPI 1 makes changed-only the default, while 2, 0 and null do not; SUBEKULLAN_FL 0
    // hides the branch panel and DEPKULLAN_FL 1 shows the department panel, and show() is needed
    // before isVisible can report it.
    for (const auto& [v, changed] : cases) {
        sql({"DELETE FROM VARPARAM"});
        dm->IBTblParam.append();
        dm->IBTblParam.setValue("PLUGONTIPI", v);
        dm->IBTblParam.setValue("SUBEKULLAN_FL", 0);
        dm->IBTblParam.setValue("DEPKULLAN_FL", 1);
        dm->IBTblParam.post();
        TFormSendTerazi d(ctx, nullptr, &fake);
        EXPECT_EQ(d.RadChangeOnly->isChecked(), changed) << v.toString().toStdString();
        d.show();
        EXPECT_FALSE(d.PanelSube->isVisible());  // the sending covers all branches
        EXPECT_TRUE(d.PanelDep->isVisible());
        EXPECT_FALSE(d.choices().oneBranch);
    }
}

// An aborted serial run ends the sending before the Astra XT transfer and before any mark is
// cleared, and the dialog's result stays 0.
TEST_F(SendDialogTest, FileThatCannotBeWrittenStopsBeforeTheBookkeeping) {
    group(0, 4);
    machine(0, 1, 4);
    group(1, 3);
    machine(1, 1, 3);
    plus({0});
    fake.serial.aborted = true;
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.BtnSendClick();
    EXPECT_EQ(d.lastOutcome(), SendRun::Outcome::Aborted);
    EXPECT_EQ(fake.calls, QStringList({"serial"}));  // the Astra XT transfer did not run
    EXPECT_EQ(stillChanged(), QList<int>({0}));
    EXPECT_EQ(d.result(), 0);  // the dialog stays open
}

TEST_F(SendDialogTest, DepartmentChoiceReachesTheTransfersAndWriters) {
    sql({"INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (1, 'Et')",
         "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (4, 'Süt')"});
    dm->IBTblParam.append();
    dm->IBTblParam.setValue("PLUFORDEPT", 1);
    dm->IBTblParam.post();
    group(0, 4);
    machine(0, 1, 4);
    group(1, 0);
    machine(1, 1, 0);
    TFormSendTerazi d(ctx, nullptr, &fake);
    EXPECT_EQ(d.ComboDep->itemText(2), "4 - Süt");
    // Chooses one department, at combo index 2; the fake records what reaches the transfer fields
    // and the serial writer.
    d.RadDepOne->setChecked(true);
    d.RadDepClick();
    d.ComboDep->setCurrentIndex(2);
    d.BtnSendClick();
    EXPECT_EQ(fake.lastFields.ScaleDepartment, 3);
    EXPECT_EQ(fake.lastFields.PluDepartment, 3);
    EXPECT_EQ(fake.serialDep, 3);
    EXPECT_EQ(fake.serialPluDep, 3);
    EXPECT_EQ(fake.serialBranch, -1);  // the "all branches" item means every branch
}

// Branch 9 sits at index 2 and department 7 at index 1; the writers receive 9 and 7, the codes
// rather than the list positions.
TEST_F(SendDialogTest, WritersGetBranchAndDepartmentCodesNotListPositions) {
    sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (5, 'Beş')",
         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (9, 'Dokuz')",
         "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (7, 'Et')"});
    group(0, 4, 9);
    machine(0, 1, 4, 9);
    group(1, 7);
    machine(1, 1, 7);
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.RadSubeOne->setChecked(true);
    d.RadSubeClick();
    d.ComboSube->setCurrentIndex(2);  // "9- Dokuz", the second branch of the list
    d.RadDepOne->setChecked(true);
    d.RadDepClick();
    d.ComboDep->setCurrentIndex(1);  // "7 - Et", the first department of the list
    d.BtnSendClick();
    EXPECT_EQ(fake.serialBranch, 9);
    EXPECT_EQ(fake.averyDep, 7);
}

// An answer of No stops the sending before any transfer, so the only mark stays.
TEST_F(SendDialogTest, AnswerOtherThanYesSendsNothing) {
    plus({0});
    msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::No; });
    TFormSendTerazi d(ctx, nullptr, &fake);
    d.BtnSendClick();
    EXPECT_EQ(stillChanged(), QList<int>({0}));
}
