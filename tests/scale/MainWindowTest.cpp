/*
 * Checks the scale program's main window against a database of example scale groups: the tree it
 * builds, the buttons and data row that follow the selected node, the menu shortcuts, and how the
 * first show picks the comms folder. A last test starts the built program headless with an empty
 * home folder and reads its error output. The fixture points TARVIK_HOME at the temporary database
 * and removes it in TearDown.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "data/AppSettings.h"
#include "scale/windows/TFrmScaleMain.h"
#include "tests/support/TempDatabase.h"

namespace {

// A program folder holding a database with the example scale groups.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        // Group 0 holds machines 1 and 2, and group 1 holds machine 1; each group also has its own
        // row with MAKKODU 0.
        ASSERT_TRUE(db.exec({
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, "
            "0, 3)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT) "
            "VALUES (0, 0, 0, 1, 3, '127.0.0.1', 50021, 5)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT) "
            "VALUES (0, 0, 0, 2, 3, '127.0.0.2', 50021, 5)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 1, "
            "0, 6)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT) "
            "VALUES (0, 0, 1, 1, 6, '127.0.0.3', 5001, 2)",
        }));
    }
    void TearDown() override { qunsetenv("TARVIK_HOME"); }
    TempDatabase db;
};

}  // namespace

TEST_F(MainWindowTest, BuildsTheTreeAndFollowsTheSelection) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
    EXPECT_EQ(w.windowTitle(), "Tarvik terazi iletisim paketi");
    // Two groups sit at the top level. The label of group 1's machine is built from its number, IP
    // and TIMEOUT (2).
    ASSERT_EQ(w.tree()->topLevelItemCount(), 2);
    EXPECT_EQ(w.tree()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(w.tree()->topLevelItem(1)->child(0)->text(0), "1. Terazi : [ 127.0.0.3 : 2]");

    EXPECT_TRUE(w.buttons() == scaletree::Buttons{});
    // Here node numbers follow group × 1000 + machine. 1001 is group 1, machine 1, and 1000 is
    // group 1 itself, which enables no buttons.
    ASSERT_TRUE(w.selectNode(1001));  // the ACLAS machine
    EXPECT_TRUE((w.buttons() == scaletree::Buttons{true, true, true, false, false}));
    // NETPARAM stays on the machine's row for the transfers.
    EXPECT_EQ(w.context().KoraDM->IBTblDefs.asString("IP"), "127.0.0.3");
    ASSERT_TRUE(w.selectNode(2));
    EXPECT_EQ(w.context().KoraDM->IBTblDefs.asString("IP"), "127.0.0.2");
    EXPECT_TRUE((w.buttons() == scaletree::Buttons{true, true, true, true, true}));
    ASSERT_TRUE(w.selectNode(1000));
    EXPECT_TRUE(w.buttons() == scaletree::Buttons{});

    EXPECT_EQ(w.action("ATerTuslar")->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(w.action("ATeraziExport")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(w.action("ATeraziExport")->text(), "Terazilere &gönder");
    EXPECT_EQ(w.action("ADosyadanAl")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(w.action("ADosyadanAl")->text(), "Dosyadan I&mport");
    EXPECT_EQ(w.action("AExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
}

// With only the fixture's rows, the comms folder is the database folder and the producer flag
// stays off.
TEST_F(MainWindowTest, FirstShowSetsTheCommsFolder) {
    {
        TFrmScaleMain w;
        ASSERT_FALSE(w.failed());
        w.FormShow();
        EXPECT_EQ(w.context().MX100_Path, app::DBPath());
        EXPECT_FALSE(w.context().Ac4000_Urt_fl);
    }
    // An Avery Berkel machine (even without a group row of its type) and a producer AC 4000.
    ASSERT_TRUE(db.exec({
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 1, 2, 7)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, PROD_EPROM) VALUES (0, "
        "0, 2, 0, 0, 1)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, PROD_EPROM) VALUES (0, "
        "0, 2, 1, 0, 1)",
    }));
    // A new window reads the added rows: the comms folder moves to mx100Folder(), and PROD_EPROM
    // on the group 2 rows sets Ac4000_Urt_fl.
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    w.FormShow();
    EXPECT_EQ(w.context().MX100_Path, app::mx100Folder());
    EXPECT_TRUE(w.context().Ac4000_Urt_fl);
}

// Runs the built TarvikScale from TARVIK_BIN with the offscreen platform and an empty home, so no
// database is found. Within 60 seconds it must exit non-zero and print to standard error a
// message, prefixed "MSG: ", naming Olvado.GDB in that folder.
TEST(ScaleProgram, HeadlessStartWithoutDatabaseShowsTheMessageAndFails) {
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/TarvikScale");
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("MSG: " + home.path() +
                             "/Olvado.GDB adlı program bilgi dosyası bulunamadı ! "))
        << err.toStdString();
}
