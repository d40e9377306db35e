// The key layout editors, key sending and totals reading from the scale tree, and the sales
// report window, driven as a clerk would with scripted message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "data/TKoraDM.h"
#include "scale/windows/TFormTusEditor.h"
#include "scale/windows/TFrmScaleMain.h"
#include "scale/windows/TSatRaporFrm.h"
#include "scale/windows/TreeButtons.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/AClasRecords.h"
#include "transfer/AcBc4000Records.h"
#include "transfer/TransferClock.h"
#include "ui/Messages.h"
#include "ui/windows/DesktopOpen.h"
#include "ui/windows/Printing.h"
#include "workbook/WorkbookReader.h"

using keys::Family;

namespace {

// Shortens the transfer waits (in milliseconds) so that a connect to a simulator, or a refused or
// silent one, settles within about a second.
class QuickClock : public TransferClock {
public:
    QuickClock() {
        probeConnectMs = 300;
        connectMs = 300;
        readTimeoutMs = 1000;
    }
};

// Loads an expected byte stream kept as hex text under TARVIK_TEST_DATA/transfer. Lines starting
// with '#' are dropped and the rest are joined. All whitespace is then removed, including stray
// carriage returns, which simplified() first turns into spaces, and the hex is decoded. A missing
// file gives an empty array, so the comparison that uses it fails instead of the test crashing.
QByteArray golden(const QString& name) {
    QFile f(qEnvironmentVariable("TARVIK_TEST_DATA") + "/transfer/" + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray hex;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.startsWith('#')) hex += line;
    return QByteArray::fromHex(hex.simplified().replace(" ", ""));
}

// Each test gets a fresh database holding PLUs 12 ('Kuzu incik') and 7 ('Elma'), a context
// pointing at a temporary comms folder, and a scripted message box. A test sets answer before an
// action to steer the next question, then reads lastButtons and msg::shown() afterwards.
class KeyWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // TARVIK_HOME points the program at the temporary database folder; TearDown removes it so
        // no later test inherits it.
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        ASSERT_TRUE(db.exec({
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 0, 12, 'Kuzu "
            "incik')",
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 0, 7, 'Elma')",
        }));
        dm = db.openModule();
        ASSERT_TRUE(dm);
        ctx.KoraDM = dm.get();
        // The trailing slash matters: the helpers below build file names by plain concatenation
        // onto MX100_Path.
        ctx.MX100_Path = comms.path() + "/";
        answer = msg::Answer::Yes;
        // Boxes offering only Ok are always answered Ok. Every other box gets the current value of
        // answer, and its buttons are noted so a test can check that a question, not a notice, was
        // shown.
        msg::setScript([this](const QString&, msg::Buttons b) {
            lastButtons = b;
            return b == msg::Buttons::Ok ? msg::Answer::Ok : answer;
        });
        msg::clearShown();
        desk::clearOpened();
    }
    void TearDown() override {
        msg::clearScript();
        msg::clearShown();
        qunsetenv("TARVIK_HOME");
    }
    // Runs each statement on the data module's connection and commits once at the end, so windows
    // created afterwards read the rows.
    void sql(const QStringList& statements) {
        QSqlQuery q(QSqlDatabase::database(dm->transParamConnection()));
        for (const auto& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        dm->commit();
    }
    // Returns the first column of the first row as an integer, or -1 when the query yields no row.
    int count(const QString& query) {
        QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
        EXPECT_TRUE(q.exec(query)) << query.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Lists the key rows of one group and machine as "KEYDEPSUBE/KEYNUM/KEYCONT/KEYFUNC", sorted
    // by the first two, so a whole layout compares as one list; table 3, key 5 holding PLU 12
    // reads "3/5/12/300".
    QStringList presets(int g, int m) {
        QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
        q.exec(QString("SELECT KEYDEPSUBE, KEYNUM, KEYCONT, KEYFUNC FROM PRESETDEFS WHERE GRUPKODU "
                       "= %1 AND "
                       "MAKKODU = %2 ORDER BY KEYDEPSUBE, KEYNUM")
                   .arg(g)
                   .arg(m));
        QStringList out;
        while (q.next())
            out << QString("%1/%2/%3/%4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toInt())
                       .arg(q.value(3).toInt());
        return out;
    }
    // A stand-in for the serial link program that notes it ran and what the command file held.
    void standIn() {
        QFile f(ctx.MX100_Path + "Olvado");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // cp uses relative names, so ran.cmd lands beside KORA.CMD only when the script runs with
        // the comms folder as its working directory; the tests read it back from MX100_Path.
        f.write("#!/bin/sh\ncp KORA.CMD ran.cmd\nexit 0\n");
        f.close();
        // Owner read, write and execute; without the execute bit the script could not be started
        // as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray commsFile(const QString& name) {
        QFile f(ctx.MX100_Path + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Selects the entry whose item data is the PLU number. activated, the signal a user's choice
    // raises, is then emitted by hand, since setCurrentIndex does not raise it.
    void pick(TFormTusEditor& e, int plu) {
        auto* box = e.findChild<QComboBox*>("EdtPLUKod");
        const int i = box->findData(plu);
        ASSERT_GE(i, 0);
        box->setCurrentIndex(i);
        emit box->activated(i);
    }

    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
    QTemporaryDir comms;
    KoraContext ctx;  // the data module and the comms folder
    msg::Answer answer = msg::Answer::Yes;
    msg::Buttons lastButtons = msg::Buttons::Ok;  // of the box shown last
};

}  // namespace

// Table 0 shows first. Switching the spin box to 3 and clicking tile 5 enables the edit group, and
// picking PLU 12 fills the tile and the name box. Nothing reaches PRESETDEFS until Kaydet; the
// stored row then carries the table in KEYDEPSUBE: "3/5/12/300".
TEST_F(KeyWindowsTest, AcBc3000KeyOfTableThreeSavedAndCleared) {
    {
        TFormTusEditor e(ctx, Family::AcBc3000, 2, 4, 4);
        EXPECT_EQ(e.objectName(), "TFormAcBcTus");
        EXPECT_EQ(e.windowTitle(), "Ac/Bc 3000 Serisi");
        EXPECT_FALSE(e.findChild<QGroupBox*>("GrpEdit")->isEnabled());
        EXPECT_EQ(e.findChild<QLineEdit*>("EdtPLUKodu"), nullptr);
        e.findChild<QSpinBox*>("TblUpDown")->setValue(3);
        EXPECT_EQ(e.findChild<QLabel*>("LblTableWord")->text(), "Üç");
        QTest::mouseClick(e.tile(5), Qt::LeftButton);
        EXPECT_TRUE(e.findChild<QGroupBox*>("GrpEdit")->isEnabled());
        EXPECT_EQ(e.findChild<QLabel*>("LblTusNo")->text(), "5");
        pick(e, 12);
        EXPECT_EQ(e.tile(5)->text(), "    5     12  Kuzu incik");
        EXPECT_EQ(e.findChild<QComboBox*>("EdtPluIsmi")->currentData().toInt(), 12);
        EXPECT_TRUE(presets(2, 4).isEmpty());  // nothing stored before saving
        e.findChild<QPushButton*>("BtnKaydet")->click();
        EXPECT_EQ(e.result(), QDialog::Accepted);
    }
    EXPECT_EQ(presets(2, 4), QStringList{"3/5/12/300"});
    {
        // Reopening starts on table 0 again, so tile 5 stays empty until table 3 is chosen; the
        // saved key is then the selected one.
        TFormTusEditor e(ctx, Family::AcBc3000, 2, 4, 4);
        EXPECT_EQ(e.tile(5)->text(), "    5");  // table 0
        EXPECT_EQ(e.findChild<QLabel*>("LblTableWord")->text(), "Sıfır");
        e.findChild<QSpinBox*>("TblUpDown")->setValue(3);
        EXPECT_EQ(e.tile(5)->text(), "    5     12  Kuzu incik");
        EXPECT_EQ(e.selectedKey(), 5);
        // Cleared through the tiles' context menu.
        e.findChild<QAction*>("TusDelete")->trigger();
        EXPECT_EQ(e.tile(5)->text(), "    5");
        e.findChild<QPushButton*>("BtnKaydet")->click();
    }
    EXPECT_EQ(presets(2, 4), QStringList{"3/5/0/300"});
}

TEST_F(KeyWindowsTest, DeleteAllAsksWhereTheFamilySaysAndStoresNothingUntilSaved) {
    // Two machines of group 1 each hold PLU 7 on key 3.
    sql(
        {"INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 1, 1, 3, 7, 300)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 1, 2, 3, 7, 300)"});
    const QString question =
        "Terazi tuş bilgilerini silmek istediğinizden \r\r           emin misiniz?";
    {
        // The Ac4000 editor asks before clearing. No leaves the tile, Yes empties it, and leaving
        // by BtnExit keeps the stored row untouched.
        TFormTusEditor e(ctx, Family::Ac4000, 1, 1, 0);
        answer = msg::Answer::No;
        e.findChild<QPushButton*>("BtnDelAll")->click();
        EXPECT_EQ(msg::shown(), QStringList{question});
        EXPECT_EQ(e.tile(3)->text(), "    3     7  Elma");
        answer = msg::Answer::Yes;
        e.findChild<QPushButton*>("BtnDelAll")->click();
        EXPECT_EQ(e.tile(3)->text(), "    3");
        EXPECT_EQ(presets(1, 1), QStringList{"0/3/7/300"});
        e.findChild<QPushButton*>("BtnExit")->click();  // closed without saving
    }
    EXPECT_EQ(presets(1, 1), QStringList{"0/3/7/300"});
    msg::clearShown();
    {
        // The AcBc3000 editor clears without a question; saving then writes PLU 0 into the
        // existing row instead of deleting it.
        TFormTusEditor e(ctx, Family::AcBc3000, 1, 2, 4);
        e.findChild<QPushButton*>("BtnDelAll")->click();
        EXPECT_TRUE(msg::shown().isEmpty());
        EXPECT_EQ(e.tile(3)->text(), "    3");
        EXPECT_EQ(presets(1, 2), QStringList{"0/3/7/300"});
        e.findChild<QPushButton*>("BtnKaydet")->click();
    }
    EXPECT_EQ(presets(1, 2), QStringList{"0/3/0/300"});
}

// PLU 99 has no PLUTABLE row, so its tile shows "Bulunamadı". Keys 81 and 176 have no tiles on
// this editor, yet saving leaves their rows in place beside the new key 10.
TEST_F(KeyWindowsTest, MissingPluTypedNumberAndBc4000KeysBeyondTheTiles) {
    sql(
        {"INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 1, 3, 2, 99, 300)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 1, 3, 81, 12, 300)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 1, 3, 176, 7, 300)"});
    {
        TFormTusEditor e(ctx, Family::Bc4000, 1, 3, 1);
        EXPECT_EQ(e.objectName(), "TFormBc4000Tus");
        EXPECT_EQ(e.tile(81), nullptr);
        EXPECT_EQ(e.tile(2)->text(), "    2     99  Bulunamadı");
        EXPECT_EQ(e.selectedKey(), 2);  // the last stored key with a tile
        QTest::mouseClick(e.tile(10), Qt::LeftButton);
        auto* number = e.findChild<QLineEdit*>("EdtPLUKodu");
        ASSERT_TRUE(number);
        // The Bc4000 editor takes the PLU as typed text, and the tile follows the typing before
        // any save, so "7" already shows Elma.
        QTest::keyClicks(number, "7");
        EXPECT_EQ(e.tile(10)->text(), "    10     7  Elma");
        e.findChild<QPushButton*>("BtnKaydet")->click();
    }
    EXPECT_EQ(presets(1, 3),
              (QStringList{"0/2/99/300", "0/10/7/300", "0/81/12/300", "0/176/7/300"}));
}

TEST_F(KeyWindowsTest, WorkbookButtonWritesAndOpensOrNamesTheBadTemplate) {
    // Key 1 of group 1, machine 5 holds PLU 7.
    sql(
        {"INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 1, 5, 1, 7, 300)"});
    TFormTusEditor e(ctx, Family::AClas, 1, 5, 6);
    // With no template in the comms folder, the button writes AClasTus.xlsx there and opens it;
    // cell (1,1) holds the key's PLU and name.
    e.findChild<QPushButton*>("ToolButton1")->click();
    EXPECT_EQ(desk::opened(), QStringList{QDir(comms.path()).filePath("AClasTus.xlsx")});
    workbook::CellTexts cells;
    QString error;
    ASSERT_TRUE(workbook::readCells(comms.filePath("AClasTus.xlsx"), &cells, &error));
    EXPECT_EQ(cells, (workbook::CellTexts{{{1, 1}, "7          Elma"}}));

    // A file named AClas.xlsx in the comms folder is taken as the template. One that is not a zip
    // makes the button show a single message naming that path with native separators, and nothing
    // is opened.
    QFile bad(comms.filePath("AClas.xlsx"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no zip");
    bad.close();
    desk::clearOpened();
    e.findChild<QPushButton*>("ToolButton1")->click();
    EXPECT_TRUE(desk::opened().isEmpty());
    ASSERT_EQ(msg::shown().size(), 1);
    EXPECT_TRUE(msg::shown()[0].contains(QDir::toNativeSeparators(comms.filePath("AClas.xlsx"))));
}

// NOTWORK = 1 marks the machine as off, so the send stops at the notice and the simulator receives
// nothing. Node 1001 matches group 1, machine 1, the row inserted here.
TEST_F(KeyWindowsTest, SendingKeysOfADisabledAstraXTIsRefused) {
    scalesim::SimAstraXT sim;
    ASSERT_TRUE(sim.start("127.0.41.1", 50021));
    sql(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
         "NOTWORK) "
         "VALUES (0, 0, 1, 1, 3, '127.0.41.1', 50021, 5, 1)"});
    QuickClock clock;
    treebuttons::sendKeys(ctx, 1001, &clock);
    EXPECT_EQ(msg::shown(), QStringList{"Terazi devre dışı !"});
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST_F(KeyWindowsTest, SendingKeysReachesTheNetworkScales) {
    scalesim::SimAstraXT astra;
    ASSERT_TRUE(astra.start("127.0.41.2", 50021));
    scalesim::SimAcBc4000 acbc;
    // Port 0 lets the simulator take a free port; port() reads it back into the NETPARAM row
    // below.
    ASSERT_TRUE(acbc.start("127.0.41.3", 0));
    scalesim::SimAClas aclas;
    ASSERT_TRUE(aclas.start("127.0.41.4", 5001));
    sql(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
         "NOTWORK) "
         "VALUES (0, 0, 2, 3, 3, '127.0.41.2', 50021, 5, 0)",
         QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                 "TIMEOUT, NOTWORK) "
                 "VALUES (0, 0, 2, 4, 1, '127.0.41.3', %1, 5, 0)")
             .arg(acbc.port()),
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
         "NOTWORK) "
         "VALUES (0, 0, 2, 5, 6, '127.0.41.4', 5001, 5, 0)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 2, 3, 14, 1234, 300)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 2, 4, 12, 1234, 300)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 2, 5, 85, 1234, 300)"});
    QuickClock clock;
    // Nodes 2003 to 2005 match group 2, machines 3 to 5. The first question comes with Yes and
    // Cancel, and Cancel sends nothing.
    answer = msg::Answer::Cancel;  // the question refused: nothing goes out
    treebuttons::sendKeys(ctx, 2003, &clock);
    EXPECT_EQ(lastButtons, msg::Buttons::YesCancel);
    EXPECT_TRUE(astra.received().isEmpty());
    answer = msg::Answer::Yes;
    for (int node : {2003, 2004, 2005}) treebuttons::sendKeys(ctx, node, &clock);

    // Only the accepted send of node 2003 reaches the AstraXT, over three connections. The second
    // must carry the stored key layout byte for byte as the golden file records it.
    const QList<QByteArray> a = astra.connections();
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[1], golden("key_layout_14_1234.hex"));
    QMap<int, qint64> keys;
    keys[12] = 1234;
    ASSERT_EQ(acbc.connections().size(), 1);
    // The AcBc4000 gets one connection, equal to a key-type frame holding key 12 → 1234 as built
    // here with acbc::Frame, KeyType and KeyRecords.
    EXPECT_EQ(acbc.connections()[0], acbc::Frame(acbc::KeyType(), acbc::KeyRecords(keys, false)));
    QMap<int, qint64> aclasKeys;
    aclasKeys[85] = 1234;
    const QList<QByteArray> d = aclas.datagrams();
    // For each j of 1, 2 and 3, some datagram must hold the key block for key 85 → 1234; their
    // order among the datagrams is not checked.
    for (int j = 1; j <= 3; ++j)
        EXPECT_TRUE(std::any_of(d.begin(), d.end(), [&](const QByteArray& g) {
            return g.contains(aclas::KeyBlock(aclasKeys, j));
        })) << j;
    const QStringList questions(
        3, "Tuş bilgilerini teraziye göndermek istediğinizden \r                  emin misiniz?");
    // Four questions in all: the refused one, then one per node.
    EXPECT_EQ(msg::shown(), QStringList{questions[0]} + questions);
}

// Serial machines are reached through files in the comms folder and the link program, not sockets,
// so no clock is passed.
TEST_F(KeyWindowsTest, SendingKeysOfSerialScalesWritesTheFilesAndStartsTheLink) {
    standIn();
    sql(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, PORT, DESCRIPTION, "
         "NOTWORK) "
         "VALUES (0, 0, 3, 1, 4, 0, 'Kasap', 0)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, PORT, DESCRIPTION, "
         "NOTWORK) "
         "VALUES (0, 0, 3, 2, 2, 1, 'Manav', 0)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 3, 1, 5, 12, 300)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
         "(0, 3, 2, 5, 7, 300)"});
    treebuttons::sendKeys(ctx, 3001);
    const QByteArray acbcCmd = commsFile("ran.cmd");
    EXPECT_FALSE(acbcCmd.isEmpty());
    // ran.cmd equal to KORA.CMD shows the link program ran after the command file was complete.
    EXPECT_EQ(acbcCmd, commsFile("KORA.CMD"));
    EXPECT_TRUE(commsFile("NETWORK.DEF").contains("Kasap"))
        << commsFile("NETWORK.DEF").toStdString();
    // Removed so that the second send's copy is read fresh, not the first one's.
    QFile::remove(ctx.MX100_Path + "ran.cmd");

    treebuttons::sendKeys(ctx, 3002);
    EXPECT_FALSE(commsFile("ran.cmd").isEmpty());
    // The second machine's type writes another command and its own control and template files.
    EXPECT_NE(commsFile("ran.cmd"), acbcCmd);
    for (const char* f : {"SYSCFG.CTL", "FILEDEF.CTL", "GENERAL.CTL", "DEFAULT.CTL", "INPUT.TPL"})
        EXPECT_TRUE(QFile::exists(ctx.MX100_Path + f)) << f;
    EXPECT_EQ(msg::shown().size(), 2);  // the two questions, no error
}

TEST_F(KeyWindowsTest, ReportOfAnAcBc3000WritesTheTotalsCommandAndLeavesTransTableAlone) {
    sql(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 4, 0, "
         "4)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, PORT, DESCRIPTION, "
         "NOTWORK) "
         "VALUES (0, 0, 4, 1, 4, 0, 'Kasap', 0)",
         "INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, WEIGHT, QUANTITY, PRICE) VALUES "
         "('2026-12-13', 1, '12', 1, 0, 5)"});
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    w.FormShow();  // the window picks its comms folder; the stand-in goes there
    ctx.MX100_Path = w.context().MX100_Path;
    standIn();
    // Triggered on a group, the report action only shows the notice, and the link program is not
    // started.
    ASSERT_TRUE(w.selectNode(0));  // the only group
    EXPECT_FALSE(w.findChild<QPushButton*>("BtnRapor")->isEnabled());
    w.action("RaporBilgial")->trigger();
    EXPECT_EQ(msg::shown(), QStringList{"Rapor almak için terazi seçimi yapmalısınız !"});
    EXPECT_TRUE(commsFile("ran.cmd").isEmpty());

    msg::clearShown();
    ASSERT_TRUE(w.selectNode(4001));
    // BtnRapor is off here, yet the menu action still works: it asks with Yes and Cancel and
    // writes the GETTOTALS command for PLU totals.
    EXPECT_FALSE(w.findChild<QPushButton*>("BtnRapor")->isEnabled());  // not a network scale
    w.action("RaporBilgial")->trigger();
    EXPECT_EQ(
        msg::shown(),
        QStringList{
            "Teraziden Rapor bilgisini almak istediğinizden \r                  emin misiniz?"});
    EXPECT_EQ(lastButtons, msg::Buttons::YesCancel);
    EXPECT_EQ(commsFile("ran.cmd"), QByteArray("\"GETTOTALS\",\"PLU\"\r\n"));
    // Nothing came back, so TRANSTABLE keeps its one row, neither cleared nor added to.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TRANSTABLE"), 1);
}

