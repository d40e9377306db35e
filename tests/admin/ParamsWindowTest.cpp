// The parameter and maintenance windows, opened from the main window's commands and driven
// through their controls; what they store is read back through a connection of its own.
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolBar>

#include "admin/windows/TFormDelete.h"
#include "admin/windows/TFormExportPar.h"
#include "admin/windows/TFormImportPar.h"
#include "admin/windows/TFormSatisRapPar.h"
#include "admin/windows/TFormSisPar.h"
#include "admin/windows/TFormUpdVersion.h"
#include "admin/VersionUpdate.h"
#include "data/Schema.h"
#include "import/windows/TFormImport.h"
#include "tests/admin/AdminTestSupport.h"
#include "ui/windows/DesktopOpen.h"

namespace {

// Writes each line as Latin-1 followed by CRLF, the line end the import code counts as two
// characters.
void writeFile(const QString& path, const QStringList& lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& l : lines) f.write(l.toLatin1() + "\r\n");
}

// Sets the cell through EditRole with a typed QVariant, so number cells hold numbers rather than
// text.
void setCell(QTableWidget* g, int row, int col, const QVariant& v) {
    auto* it = new QTableWidgetItem;
    it->setData(Qt::EditRole, v);
    g->setItem(row, col, it);
}

}  // namespace

// ---- System parameters ----

