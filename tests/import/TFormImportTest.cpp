/*
 * Tests the import dialog TFormImport against an ImportEnv database, either by calling its button
 * handlers directly or, once the window is shown, through real clicks and keys. SetUp scripts
 * every message box to answer Ok, so runs proceed with no user and each shown text can be read
 * back through msg::shown; TearDown removes the script. A start (BtnAktarClick) imports into the
 * open transaction and fills the grid, Save (BtnKaydetClick) commits and accepts, and Cancel or
 * Esc rolls back and rejects. The multi-file tests check how choosing a branch in the combo sets
 * SubeNum and the file name, and how a refused choice keeps the branch in force.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "import/windows/TFormImport.h"
#include "tests/import/ImportTestUtil.h"
#include "ui/Messages.h"

using namespace importtest;
using Status = ImportEngine::Result::Status;

namespace {

class TFormImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.ok()) << qPrintable(env.db().error());
        // Answering Ok to every box also turns on the keeping of shown texts, which only happens
        // while a script is set (see the last test).
        msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
        // Drops texts kept by an earlier test, so each test sees only its own messages.
        msg::clearShown();
    }
    // Leaves no script behind, so unscripted code outside this fixture shows its boxes as usual.
    void TearDown() override { msg::clearScript(); }

    QString file3() {
        // Field 1 is the PLU number, so the lines arrive out of order (3, 1, 2) with the names C,
        // A, B; a grid sorted by PLU number then reads A, B, C.
        return env.writeLines("PLU.TXT", {hostLine({"3", "", "1", "1", "0", "", "", "", "C"}),
                                          hostLine({"1", "", "1", "2", "0", "", "", "", "A"}),
                                          hostLine({"2", "", "1", "1", "0", "", "", "", "B"})});
    }
    // Owns the temporary database, its data module, the parameter row and the folder the test
    // files are written to.
    ImportEnv env;
};

}  // namespace

TEST_F(TFormImportTest, CreationInSingleFileMode) {
    // In single-file mode the IMPORTDOSYA parameter becomes the window's file name, as the check
    // on fileName() shows.
    env.setParams({{"IMPORTDOSYA", "/srv/host/PLU.TXT"}});
    TFormImport w(env.dm());
    EXPECT_EQ(w.windowTitle(), "Dosyadan Import");
    EXPECT_EQ(w.size(), QSize(713, 487));
    EXPECT_EQ(w.fileName(), "/srv/host/PLU.TXT");
    // The branch combo stays off outside multi-file mode, and Save stays off until a run has
    // produced rows.
    EXPECT_FALSE(w.CmbSube->isEnabled());
    EXPECT_FALSE(w.BtnKaydet->isEnabled());
    EXPECT_EQ(w.STRecCnt->text(), "0");
    EXPECT_EQ(w.SubeNum, 0);
    EXPECT_EQ(w.BtnAktar->text(), "&Aktarima basla");
    EXPECT_EQ(w.BtnKaydet->text(), "&Aktarimlari kaydet");
    EXPECT_EQ(w.BtnExit->text(), QStringLiteral("I&ptal et ve çik"));
}

// Unattended: set the branch and the file, start, save.
TEST_F(TFormImportTest, UnattendedStartAndSaveCommit) {
    TFormImport w(env.dm());
    // Fixing the import number makes the SELECTED mark of the run's rows predictable (4321).
    w.setImpNoSource([] { return 4321u; });
    w.SubeNum = 0;
    w.setFileName(file3());
    // Called directly on a window that is never shown, as an unattended run would drive it.
    w.BtnAktarClick();
    EXPECT_EQ(w.lastResult().status, Status::Completed);
    EXPECT_EQ(w.ImpNo, 4321u);
    EXPECT_EQ(w.STRecCnt->text(), "3");
    EXPECT_TRUE(w.BtnKaydet->isEnabled());
    // The grid holds the run's rows by PLU number, then department.
    QSqlQueryModel* m = w.gridModel();
    ASSERT_EQ(m->rowCount(), 3);
    QStringList order;
    // Column 3 holds the name (header "Tanimi"), so reading it row by row gives the sort order.
    for (int r = 0; r < 3; ++r) order << m->data(m->index(r, 3)).toString();
    EXPECT_EQ(order, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Tanimi");
    EXPECT_EQ(m->headerData(11, Qt::Horizontal).toString(), QStringLiteral("Raf ömrü"));
    EXPECT_TRUE(w.RepGrid->isColumnHidden(23));  // SELECTED
    EXPECT_FALSE(w.RepGrid->isColumnHidden(0));
    // While the grid is up, IBPLU is narrowed to the rows marked with this run's import number.
    EXPECT_TRUE(env.dm().IBPLU.filtered());
    EXPECT_EQ(env.dm().IBPLU.filter(), "SELECTED = 4321");

    // Save commits the run, accepts the dialog and clears the IBPLU filter.
    w.BtnKaydetClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(env.dm().IBPLU.filtered());
    // A rollback after the commit has nothing to undo, so the count below proves the rows were
    // committed.
    env.dm().rollback();  // nothing left to drop: it was committed
    EXPECT_EQ(env.count("PLUTABLE", "SELECTED = 4321"), 3);
    // A clean run and save show no message at all.
    EXPECT_TRUE(msg::shown().isEmpty());
}

TEST_F(TFormImportTest, CancelRollsBackTheRun) {
    // An existing row that the import overwrites; the dump taken next is what Cancel must bring
    // back.
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'OLD')"});
    const QStringList before = env.dump("PLUTABLE");
    TFormImport w(env.dm());
    w.setFileName(file3());
    w.BtnAktarClick();
    // During the run the change is already visible inside the open transaction.
    EXPECT_EQ(env.plu(1, "PLUISMI", 2), "A");
    // Cancel rolls the whole run back, so the table equals its dump from before the run.
    w.BtnExitClick();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(env.dump("PLUTABLE"), before);
}

// An empty file in rebuild mode counts no line, so Save stays off; Cancel still drops the
// emptying of the table.
TEST_F(TFormImportTest, EmptyFileInRebuildModeAndCancel) {
    // PLU_REFRESH 0 selects rebuild mode, in which the run first empties the table.
    env.setParams({{"PLU_REFRESH", 0}});
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'OLD')"});
    TFormImport w(env.dm());
    w.setFileName(env.writeFile("empty.txt", QByteArray()));
    w.BtnAktarClick();
    EXPECT_EQ(w.STRecCnt->text(), "0");
    EXPECT_FALSE(w.BtnKaydet->isEnabled());
    // An empty file does not empty the table.
    EXPECT_EQ(env.count("PLUTABLE"), 1);
    // The run reports the empty file with exactly one message.
    EXPECT_EQ(msg::shown().size(), 1);
    w.BtnExitClick();
    EXPECT_EQ(env.count("PLUTABLE"), 1);
    // Committing after Cancel keeps what the rollback left, so the old row must still be the only
    // one.
    env.dm().commit();
    EXPECT_EQ(env.count("PLUTABLE"), 1);
}

TEST_F(TFormImportTest, MessagesOfTheRunAreShown) {
    TFormImport w(env.dm());
    // Each of the three starts fails in its own way: no file name, a file that does not exist,
    // then a file whose second line has '1.2.3' in the PLU field.
    w.setFileName("");
    w.BtnAktarClick();
    w.setFileName(env.folder() + "nope.txt");
    w.BtnAktarClick();
    w.setFileName(env.writeLines(
        "bad.txt", {hostLine({"1", "", "1", "1", "0"}), hostLine({"1.2.3", "", "1", "1", "0"})}));
    w.BtnAktarClick();
    EXPECT_EQ(msg::shown(),
              (QStringList{QStringLiteral("Import dosya adı girilmemiş !"),
                           QStringLiteral("Import dosyası adı bulunamadı veya dosya açılamıyor !"),
                           QStringLiteral(
                               "Satır 2, alan 1 (PLU no): '1.2.3' geçerli bir tam sayı değil !")}));
    // The run stopped and was rolled back: there is nothing to save, and Save keeps nothing.
    EXPECT_EQ(w.STRecCnt->text(), "1");
    EXPECT_FALSE(w.BtnKaydet->isEnabled());
    // Save is called even though its button is off, and it still keeps nothing.
    w.BtnKaydetClick();
    EXPECT_FALSE(w.saved());
    // After a rollback the table is empty, so no row from the failed run was ever committed.
    env.dm().rollback();
    EXPECT_EQ(env.count("PLUTABLE"), 0);
}

TEST_F(TFormImportTest, MultiFileBranchChoice) {
    const QString f3 = file3();
    // In multi-file mode IMPORTDOSYA is not used: the file comes from the chosen branch, so
    // fileName() starts empty.
    env.setParams({{"MULTIFILEMODE", 1}, {"IMPORTDOSYA", "/x/y.txt"}});
    // Branch 3 has a real file, branch 1 a NULL file name and branch 2 a missing file; PLU 77 of
    // branch 3 must be gone after branch 3's run.
    env.sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (3, 'Merkez', '" + f3 +
                 "')",
             "INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, 'Bos', NULL)",
             "INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (2, 'Yok', "
             "'/no/such/file.txt')",
             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (3, 1, 77, 'GONE')"});
    TFormImport w(env.dm());
    EXPECT_TRUE(w.CmbSube->isEnabled());
    QStringList items;
    for (int i = 0; i < w.CmbSube->count(); ++i) items << w.CmbSube->itemText(i);
    // A "0-YOK" entry comes first, then one "code-name" entry per branch in code order.
    EXPECT_EQ(items, (QStringList{"0-YOK", "1-Bos", "2-Yok", "3-Merkez"}));
    // The list starts on "0-YOK", so no branch is chosen and a start is refused with the message
    // checked next.
    EXPECT_EQ(w.CmbSube->currentIndex(), 0);
    EXPECT_EQ(w.fileName(), "");

    // Start without a branch.
    w.BtnAktarClick();
    EXPECT_EQ(msg::shown().value(0), QStringLiteral("Lütfen geçerli bir şube seçiniz !"));

    msg::clearShown();
    // CmbSubeChange takes the combo index; index 3 is "3-Merkez", which sets both the branch and
    // its file.
    w.CmbSubeChange(3);
    EXPECT_EQ(w.SubeNum, 3);
    EXPECT_EQ(w.fileName(), f3);
    // Indexes 1, 2 and 0 are the NULL file, the missing file and "0-YOK"; each is refused with its
    // own message and leaves branch 3 in force.
    w.CmbSubeChange(1);
    w.CmbSubeChange(2);
    w.CmbSubeChange(0);
    EXPECT_EQ(msg::shown(), (QStringList{QStringLiteral("Şube import dosya adı girilmemiş !"),
                                         QStringLiteral("Şube dosyası bulunamadı !\r"
                                                        "/no/such/file.txt"),
                                         QStringLiteral("Şube bulunamadı !")}));
    EXPECT_EQ(w.SubeNum, 3);  // each failed choice kept the old branch
    EXPECT_EQ(w.fileName(), f3);
    // The branch lookups leave IBSube unfiltered.
    EXPECT_FALSE(env.dm().IBSube.filtered());

    w.BtnAktarClick();
    EXPECT_EQ(w.lastResult().status, Status::Completed);
    EXPECT_EQ(w.gridModel()->rowCount(), 3);
    // Branch 3 holds exactly the three imported rows, since its old PLU 77 was removed before the
    // import.
    EXPECT_EQ(env.count("PLUTABLE", "SUBENO = 3"), 3);  // 77 removed first
    w.BtnKaydetClick();
}

// The user picks branches in the list; a refused one gives way to the branch in force.
TEST_F(TFormImportTest, ARefusedBranchChoiceShowsTheBranchInForce) {
    const QString f3 = file3();
    env.setParams({{"MULTIFILEMODE", 1}});
    env.sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (3, 'Merkez', '" + f3 +
                 "')",
             "INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (4, 'Bos', NULL)",
             "INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (5, 'Yok', "
             "'/no/such/file.txt')"});
    TFormImport w(env.dm());
    // The window is shown so that key clicks reach the focused combo.
    w.show();
    // "0-YOK" plus the three branches 3, 4 and 5.
    ASSERT_EQ(w.CmbSube->count(), 4);  // 0-YOK, 3, 4, 5
    w.CmbSube->setFocus();
    struct Step {
        Qt::Key key;
        QString message;  // empty: accepted
        QString shown;    // the list's text afterwards
        int subeNum;
    };
    // Each step presses a key on the list, then checks the message, the text the list shows
    // afterwards, the branch in force and the file name.
    const Step steps[] = {
        // From "0-YOK": branch 3 has its file.
        {Qt::Key_Down, "", "3-Merkez", 3},
        {Qt::Key_Down, "Şube import dosya adı girilmemiş !", "3-Merkez", 3},
        // The list stands on 3 again; the last item is branch 5, whose file is missing.
        {Qt::Key_End, "Şube dosyası bulunamadı !\r/no/such/file.txt", "3-Merkez", 3},
        // "0-YOK" names no branch of the table: refused too, branch 3 stays in force.
        {Qt::Key_Home, "Şube bulunamadı !", "3-Merkez", 3},
    };
    for (const Step& s : steps) {
        msg::clearShown();
        QTest::keyClick(w.CmbSube, s.key);
        // The expected list text is streamed with a failing check, so a failure names its step.
        EXPECT_EQ(msg::shown(), s.message.isEmpty() ? QStringList() : QStringList{s.message})
            << s.shown.toStdString();
        EXPECT_EQ(w.CmbSube->currentText(), s.shown);
        EXPECT_EQ(w.SubeNum, s.subeNum);
        // Branch 3's file stays the window's file through every refused step.
        EXPECT_EQ(w.fileName(), f3);
    }
}

TEST_F(TFormImportTest, MultiFileWithoutBranchesDisablesTheCombo) {
    env.setParams({{"MULTIFILEMODE", 1}});
    TFormImport w(env.dm());
    // With no rows in SUBETANIM not even "0-YOK" is added, and the combo is turned off.
    EXPECT_EQ(w.CmbSube->count(), 0);
    EXPECT_FALSE(w.CmbSube->isEnabled());
}

// Cancel pressed while a run is going stops it between lines and rolls it back.
TEST_F(TFormImportTest, CancelDuringARun) {
    QList<QByteArray> lines;
    // 3000 lines make the run long enough for the cancel to arrive before it ends.
    for (int i = 1; i <= 3000; ++i) lines << hostLine({QString::number(i), "", "1", "1", "0"});
    TFormImport w(env.dm());
    w.setFileName(env.writeLines("big.txt", lines));
    // A zero-delay timer fires only when the event loop runs; the test expects the run to let it
    // run between lines, so Cancel arrives mid-run.
    QTimer::singleShot(0, &w, [&w] { w.BtnExitClick(); });
    w.BtnAktarClick();
    EXPECT_EQ(w.lastResult().status, Status::Aborted);
    EXPECT_LT(w.lastResult().lines, 3000);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // The lines read before the cancel were rolled back as well.
    EXPECT_EQ(env.count("PLUTABLE"), 0);
}

// The automatic mode drives one window through several branch files, each started and saved.
TEST_F(TFormImportTest, OneWindowImportsSeveralBranchesUnattended) {
    env.setParams({{"MULTIFILEMODE", 1}});
    const QString a =
        env.writeLines("A.TXT", {hostLine({"1", "", "1", "1", "0", "", "", "", "A"})});
    const QString b =
        env.writeLines("B.TXT", {hostLine({"1", "", "2", "1", "0", "", "", "", "B"}),
                                 hostLine({"2", "", "2", "1", "0", "", "", "", "B2"})});
    // These branches have no file names; the test sets the file on the window directly and
    // bypasses the combo.
    env.sql({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Bir')",
             "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'Iki')"});
    TFormImport w(env.dm());
    quint32 next = 100;
    // Each run takes the next number, so the first run marks its rows 100 and the second 101.
    w.setImpNoSource([&next] { return next++; });
    w.SubeNum = 1;
    w.setFileName(a);
    w.BtnAktarClick();
    w.BtnKaydetClick();
    w.SubeNum = 2;
    w.setFileName(b);
    w.BtnAktarClick();
    EXPECT_EQ(w.ImpNo, 101u);
    // The grid shows only the second run's two rows, not the row saved by the first run.
    EXPECT_EQ(w.gridModel()->rowCount(), 2);
    w.BtnKaydetClick();
    env.dm().rollback();
    // The filter "1 = 1" matches every row: one from branch 1 and two from branch 2, all
    // committed.
    EXPECT_EQ(env.dump("PLUTABLE", "1 = 1").size(), 3);
    EXPECT_EQ(env.plu(1, "PLUISMI", 1, 1), "A");
    // Each branch's rows carry the import number of their own run in SELECTED.
    EXPECT_EQ(env.plu(1, "SELECTED", 1, 1), "100");
    EXPECT_EQ(env.plu(2, "SELECTED", 1, 2), "101");
    EXPECT_TRUE(msg::shown().isEmpty());
}

// Shown: the buttons drive the same operations; Esc cancels like "I&ptal et ve çik".
TEST_F(TFormImportTest, ShownWindowButtonsAndEsc) {
    // The existing row that both blocks below start from.
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'OLD')"});
    {
        // Each window sits in its own block, so it is destroyed before the rollback and the checks
        // that follow.
        TFormImport w(env.dm());
        w.setFileName(file3());
        w.show();
        w.BtnAktar->click();
        EXPECT_EQ(w.STRecCnt->text(), "3");
        w.BtnKaydet->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    env.dm().rollback();
    // The old row plus the three rows of file3, all committed by the Save button.
    EXPECT_EQ(env.count("PLUTABLE"), 4);
    {
        TFormImport w(env.dm());
        w.setFileName(
            env.writeLines("D.TXT", {hostLine({"1", "", "9", "1", "0", "", "", "", "NEW"})}));
        w.show();
        w.BtnAktar->click();
        // Before Esc, the run has overwritten the old row's name with NEW inside the open
        // transaction.
        EXPECT_EQ(env.plu(1, "PLUISMI"), "NEW");
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    // Esc rolled the run back, so the old name is back.
    EXPECT_EQ(env.plu(1, "PLUISMI"), "OLD");
}

// The message seam keeps the texts only while a test scripts the boxes: a program running for
// days would keep every message it ever showed.
TEST_F(TFormImportTest, MessagesAreKeptOnlyWhileScripted) {
    // Removing SetUp's script makes show() headless, and the text must not be kept.
    msg::clearScript();
    msg::clearShown();
    msg::show(QStringLiteral("headless, not kept"));
    EXPECT_TRUE(msg::shown().isEmpty());
    // Once a script is set again, shown texts are kept.
    msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
    msg::show(QStringLiteral("scripted, kept"));
    EXPECT_EQ(msg::shown(), QStringList{QStringLiteral("scripted, kept")});
}