// The second read on the same day adds to the first on a single line for PLU 12. Quantity is 2 + 1
// = 3, weight 1500 + 500 = 2000 reported as 2.0, and price 4500 + 1500 = 6000 reported as 60.
TEST_F(KeyWindowsTest, AstraXTReadTwiceOnOneDayAddsUp) {
    scalesim::SimAstraXT sim;
    ASSERT_TRUE(sim.start("127.0.41.5", 50021));
    sim.setTotals({{12, 2, 1500, 4500}});
    sql(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
         "NOTWORK) "
         "VALUES (0, 0, 5, 1, 3, '127.0.41.5', 50021, 5, 0)"});
    QuickClock clock;
    treebuttons::readTotals(ctx, true, 5001, QDateTime::currentDateTime(), &clock);
    sim.setTotals({{12, 1, 500, 1500}});
    treebuttons::readTotals(ctx, true, 5001, QDateTime::currentDateTime(), &clock);
    const auto r = salesreport::query(*dm, QDate::currentDate(), QDate::currentDate());
    ASSERT_EQ(r.days.size(), 1);
    ASSERT_EQ(r.days[0].lines.size(), 1);
    EXPECT_EQ(r.days[0].lines[0].pluKodu.trimmed(), "12");
    EXPECT_DOUBLE_EQ(r.days[0].lines[0].weight, 2.0);
    EXPECT_DOUBLE_EQ(r.days[0].lines[0].quantity, 3);
    EXPECT_DOUBLE_EQ(r.days[0].lines[0].price, 60);
}