TEST_F(AdminWindowTest, SystemParametersOnAFreshDatabaseShowAndStoreTheDefaultFormats) {
    open();
    onModal<TFormSisPar>([](TFormSisPar* w) {
        // A fresh database opens the system parameters on the first page.
        EXPECT_EQ(w->PageControl->currentIndex(), 0);
        // The combos show the stored code plus one: 15 appears as 16) and 7 as 8).
        EXPECT_EQ(w->CmbCNTPosCode->currentText(), "16) FFCCCCCWWWWW (C/D) ");
        EXPECT_EQ(w->CmbWGTPosCode->currentText(), "  8) FCCCCCCWWWWW(C/D) ");
        // The PLU format combos sit at 9 and 7, which are stored as FUT_INT1 and FUT_INT2 below.
        EXPECT_EQ(w->CmbCNTPLUPosCode->currentIndex(), 9);
        EXPECT_EQ(w->CmbWGTPLUPosCode->currentIndex(), 7);
        EXPECT_FALSE(w->ChkFiatChange->isChecked());
        w->BtnKaydet->click();
        w->BtnCikis->click();
    });
    form->action("ASisPar")->trigger();
    // Controls the user did not touch leave their columns null (a null FIATCHANGE has a meaning).
    EXPECT_EQ(rows("SELECT XTCNTPOSCODE, XTWGTPOSCODE, FUT_INT1, FUT_INT2, XTONEORALL, TIME_INTV, "
                   "PLUGONTIPI, COALESCE(FIATCHANGE, -1), COALESCE(OTO_TRANS, -1) FROM VARPARAM"),
              (QVector<QVariantList>{{15, 7, 9, 7, 0, 0, 0, -1, -1}}));
    // Saving showed no message.
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

TEST_F(AdminWindowTest, SystemParametersKaydetWritesAllEightCombosFromAnyParameterPage) {
    // The same save runs from three pages. Each pass rewrites VARPARAM and opens a new main
    // window.
    for (int page : {TFormSisPar::PageProgram, TFormSisPar::PageMagaza, TFormSisPar::PageFont}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(db.exec({"DELETE FROM VARPARAM",
                             "INSERT INTO VARPARAM (XTONEORALL, XTCNTPOSCODE, FUT_INT1) "
                             "VALUES (1, 3, 2)"}));
        open();
        onModal<TFormSisPar>([page](TFormSisPar* w) {
            EXPECT_EQ(w->CmbCNTPosCode->currentIndex(), 3);
            // XTCNTPOSCODE 3 is stored, so the weighed format shows index 0 and not its default.
            EXPECT_EQ(w->CmbWGTPosCode->currentIndex(), 0);  // the pair was saved: no default
            w->CmbOTOPLU->setCurrentIndex(1);
            w->ComboBoxTime->setCurrentIndex(4);
            w->ComboBoxTerCTime->setCurrentIndex(10);
            w->ComboTarBarkTipi->setCurrentIndex(5);
            w->CmbCNTPosCode->setCurrentIndex(36);
            w->CmbWGTPosCode->setCurrentIndex(20);
            w->CmbCNTPLUPosCode->setCurrentIndex(1);
            w->CmbWGTPLUPosCode->setCurrentIndex(8);
            w->PageControl->setCurrentIndex(page);
            EXPECT_TRUE(w->BtnKaydet->isEnabled());
            // On these pages Kaydet is usable and the Ekle tool is not.
            EXPECT_FALSE(w->BtnEkle->isEnabled());
            w->BtnKaydet->click();
            w->BtnCikis->click();
        });
        form->action("ASisPar")->trigger();
        // Each combo index is stored as its number. XTONEORALL reads 0 after the save even though
        // the row held 1.
        EXPECT_EQ(rows("SELECT PLUGONTIPI, TIME_INTV, OTORESENDTIME, XTTARBARKTIPI, XTCNTPOSCODE, "
                       "XTWGTPOSCODE, FUT_INT1, FUT_INT2, XTONEORALL FROM VARPARAM"),
                  (QVector<QVariantList>{{1, 4, 10, 5, 36, 20, 1, 8, 0}}));
        // Destroying the window lets the next pass start again from open().
        form.reset();
    }
}

TEST_F(AdminWindowTest, UntickingAutomaticImportDisablesItsControlsButKeepsTheirValues) {
    ASSERT_TRUE(
        db.exec({"INSERT INTO VARPARAM (OTO_TRANS, TIME_INTV, OTO_GONDER, OTORESEND, "
                 "OTORESENDTIME) VALUES (1, 3, 1, 0, 6)"}));
    open();
    onModal<TFormSisPar>([](TFormSisPar* w) {
        // Automatic import is on, so its interval and send-after controls are enabled. Automatic
        // resend is off, so its interval is disabled.
        EXPECT_TRUE(w->ComboBoxTime->isEnabled());
        EXPECT_TRUE(w->ChkOtoGonder->isEnabled());
        EXPECT_FALSE(w->ComboBoxTerCTime->isEnabled());
        w->CheckOto->click();
        EXPECT_FALSE(w->ComboBoxTime->isEnabled());
        EXPECT_FALSE(w->ChkOtoGonder->isEnabled());
        // Ticking automatic resend enables its interval.
        w->CheckOtoBalance->click();
        EXPECT_TRUE(w->ComboBoxTerCTime->isEnabled());
        w->BtnKaydet->click();
        w->BtnCikis->click();
    });
    form->action("ASisPar")->trigger();
    // OTO_TRANS becomes 0 and OTORESEND becomes 1, while TIME_INTV 3 and OTO_GONDER 1 keep the
    // values of the disabled controls.
    EXPECT_EQ(
        rows("SELECT OTO_TRANS, TIME_INTV, OTO_GONDER, OTORESEND, OTORESENDTIME FROM VARPARAM"),
        (QVector<QVariantList>{{0, 3, 1, 1, 6}}));
}

TEST_F(AdminWindowTest, ScaleParametersOpenOnTheStorePageAndTheToolRowFollowsThePage) {
    ASSERT_TRUE(db.exec({"INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (1, 'Kasap')",
                         "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (2, 'Manav')"}));
    open();
    onModal<TFormSisPar>([](TFormSisPar* w) {
        // Terazi parametreleri opens the same window on page 1.
        EXPECT_EQ(w->PageControl->currentIndex(), 1);
        EXPECT_EQ(w->PageControl->tabText(1), "Mağaza / PLU ");
        w->PageControl->setCurrentIndex(TFormSisPar::PageDepartman);
        // Each DEPARTMAN row is a grid row. Önceki and Sonraki move the current row and are
        // disabled at the first and last row.
        EXPECT_EQ(w->GridDepartman->rowCount(), 2);
        EXPECT_FALSE(w->BtnOnceki->isEnabled());
        EXPECT_TRUE(w->BtnSonraki->isEnabled());
        EXPECT_TRUE(w->BtnEkle->isEnabled());
        EXPECT_TRUE(w->BtnSil->isEnabled());
        w->BtnSonraki->click();
        EXPECT_TRUE(w->BtnOnceki->isEnabled());
        EXPECT_FALSE(w->BtnSonraki->isEnabled());
        w->BtnCikis->click();
    });
    form->action("AOnlinePar")->trigger();
}

TEST_F(AdminWindowTest, DepartmentsAndMessagesAreAddedEditedAndDeletedFromTheirPages) {
    ASSERT_TRUE(
        db.exec({"INSERT INTO DEPARTMAN (DEPKODU, DEPISMI, ETIKETTIP) VALUES (1, 'Kasap', 4)",
                 "INSERT INTO MESAJLAR (MESAJTIP, KODU, MSGFONT, MESAJ) VALUES (1, 1, 3, "
                 "'Eski')"}));
    open();
    onModal<TFormSisPar>([this](TFormSisPar* w) {
        w->PageControl->setCurrentIndex(TFormSisPar::PageDepartman);
        // Editing cell (0,1) renames department 1, and its ETIKETTIP 4 is kept.
        setCell(w->GridDepartman, 0, 1, "Kasap reyonu");
        w->ChkDepKullan->click();
        // Ekle adds an empty row that becomes department 7, with its ETIKETTIP left null.
        w->BtnEkle->click();
        setCell(w->GridDepartman, 1, 0, 7);
        setCell(w->GridDepartman, 1, 1, "Şarküteri");
        // One Kaydet stores both grid rows and the DEPKULLAN_FL tick.
        w->BtnKaydet->click();

        w->PageControl->setCurrentIndex(TFormSisPar::PageMesaj);
        w->BtnEkle->click();
        ASSERT_EQ(w->GridMesaj->rowCount(), 2);
        // The new message row gets MESAJTIP 2 after the existing 1, and 1 in the column stored as
        // MSGFONT.
        EXPECT_EQ(w->GridMesaj->item(1, 0)->text(), "2");
        EXPECT_EQ(w->GridMesaj->item(1, 2)->text(), "1");
        setCell(w->GridMesaj, 1, 1, 9);
        // The memo text becomes MESAJ of the current row.
        w->MemoMesaj->setPlainText("İyi günler");
        w->BtnKaydet->click();
        // Deleting asks; Cancel keeps the row.
        w->GridMesaj->setCurrentCell(0, 0);
        confirm = false;
        w->BtnSil->click();
        EXPECT_EQ(w->GridMesaj->rowCount(), 2);
        confirm = true;
        // Same row, now with the answer that deletes: the old message goes.
        w->BtnSil->click();
        EXPECT_EQ(w->GridMesaj->rowCount(), 1);
        w->BtnCikis->click();
    });
    form->action("ASisPar")->trigger();
    EXPECT_EQ(
        rows("SELECT DEPKODU, DEPISMI, COALESCE(ETIKETTIP, -1) FROM DEPARTMAN ORDER BY DEPKODU"),
        (QVector<QVariantList>{{1, "Kasap reyonu", 4}, {7, "Şarküteri", -1}}));
    // SUBEKULLAN_FL was not touched and stays null.
    EXPECT_EQ(rows("SELECT DEPKULLAN_FL, COALESCE(SUBEKULLAN_FL, -1) FROM VARPARAM"),
              (QVector<QVariantList>{{1, -1}}));
    EXPECT_EQ(rows("SELECT MESAJTIP, KODU, MSGFONT, MESAJ FROM MESAJLAR"),
              (QVector<QVariantList>{{2, 9, 1, "İyi günler"}}));
    // Both delete attempts asked the question, and only the second one deleted.
    EXPECT_EQ(shown, (QStringList{"Kayıdı silmek istediğinizden emin misiniz ?",
                                  "Kayıdı silmek istediğinizden emin misiniz ?"}));
}

TEST(AdminOlderDatabase, SystemParametersAskForTheVersionUpdate) {
    // A database in the older schema makes the window refuse to open.
    TempDatabase older(true);
    ASSERT_TRUE(older.ok()) << older.error().toStdString();
    auto dm = older.openModule();
    ASSERT_TRUE(dm);
    QStringList texts;
    // Message boxes are replaced by a script that records the text and answers Ok. The script is
    // cleared right after the constructor, which is where the message appears.
    msg::setScript([&](const QString& t, msg::Buttons) {
        texts << t;
        return msg::Answer::Ok;
    });
    TFormSisPar w(*dm);
    msg::clearScript();
    EXPECT_FALSE(w.opened());
    EXPECT_EQ(texts, QStringList{"Lütfen versiyon yenilemeyi çalıştırın !"});
}

// ---- Import settings ----

class ImportParTest : public AdminWindowTest {
protected:
    // Runs `fn` in the import settings window opened from the main window.
    void inWindow(std::function<void(TFormImportPar*)> fn) {
        // Runs fn, then closes the window with BtnCikis, so every test ends the window the same
        // way.
        onModal<TFormImportPar>([fn](TFormImportPar* w) {
            fn(w);
            w->BtnCikis->click();
        });
        form->action("AImportPar")->trigger();
    }
};

TEST_F(ImportParTest, ValueLabelsCutTheCurrentLineAndKeepTheirTextBeyondTheLastLine) {
    const QString file = db.dir() + "HOST.TXT";
    writeFile(file, {"XXXXXXXXXXXX", "AB123456789Elma"});
    open();
    // The file dialog is scripted to return the host file.
    filedlg::setScript([&](const QString&, const QString&, const QString&) { return file; });
    inWindow([&](TFormImportPar* w) {
        w->BtnDosya->click();
        // The path is shown with native separators.
        EXPECT_EQ(w->ImportDosya->text(), QDir::toNativeSeparators(file));
        EXPECT_EQ(w->previewLines().size(), 2);
        w->EdtSatirNo1->setValue(2);
        // The two line-number controls are kept equal: setting one sets the other.
        EXPECT_EQ(w->EdtSatirNo2->value(), 2);
        w->start(1)->setValue(3);
        w->length(1)->setValue(3);
        EXPECT_EQ(w->LblPLU->text(), "123");
        // Start 0 counts as 1, as it does in fieldText.
        w->start(1)->setValue(0);
        EXPECT_EQ(w->LblPLU->text(), "AB1");
        w->start(9)->setValue(12);
        w->length(9)->setValue(20);  // cut at the line's end, not trimmed
        EXPECT_EQ(w->LblAd1->text(), "Elma");
        w->length(16)->setValue(0);
        EXPECT_EQ(w->Lbl10Hane->text(), "");
        // A line beyond the file: the labels keep what they show.
        w->EdtSatirNo2->setValue(5);
        EXPECT_EQ(w->EdtSatirNo1->value(), 5);
        w->start(1)->setValue(5);
        EXPECT_EQ(w->LblPLU->text(), "AB1");
        // A negative line number becomes 1 in both controls.
        w->EdtSatirNo1->setValue(-3);
        EXPECT_EQ(w->EdtSatirNo1->value(), 1);
        EXPECT_EQ(w->EdtSatirNo2->value(), 1);
    });
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

TEST_F(ImportParTest, NegativeStartsAndLengthsBecomeZero) {
    open();
    inWindow([](TFormImportPar* w) {
        for (int field : {1, 2, 3, 4, 5, 9, 12, 13, 14, 15, 16}) {
            SCOPED_TRACE(field);
            w->start(field)->setValue(-5);
            w->length(field)->setValue(-5);
            // Every start and length control clamps negative values to 0.
            EXPECT_EQ(w->start(field)->value(), 0);
            EXPECT_EQ(w->length(field)->value(), 0);
        }
        // The lengths the host layout limits.
        w->length(1)->setValue(9);
        w->length(3)->setValue(12);
        w->length(12)->setValue(5);
        // The PLU length is capped at 6, field 3 at 8 and field 12 at 4.
        EXPECT_EQ(w->length(1)->value(), 6);
        EXPECT_EQ(w->length(3)->value(), 8);
        EXPECT_EQ(w->length(12)->value(), 4);
    });
}

TEST_F(ImportParTest, MarkingCharacters11To15OfTheThirdLineShowsStartAndLength) {
    const QString file = db.dir() + "HOST.TXT";
    QStringList lines;
    for (int i = 0; i < 5; ++i) lines << QString(40, QChar('a' + i));
    writeFile(file, lines);
    // The stored file name makes the window load the file as its preview on opening.
    ASSERT_TRUE(db.exec({QString("INSERT INTO VARPARAM (IMPORTDOSYA) VALUES ('%1')").arg(file)}));
    open();
    inWindow([](TFormImportPar* w) {
        // With nothing selected yet, the start shows -.
        EXPECT_EQ(w->LblStart->text(), "-");
        // Block 2 is the third line. Moving 10 characters in and selecting 5 marks characters 11
        // to 15.
        QTextCursor c(w->FileMemo->document()->findBlockByNumber(2));
        c.setPosition(c.position() + 10);
        c.setPosition(c.position() + 5, QTextCursor::KeepAnchor);
        w->FileMemo->setTextCursor(c);
        EXPECT_EQ(w->LblStart->text(), "11");
        EXPECT_EQ(w->LblLen->text(), "5");
        // The ruler is the one importlayout::ruler builds: digits 1 to 9, then the tens digit at
        // position 10.
        EXPECT_EQ(w->LblRuler->text().left(12), "123456789112");
    });
}

TEST_F(ImportParTest, MultiFileModeKeepsTheSingleFileName) {
    ASSERT_TRUE(
        db.exec({"INSERT INTO VARPARAM (IMPORTDOSYA, MULTIFILEMODE) VALUES ('/veri/PLU.TXT', 0)"}));
    open();
    inWindow([](TFormImportPar* w) {
        EXPECT_TRUE(w->ImportDosya->isEnabled());
        // Ticking multi-file mode disables the file name and its button.
        w->ChkMultiFile->click();
        EXPECT_FALSE(w->ImportDosya->isEnabled());
        EXPECT_FALSE(w->BtnDosya->isEnabled());
        w->BtnKaydet->click();
    });
    // The name is still stored next to MULTIFILEMODE 1.
    EXPECT_EQ(rows("SELECT MULTIFILEMODE, IMPORTDOSYA FROM VARPARAM"),
              (QVector<QVariantList>{{1, "/veri/PLU.TXT"}}));
}

TEST_F(ImportParTest, AShelfLifeOfFiveDigitsIsRefused) {
    ASSERT_TRUE(db.exec({"INSERT INTO VARPARAM (RAF_OMRU) VALUES (30)"}));
    open();
    inWindow([](TFormImportPar* w) {
        w->EdtRafOmru->setText("12345");
        // EdtRafOmruExit returns false for five digits and shows the message.
        EXPECT_FALSE(w->EdtRafOmruExit());
        // Kaydet checks the same rule, shows the same message again and saves nothing.
        w->BtnKaydet->click();
        w->EdtRafOmru->setText("1234");
        EXPECT_TRUE(w->EdtRafOmruExit());
    });
    EXPECT_EQ(shown, (QStringList{"Ürün ömrü 4 (Dört) haneden büyük olamaz !",
                                  "Ürün ömrü 4 (Dört) haneden büyük olamaz !"}));
    // RAF_OMRU keeps 30.
    EXPECT_EQ(count("SELECT RAF_OMRU FROM VARPARAM"), 30);
}

TEST_F(ImportParTest, TheShelfLifeEditCannotBeLeftWithFiveDigits) {
    open();
    inWindow([this](TFormImportPar* w) {
        w->activateWindow();
        // Focus changes need an active window; where the platform gives none, the test is skipped.
        if (!QTest::qWaitForWindowActive(w)) GTEST_SKIP() << "no active window on this platform";
        // Page 2 holds the shelf-life edit.
        w->PageControl->setCurrentIndex(2);
        w->EdtRafOmru->setFocus();
        QTest::keyClicks(w->EdtRafOmru, "12345");
        // Moving focus away while the edit holds five digits shows the message and sends focus
        // back. The short wait lets the queued events run.
        w->EdtDara->setFocus();
        QTest::qWait(50);
        EXPECT_TRUE(w->EdtRafOmru->hasFocus());
        EXPECT_EQ(shown, QStringList{"Ürün ömrü 4 (Dört) haneden büyük olamaz !"});
    });
}

TEST_F(ImportParTest, KaydetStoresTheChoicesAndTheDepartmentTable) {
    ASSERT_TRUE(db.exec({"INSERT INTO DEPBAGLA (DEPKODU, TRNDEPKODU) VALUES (99, 1)"}));
    open();
    inWindow([](TFormImportPar* w) {
        // The stored pair and one empty row for a new entry.
        EXPECT_EQ(w->GridDepBagla->rowCount(), 2);  // the pair and a free row
        w->CmbFiatBol->setCurrentIndex(3);
        w->CmbIshidaTarti->setCurrentIndex(16);
        w->CmbIshidaAdet->setCurrentIndex(17);
        w->CmbTarTipi->setCurrentIndex(4);
        TFormImportPar::choose(w->RGRefresh, 2);
        TFormImportPar::choose(w->RGPLUAuto, 1);
        w->length(1)->setValue(6);  // PLU numbers from the file need a PLU number field
        TFormImportPar::choose(w->RGIshidaFormat, 1);
        TFormImportPar::choose(w->RGDepKullan, 2);
        // Row 0 now maps department 99 to 5, and row 1 adds 20 mapped to 6.
        setCell(w->GridDepBagla, 0, 1, 5);
        setCell(w->GridDepBagla, 1, 0, 20);
        setCell(w->GridDepBagla, 1, 1, 6);
        w->BtnKaydet->click();
    });
    // The PLU start was never set and is stored as null.
    EXPECT_EQ(rows("SELECT DIV100, ISHIDA_TARTILI, ISHIDA_ADETLI, DEFTARIHTIPI, PLU_REFRESH, "
                   "PLU_AUTO, ISHIDA_FORMAT, DEP_KULLAN, COALESCE(START01, -1) FROM VARPARAM"),
              (QVector<QVariantList>{{3, 16, 17, 4, 2, 1, 1, 2, -1}}));
    // The table holds the edited pair and the new one.
    EXPECT_EQ(rows("SELECT DEPKODU, TRNDEPKODU FROM DEPBAGLA ORDER BY DEPKODU"),
              (QVector<QVariantList>{{20, 6}, {99, 5}}));
}

TEST_F(ImportParTest, ALayoutThatCannotBeReadIsNotSavedAndTheWindowKeepsIt) {
    const QString file = db.dir() + "HOST.TXT";
    writeFile(file, {QString(30, 'x'), QString(40, 'y')});
    ASSERT_TRUE(db.exec({QString("INSERT INTO VARPARAM (IMPORTDOSYA) VALUES ('%1')").arg(file)}));
    open();
    QStringList seen;
    inWindow([&](TFormImportPar* w) {
        // Taking PLU numbers from the file makes a zero-length PLU field an error.
        TFormImportPar::choose(w->RGPLUAuto, 1);
        w->start(1)->setValue(1);
        w->length(1)->setValue(0);
        w->BtnKaydet->click();
        w->length(1)->setValue(6);
        w->start(3)->setValue(5);
        w->length(3)->setValue(8);
        // The PLU field covers 1-6 and field 3 covers 5-12, so they overlap.
        w->BtnKaydet->click();
        w->start(3)->setValue(41);
        // Start 41 lies beyond the 40 characters of the longest line.
        w->BtnKaydet->click();
        // After a refusal the window keeps what the user entered.
        seen << QString::number(w->start(3)->value()) << QString::number(w->length(1)->value());
        w->start(3)->setValue(7);
        // Start 7 ends both the overlap and the range problem, so this save goes in.
        w->BtnKaydet->click();
    });
    EXPECT_EQ(seen, (QStringList{"41", "6"}));
    EXPECT_EQ(shown,
              (QStringList{"Plu numarası alanının uzunluğu 0 olamaz: PLU numaraları dosyadan "
                           "alınıyor !\rKayıt edilmedi.",
                           "Plu numarası alanı (1-6) ile Birim fiatı alanı (5-12) üst üste biniyor "
                           "!\rKayıt edilmedi.",
                           "Birim fiatı alanı 41. karakterden başlıyor, dosyanın en uzun satırı 40 "
                           "karakter !\rKayıt edilmedi."}));
    // Only the last save was stored. The STOP columns hold the lengths 6 and 8.
    EXPECT_EQ(rows("SELECT PLU_AUTO, START01, STOP01, START03, STOP03 FROM VARPARAM"),
              (QVector<QVariantList>{{1, 1, 6, 7, 8}}));
}

TEST_F(ImportParTest, DosyaInceleHandsTheFileToTheDesktop) {
    // desk records the paths handed to the desktop; clearing it drops earlier ones.
    desk::clearOpened();
    ASSERT_TRUE(db.exec({"INSERT INTO VARPARAM (IMPORTDOSYA) VALUES ('/veri/PLU.TXT')"}));
    open();
    inWindow([](TFormImportPar* w) { w->BtnIncele->click(); });
    // The stored name is handed on as it is stored.
    EXPECT_EQ(desk::opened(), QStringList{"/veri/PLU.TXT"});
}

TEST_F(ImportParTest, DosyadanImportOpensTheImportWindow) {
    open();
    bool seen = false;
    inWindow([&](TFormImportPar* w) {
        // The import window opens modally inside the modal settings window, so its handler is
        // armed before BtnImport.
        onModal<TFormImport>([&](TFormImport* d) {
            seen = true;
            d->BtnExit->click();
        });
        w->BtnImport->click();
    });
    EXPECT_TRUE(seen);
}

TEST_F(ImportParTest, AnUnreadableFileIsNamedInAMessage) {
    const QString file = db.dir() + "KILITLI.TXT";
    writeFile(file, {"12345"});
    // Removing every permission makes the file unreadable. A user who can still read it, such as
    // root, makes the test skip.
    QFile::setPermissions(file, QFileDevice::Permissions());
    {
        QFile probe(file);
        if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "this user reads any file";
    }
    ASSERT_TRUE(db.exec({QString("INSERT INTO VARPARAM (IMPORTDOSYA) VALUES ('%1')").arg(file)}));
    open();
    // The preview stays empty, and a single message names the file.
    inWindow([](TFormImportPar* w) { EXPECT_TRUE(w->previewLines().isEmpty()); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(file)) << shown[0].toStdString();
}

// ---- Sending options ----

TEST_F(AdminWindowTest, SendingOptionsOnANewDatabaseAreOffAndKaydetStoresZeros) {
    open();
    onModal<TFormExportPar>([](TFormExportPar* w) {
        for (QCheckBox* c : {w->ChkAD2, w->ChkAd3, w->ChkMes1, w->ChkMes2, w->ChkUrnOmur,
                             w->ChkDara, w->ChkSabitDara})
            EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
        // The first Kaydet stores zeros for the unticked boxes. The second stores SATMES2 1 after
        // the box is ticked.
        w->BtnKaydet->click();
        w->ChkMes2->click();
        w->BtnKaydet->click();
        w->BtnCikis->click();
    });
    form->action("AExportPar")->trigger();
    EXPECT_EQ(rows("SELECT PLU_AD2, PLU_AD3, SATMES1, SATMES2, URN_OMRU, URN_DARA, URN_SABIT "
                   "FROM VARPARAM"),
              (QVector<QVariantList>{{0, 0, 0, 1, 0, 0, 0}}));
}

// ---- Database cleaning ----

class DeleteTest : public AdminWindowTest {
protected:
    void SetUp() override {
        AdminWindowTest::SetUp();
        // One row goes into each of PLUTABLE, MESAJLAR and DELETEDPLU, so counts starts at 1, 1,
        // 1.
        ASSERT_TRUE(db.exec({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU) VALUES (0, 1, 5)",
                             "INSERT INTO MESAJLAR (MESAJTIP, KODU, MSGFONT) VALUES (1, 1, 1)",
                             "INSERT INTO DELETEDPLU (SUBENO, PLUNO) VALUES (0, '7')"}));
    }
    // Ticks boxes through tick, presses Temizle and closes the window; confirm supplies the answer
    // to the question.
    void clean(std::function<void(TFormDelete*)> tick) {
        onModal<TFormDelete>([tick](TFormDelete* w) {
            tick(w);
            w->BtnTemizle->click();
            w->BtnCikis->click();
        });
        form->action("ADataDel")->trigger();
    }
    QVariantList counts() {
        return {count("SELECT COUNT(*) FROM PLUTABLE"), count("SELECT COUNT(*) FROM MESAJLAR"),
                count("SELECT COUNT(*) FROM DELETEDPLU")};
    }
};

TEST_F(DeleteTest, NothingTickedDoesNothing) {
    open();
    clean([](TFormDelete*) {});
    // With nothing ticked there is no question and nothing is deleted.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(counts(), (QVariantList{1, 1, 1}));
}

TEST_F(DeleteTest, AsksNamingTheTickedTablesAndEmptiesThemOnYesOnly) {
    open();
    confirm = false;
    clean([](TFormDelete* w) {
        w->ChkMesaj->click();
        w->ChkPLU->click();
    });
    // A negative answer keeps every table.
    EXPECT_EQ(counts(), (QVariantList{1, 1, 1}));
    confirm = true;
    clean([](TFormDelete* w) {
        w->ChkMesaj->click();
        w->ChkPLU->click();
    });
    // The ticked tables are emptied. DELETEDPLU was not ticked and keeps its row.
    EXPECT_EQ(counts(), (QVariantList{0, 0, 1}));
    // The question lists PLU before Mesaj even though Mesaj was ticked first.
    const QString q =
        "Şu tabloların bütün kayıtları silinecek: PLU tanımları, Mesaj tanımları. "
        "Emin misiniz ?";
    EXPECT_EQ(shown, (QStringList{q, q}));
}

TEST_F(DeleteTest, ATableThatCannotBeEmptiedLeavesEveryTableAsItWas) {
    // A trigger that raises an exception on delete makes MESAJLAR impossible to empty.
    ASSERT_TRUE(db.exec({"CREATE EXCEPTION MESAJ_KORUMA 'korunuyor'",
                         "CREATE TRIGGER MESAJ_SILME FOR MESAJLAR BEFORE DELETE AS BEGIN "
                         "EXCEPTION MESAJ_KORUMA; END"}));
    open();
    clean([](TFormDelete* w) {
        w->ChkPLU->click();
        w->ChkSilPLU->click();
        w->ChkMesaj->click();
    });
    // The two tables that could be emptied keep their rows too: the failure undoes every delete.
    EXPECT_EQ(counts(), (QVariantList{1, 1, 1}));
    // First comes the question, then the failure message naming MESAJLAR.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith("MESAJLAR tablosu temizlenemedi, hiçbir tablo silinmedi"))
        << shown[1].toStdString();
}

// ---- Version update ----

TEST_F(AdminWindowTest, AnEmptyUpdateListOnlyReopensTheTablesAndCloses) {
    open();
    bool closed = false;
    onModal<TFormUpdVersion>([&](TFormUpdVersion* w) {
        // An empty list gives nothing to run. The position stays 0, the window closes, and the
        // parameter table of the main module is open again.
        w->setStatements({});
        w->BtnVersion->click();
        closed = !w->isVisible();
        EXPECT_EQ(w->LblPos->text(), "0");
        // Rejects the window only if BtnVersion left it open, so that the trigger still returns.
        if (w->isVisible()) w->reject();
    });
    form->action("AUpdVers")->trigger();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_TRUE(form->dataModule()->IBTblParam.active());
}

TEST(AdminOlderDatabase, AFailingUpdateLineIsReportedAndTheCheckAgrees) {
    TempDatabase older(true);
    ASSERT_TRUE(older.ok()) << older.error().toStdString();
    // TARVIK_HOME is set to the older database's folder before the module opens, and removed at
    // the end.
    qputenv("TARVIK_HOME", older.dir().toLocal8Bit());
    auto dm = older.openModule();
    ASSERT_TRUE(dm);
    // The line that adds MAGADI is broken; every other line still runs.
    QStringList lines = VersionUpdate::statements();
    int broken = -1;
    // The index of the last line naming 'MAGADI' is kept, and that line is replaced.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains("'MAGADI'")) broken = i;
    ASSERT_GE(broken, 0);
    // VARCHAR(-1) cannot be created, so this line fails.
    lines[broken] = "ALTER TABLE VARPARAM ADD MAGADI VARCHAR(-1)";
    QStringList texts;
    msg::setScript([&](const QString& t, msg::Buttons) {
        texts << t;
        return msg::Answer::Ok;
    });
    {
        TFormUpdVersion w(*dm);
        w.setStatements(lines);
        // Every line runs. LblPos ends at the line count, and failures holds the 1-based number of
        // the failing line.
        w.BtnVersionClick();
        EXPECT_EQ(w.LblPos->text(), QString::number(lines.size()));
        ASSERT_EQ(w.failures().size(), 1);
        EXPECT_EQ(w.failures()[0].line, broken + 1);
    }
    msg::clearScript();
    ASSERT_EQ(texts.size(), 1);
    // One message gives the number of failed lines and names each failing line by its number.
    EXPECT_TRUE(texts[0].startsWith(
        QString("Versiyon yenilemede 1 satır çalışmadı:\nSatır %1: ").arg(broken + 1)))
        << texts[0].toStdString();
    // The rest of the update took: the system parameters window opens on everything but MAGADI.
    EXPECT_TRUE(dm->IBTblParam.hasField("MAGADRES"));
    EXPECT_FALSE(dm->IBTblParam.hasField("MAGADI"));
    // The module is released before tarvikdb opens the same database.
    dm.reset();

    QProcess check;
    check.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvikdb", {"check", older.path()});
    ASSERT_TRUE(check.waitForFinished(60000));
    // tarvikdb check ends with code 2 and prints the missing column.
    EXPECT_EQ(check.exitCode(), 2);
    EXPECT_EQ(QString::fromLocal8Bit(check.readAllStandardOutput()), "missing VARPARAM.MAGADI\n");
    qunsetenv("TARVIK_HOME");
}

// ---- Sales report parameters ----

TEST_F(AdminWindowTest, AReportRangeBeyondTheSixteenBitColumnsIsRefused) {
    // PLU 40000 exists, so it can be chosen as the range end but not saved.
    ASSERT_TRUE(db.exec(
        {"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 5, 'Elma')",
         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 7, 'Erik')",
         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 40000, "
         "'Armut')"}));
    open();
    onModal<TFormSatisRapPar>([](TFormSatisRapPar* w) {
        // choose returns whether the number was found, and the label shows that PLU's name.
        ASSERT_TRUE(TFormSatisRapPar::choose(w->RAP_ILK, 5));
        EXPECT_EQ(w->LblIlk->text(), "Elma");
        ASSERT_TRUE(TFormSatisRapPar::choose(w->RAP_SON, 40000));
        EXPECT_EQ(w->LblSon->text(), "Armut");
        w->RadTutar1->click();
        // This save is refused by the 16-bit limit.
        w->BtnKaydet->click();
        ASSERT_TRUE(TFormSatisRapPar::choose(w->RAP_SON, 7));
        EXPECT_EQ(w->LblSon->text(), "Erik");
        // With the end at 7 the save goes in, and RadTutar1 is stored as RAP_TUTAR 1.
        w->BtnKaydet->click();
        w->BtnCikis->click();
    });
    form->action("ARaporPar")->trigger();
    EXPECT_EQ(shown, QStringList{"Son PLU 40000 kaydedilemez: rapor aralığı en çok 32767 numaralı "
                                 "PLU'ya kadar tutulabilir."});
    EXPECT_EQ(rows("SELECT RAP_ILK, RAP_SON, RAP_TUTAR FROM VARPARAM"),
              (QVector<QVariantList>{{5, 7, 1}}));
}

TEST_F(AdminWindowTest, TheParameterCommandsSitInTheMenuAndToolBar) {
    open();
    QStringList menu;
    for (QAction* a : form->findChild<QMenu*>("MenuParametreler")->actions())
        menu << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(menu,
              (QStringList{"Sistem parametreleri", "-", "Import parametreleri",
                           "Export parametreleri", "Rapor parametreleri", "-", "Sube tanimlari",
                           "-", "Veri tabani temizle", "-", "Versiyon yenileme"}));
    QStringList bar;
    // The tool bar mixes commands from both menus and adds Terazi parametreleri, which no menu
    // holds.
    for (QAction* a : form->findChild<QToolBar*>("ToolBar")->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"Sistem parametreleri", "Import parametreleri",
                                "Terazi parametreleri", "Sube tanimlari", "Program hakkinda"}));
}
