// The scale tree's marks and the "Terazi durumu" view, driven with QTest on the real window.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "scale/windows/TFrmScaleMain.h"
#include "scale/windows/TScaleStatusView.h"
#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAstraXT.h"
#include "ui/Messages.h"

namespace {

// Each test builds the real window over a temporary database that holds two groups of machines and
// three recorded attempts, with TARVIK_HOME pointing at that database.
class StatusViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // TARVIK_HOME is set before any window is built, so the window opens this test's database;
        // TearDown unsets it so it does not reach later tests.
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        ASSERT_TRUE(db.exec({
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, "
            "0, 3)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
            "DESCRIPTION) VALUES (0, 0, 0, 1, 3, '127.0.24.51', 50021, 5, 'Kasap')",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
            "DESCRIPTION) VALUES (0, 0, 0, 2, 3, '127.0.24.52', 50021, 5, 'Manav')",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 1, "
            "0, 6)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
            "DESCRIPTION) VALUES (0, 0, 1, 1, 6, '127.0.24.53', 5001, 2, 'Firin')",
        }));
        // Ten minutes back, Kasap gets one success and Manav gets a success followed a minute
        // later by a failure. Manav's newest attempt is therefore the failure, and its history
        // lists the failure first with the success below it. Firin gets no attempt.
        const QDateTime t = QDateTime::currentDateTimeUtc().addSecs(-600);
        write({attempt({0, 0, 0, 1}, true, t.addSecs(-60), ""),
               attempt({0, 0, 0, 2}, true, t.addSecs(-60), ""),
               attempt({0, 0, 0, 2}, false, t, "127.0.24.52 teraziye ulaşılamıyor !")});
    }
    // Clearing the message script here keeps the scripted Yes answer from reaching any other test.
    void TearDown() override {
        msg::clearScript();
        qunsetenv("TARVIK_HOME");
    }

    // Every attempt has 12 PLUs to send. A success acknowledges all 12 and a failure only 3, which
    // are the "12" and "3" the history table shows for Manav's failure.
    static status::Attempt attempt(status::ScaleId id, bool ok, const QDateTime& at,
                                   const QString& error) {
        status::Attempt a;
        a.scale = id;
        a.at = at;
        a.operation = "plu";
        a.by = "auto";
        a.toSend = 12;
        a.acked = ok ? 12 : 3;
        a.ok = ok;
        a.error = error;
        return a;
    }
    void write(const QVector<status::Attempt>& attempts) {
        QString error;
        {
            // The connection lives in an inner scope, so its QSqlDatabase handle is gone before
            // closeConnection removes the named connection.
            QSqlDatabase d = status::openConnection("view-test", db.path(), db.settings(), &error);
            ASSERT_TRUE(d.isOpen()) << error.toStdString();
            ASSERT_TRUE(status::writeAttempts(d, attempts, 90, &error)) << error.toStdString();
        }
        status::closeConnection("view-test");
    }
    // Walks the whole tree. It returns the first item whose UserRole+1 data is 1 and whose
    // UserRole data equals the number, or nullptr when no item matches.
    static QTreeWidgetItem* machineItem(TFrmScaleMain& w, int number) {
        for (QTreeWidgetItemIterator it(w.tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).toInt() == 1 &&
                (*it)->data(0, Qt::UserRole).toInt() == number)
                return *it;
        return nullptr;
    }

    TempDatabase db;
};

}  // namespace

// Each machine of the tree carries its state as a mark with an accessible text.
TEST_F(StatusViewTest, TreeMarksEachMachinesLastSending) {
    // The window is never shown; the marks must already be set when it is constructed.
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
    QTreeWidgetItem* ok = machineItem(w, 1);
    QTreeWidgetItem* failed = machineItem(w, 2);
    // 1001 is looked up as the one machine that was given no attempt, so its mark is "never".
    QTreeWidgetItem* never = machineItem(w, 1001);
    ASSERT_TRUE(ok && failed && never);
    EXPECT_EQ(ok->data(0, Qt::UserRole + 2).toString(), "ok");
    EXPECT_TRUE(ok->data(0, Qt::AccessibleDescriptionRole)
                    .toString()
                    .startsWith("Son gönderim başarılı ("));
    EXPECT_EQ(failed->data(0, Qt::UserRole + 2).toString(), "failed");
    EXPECT_TRUE(
        failed->data(0, Qt::AccessibleDescriptionRole)
            .toString()
            .contains(QRegularExpression(
                R"(^Son gönderim başarısız \(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\): 127.0.24.52 teraziye ulaşılamıyor !$)")))
        << failed->data(0, Qt::AccessibleDescriptionRole).toString().toStdString();
    // The tooltip must carry the same text as the accessible description, including the error
    // after the time.
    EXPECT_EQ(failed->toolTip(0), failed->data(0, Qt::AccessibleDescriptionRole).toString());
    EXPECT_EQ(never->data(0, Qt::UserRole + 2).toString(), "never");
    EXPECT_EQ(never->data(0, Qt::AccessibleDescriptionRole).toString(), "Henüz gönderim yapılmadı");
    // The marks differ in colour.
    const QImage green = ok->icon(0).pixmap(16, 16).toImage();
    const QImage red = failed->icon(0).pixmap(16, 16).toImage();
    EXPECT_NE(green.pixelColor(8, 8), red.pixelColor(8, 8));
}