TEST_F(KeyWindowsTest, SalesReportWindow) {
    // Three sales on three days: 450.25 on 30.11, 20 on 01.12 and 10 on 02.12 from machine 2.
    sql(
        {"INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, DEPKODU, INFO, WEIGHT, QUANTITY, "
         "PRICE) "
         "VALUES ('2026-11-30', 1, '12', 1, 'Kuzu', 1.5, 0, 450.25)",
         "INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, DEPKODU, INFO, WEIGHT, QUANTITY, "
         "PRICE) "
         "VALUES ('2026-12-01', 1, '7', 1, 'Elma', 2, 3, 20)",
         "INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, DEPKODU, INFO, WEIGHT, QUANTITY, "
         "PRICE) "
         "VALUES ('2026-12-02', 2, '7', 1, 'Elma', 1, 1, 10)"});
    QTemporaryDir home;
    TSatRaporFrm f(*dm, home.path());
    EXPECT_EQ(f.windowTitle(), "Satış raporu");
    EXPECT_EQ(f.EdtDate1->date(), QDate::currentDate());
    // Start after end, though "02.11.2026" > "01.12.2026" as texts.
    f.EdtDate1->setDate(QDate(2026, 12, 2));
    f.EdtDate2->setDate(QDate(2026, 12, 1));
    f.findChild<QPushButton*>("BtnRapor")->click();
    EXPECT_EQ(msg::shown(), QStringList{"Başlangıç tarihi, bitiş tarihinden küçük olmalıdır ! "});
    // A refused range leaves the grid empty.
    EXPECT_EQ(f.RepGrid->topLevelItemCount(), 0);

    f.EdtDate1->setDate(QDate(2026, 12, 1));
    f.findChild<QPushButton*>("BtnRapor")->click();
    // A one-day range gives the day node and the grand total.
    ASSERT_EQ(f.RepGrid->topLevelItemCount(), 2);  // one day and the grand total
    EXPECT_EQ(f.RepGrid->topLevelItem(0)->text(0), "Tarih : 01.12.2026");

    f.EdtDate1->setDate(QDate(2026, 11, 2));
    f.EdtDate2->setDate(QDate(2026, 12, 2));
    f.findChild<QPushButton*>("BtnRapor")->click();
    // 02.11 to 02.12 covers all three days plus the total: 450.25 + 20 + 10 = 480.25. Index 1 is
    // 01.12, whose children are the Elma line and the day's footer.
    ASSERT_EQ(f.RepGrid->topLevelItemCount(), 4);
    QTreeWidgetItem* day = f.RepGrid->topLevelItem(1);
    ASSERT_EQ(day->childCount(), 2);
    EXPECT_EQ(day->child(0)->text(3), "Elma");
    // On screen, amounts carry a decimal comma and the currency name, while the workbook below
    // stores the plain number "480.25".
    EXPECT_EQ(day->child(0)->text(6), "20,00 YTL");
    EXPECT_EQ(day->child(1)->text(4), "2,000");  // the day's footer
    EXPECT_TRUE(day->isExpanded());
    EXPECT_EQ(f.RepGrid->topLevelItem(3)->text(6), "480,25 YTL");

    // BtnExcel writes KoraRpr.xlsx into the folder given to the window and opens it; row 1 is the
    // first day's heading and row 2 its line.
    f.findChild<QPushButton*>("BtnExcel")->click();
    const QString xlsx = QDir(home.path()).filePath("KoraRpr.xlsx");
    EXPECT_EQ(desk::opened(), QStringList{xlsx});
    workbook::CellTexts cells;
    QString error;
    ASSERT_TRUE(workbook::readCells(xlsx, &cells, &error));
    EXPECT_EQ(cells.value({1, 0}), "Tarih : 30.11.2026");
    EXPECT_EQ(cells.value({2, 3}), "Kuzu");
    EXPECT_EQ(cells.value({10, 6}), "480.25");

    const QString pdf = home.filePath("report.pdf");
    // Redirects printing into this file. It is cleared right after so that no later print goes
    // there.
    printing::setPdfPath(pdf);
    f.findChild<QPushButton*>("BtnYaz")->click();
    printing::setPdfPath(QString());
    EXPECT_EQ(printing::lastPdf(), pdf);
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(p.readAll().startsWith("%PDF"));
}

TEST_F(KeyWindowsTest, MainWindowOpensTheEditorOfTheType) {
    sql(
        {"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 6, 0, "
         "7)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP) VALUES (0, 0, 6, "
         "1, 7, '10.0.0.9')"});
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    ASSERT_TRUE(w.selectNode(6001));
    QString opened;
    // Posted with zero delay, this runs while the double-click handler is still blocked on the
    // open editor. It notes the visible editor's name and clicks BtnExit so that the handler
    // returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TFormTusEditor*>(top); d && d->isVisible()) {
                opened = d->objectName();
                d->findChild<QPushButton*>("BtnExit")->click();
            }
    });
    // Node 6001 is machine 1 of group 6, whose type opens the editor named TFormAClasTus.
    w.TerGrupTVDblClick(w.tree()->currentItem());
    EXPECT_EQ(opened, "TFormAClasTus");
}