// F8 opens the view from the keyboard; the list shows every scale, and the selected scale's
// history is listed under it, newest first. A date sending from the tree refreshes the marks.
TEST_F(StatusViewTest, StatusViewListsEveryScaleAndTheSelectedOnesHistory) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
    // The window is shown and exposed so that the key clicks below reach it.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.action("ATeraziDurum")->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(w.action("ATeraziDurum")->text(), "Terazi &durumu");
    QTest::keyClick(&w, Qt::Key_F8);
    ASSERT_EQ(w.currentView(), w.statusView());
    QTableWidget* list = w.statusView()->scaleTable();
    // Five NETPARAM rows are inserted but only three scales are listed; the two rows with MAKKODU
    // 0 carry no address and are not counted.
    ASSERT_EQ(list->rowCount(), 3);
    auto text = [](QTableWidget* t, int r, int c) { return t->item(r, c)->text(); };
    EXPECT_EQ(text(list, 0, 2), "Kasap");
    EXPECT_EQ(text(list, 0, 8), "başarılı");
    EXPECT_EQ(text(list, 1, 2), "Manav");
    EXPECT_EQ(text(list, 1, 3), "127.0.24.52");
    EXPECT_EQ(text(list, 1, 8), "başarısız");
    EXPECT_EQ(text(list, 1, 10), "127.0.24.52 teraziye ulaşılamıyor !");
    // Column 7 is filled for Manav even though its last attempt failed, because its earlier
    // success still counts. Firin's column 6 stays empty because it was never tried.
    EXPECT_FALSE(text(list, 1, 7).isEmpty());  // it succeeded once before
    EXPECT_EQ(text(list, 2, 8), "hiç denenmedi");
    EXPECT_TRUE(text(list, 2, 6).isEmpty());
    EXPECT_EQ(list->horizontalHeaderItem(9)->text(), "Bekleyen PLU");

    // Down one row by keyboard: the history of the failing scale, newest first.
    list->setFocus();
    // Moving down one row with the arrow key selects Manav, and the selection change fills the
    // history table below the list.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 1);
    QTableWidget* history = w.statusView()->historyTable();
    ASSERT_EQ(history->rowCount(), 2);
    EXPECT_EQ(text(history, 0, 5), "başarısız");
    EXPECT_EQ(text(history, 0, 3), "12");
    EXPECT_EQ(text(history, 0, 4), "3");
    EXPECT_EQ(text(history, 0, 6), "127.0.24.52 teraziye ulaşılamıyor !");
    EXPECT_EQ(text(history, 1, 5), "başarılı");
    EXPECT_EQ(text(history, 1, 1), "plu");
    EXPECT_EQ(text(history, 1, 2), "auto");

    // The failing scale is back: the date sent from the tree reaches it, and the tree and the
    // view tell it at once.
    scalesim::SimAstraXT sim;
    ASSERT_TRUE(sim.start("127.0.24.52", 50021));
    // Every question box is answered Yes, so the date sending runs without waiting on a dialog.
    msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Yes; });
    ASSERT_TRUE(w.selectNode(2));
    // The slot is called directly, and the tree mark must turn "ok" as soon as it returns, before
    // any view refresh.
    w.BtnDateSendClick();
    EXPECT_EQ(machineItem(w, 2)->data(0, Qt::UserRole + 2).toString(), "ok");
    // Refreshing the view keeps Manav selected in row 1, and its history grows to three attempts,
    // with the new "date" sending made from the "window" listed first.
    w.ATeraziDurumExecute();
    EXPECT_EQ(text(list, 1, 8), "başarılı");
    ASSERT_EQ(list->currentRow(), 1);
    ASSERT_EQ(history->rowCount(), 3);
    EXPECT_EQ(text(history, 0, 1), "date");
    EXPECT_EQ(text(history, 0, 2), "window");
    EXPECT_EQ(text(history, 0, 5), "başarılı");
}
