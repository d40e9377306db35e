// The branch window and the group dialog.
#include <QFocusEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include "admin/windows/TFormSube.h"
#include "tests/admin/AdminTestSupport.h"

namespace {

// Adds focus and button-state helpers for the branch window and the group dialog.
class BranchGroupTest : public AdminWindowTest {
protected:
    // The focus arriving in a field, as the window system delivers it.
    void enter(QWidget* field, Qt::FocusReason reason) {
        // A synthetic focus event with a chosen reason, because the import-file hint reacts
        // differently to different reasons.
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(field, &in);
    }
    QStringList buttons(TFormSube* w) {
        QStringList on;
        for (QPushButton* b : {w->BtnKaydet, w->BtnEkle, w->BtnSil, w->BtnOnceki, w->BtnSonraki})
            if (b->isEnabled()) on << b->objectName().mid(3);
        return on;
    }
};

}  // namespace

// With no branches defined, the branch combo is empty and disabled and the group is stored with
// branch 0. The first department item "1-Et" is stored as DEPKODU 0, its position and not its
// code. The default type item (index 1) is stored as MAKTIPI 1.
TEST_F(BranchGroupTest, GroupDialogWithoutBranchesGivesBranchZero) {
    ASSERT_TRUE(db.exec({"INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (1, 'Et')",
                         "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (2, 'Süt')"}));
    open();
    QStringList seen;
    onModal<TFormGrupTan>([&](TFormGrupTan* d) {
        seen << QString::number(d->CmbSube->count()) << (d->CmbSube->isEnabled() ? "on" : "off")
             << d->CmbGrupTipi->currentText() << d->CmpDepartman->currentText()
             << QString::number(d->CmbGrupTipi->count());
        d->BtnTamam->click();
    });
    form->AddGrupBtn->click();
    EXPECT_EQ(seen, (QStringList{"0", "off", " 2- Ishida Bc4000", "1-Et", "8"}));
    EXPECT_EQ(rows("SELECT SUBENO, DEPKODU, MAKTIPI FROM NETPARAM"),
              (QVector<QVariantList>{{0, 0, 1}}));
}

TEST_F(BranchGroupTest, GroupDialogHandsBackTheBranchCodeNotItsPosition) {
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (3, 'Üçüncü')",
                         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')"}));
    open();
    QStringList items;
    onModal<TFormGrupTan>([&](TFormGrupTan* d) {
        for (int i = 0; i < d->CmbSube->count(); ++i) items << d->CmbSube->itemText(i);
        EXPECT_EQ(d->CmbSube->currentIndex(), 0);
        EXPECT_FALSE(d->CmpDepartman->isEnabled());  // no departments
        // Item 2 is "3-Üçüncü": the stored SUBENO must be the code 3, not the index 2.
        d->CmbSube->setCurrentIndex(2);
        d->CmbGrupTipi->setCurrentIndex(7);  // Avery Berkel
        d->BtnTamam->click();
    });
    form->AddGrupBtn->click();
    EXPECT_EQ(items, (QStringList{"0-YOK", "1-Merkez", "3-Üçüncü"}));
    EXPECT_EQ(rows("SELECT SUBENO, MAKTIPI FROM NETPARAM"), (QVector<QVariantList>{{3, 7}}));
    // Group 0 is shown as "1." and type 7 as "8-".
    EXPECT_EQ(nodeText(0), "1. Terazi Grubu : [8- Avery Berkel] [Şube No : 3 - Dep.:1]");
    // Leaving the dialog adds nothing.
    onModal<TFormGrupTan>([](TFormGrupTan* d) { d->BtnExit->click(); });
    form->AddGrupBtn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM"), 1);
}

// DEPKODU holds the department's position, so the stored 2 selects the third item, "30-Manav".
// Choosing index 3 stores 3 on both the group row and its machine.
TEST_F(BranchGroupTest, InspectingAGroupShowsItsDepartmentAndLocksTypeAndBranch) {
    ASSERT_TRUE(db.exec({
        "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (10, 'Et')",
        "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (20, 'Süt')",
        "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (30, 'Manav')",
        "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (40, 'Fırın')",
        "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (5, 'Beş')",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (5, 2, 0, 0, 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP) "
        "VALUES (5, 2, 0, 1, 3, '10.0.0.1')",
    }));
    open();
    ASSERT_TRUE(form->selectNode(0));
    QStringList seen;
    onModal<TFormGrupTan>([&](TFormGrupTan* d) {
        seen << d->CmpDepartman->currentText() << d->CmbSube->currentText()
             << d->CmbGrupTipi->currentText() << (d->CmbGrupTipi->isEnabled() ? "on" : "off")
             << (d->CmbSube->isEnabled() ? "on" : "off");
        d->CmpDepartman->setCurrentIndex(3);
        d->BtnTamam->click();
    });
    form->FocusBtn->click();
    EXPECT_EQ(seen, (QStringList{"30-Manav", "5-Beş", " 4- Ishida Astra XT", "off", "off"}));
    // The machines repeat their group's department and follow it.
    EXPECT_EQ(rows("SELECT MAKKODU, SUBENO, DEPKODU, MAKTIPI FROM NETPARAM ORDER BY MAKKODU"),
              (QVector<QVariantList>{{0, 5, 3, 3}, {1, 5, 3, 3}}));
    // The new position 3 shows as "Dep.:4" in the tree.
    EXPECT_EQ(nodeText(0), "1. Terazi Grubu : [4- Ishida Astra XT] [Şube No : 5 - Dep.:4]");
}

TEST_F(BranchGroupTest, BranchWindowButtonRuleSavesAndDeletes) {
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')",
                         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'Çarşı')"}));
    open();
    TFormSube w(*form->dataModule());
    EXPECT_EQ(w.windowTitle(), "Şube tanımları");
    ASSERT_EQ(w.GridSube->rowCount(), 2);
    EXPECT_EQ(w.GridSube->horizontalHeaderItem(2)->text(), "Import dosya adı");
    // On the first row of two there is no "Onceki", and "Kaydet" is off until something changes.
    EXPECT_EQ(buttons(&w), (QStringList{"Ekle", "Sil", "Sonraki"}));
    w.BtnSonraki->click();
    EXPECT_EQ(w.EdtSubeTanim->text(), "Çarşı");
    EXPECT_EQ(buttons(&w), (QStringList{"Ekle", "Sil", "Onceki"}));
    w.EdtSubeTanim->end(false);
    w.EdtSubeTanim->insert(" Şubesi");
    EXPECT_EQ(w.mode(), TFormSube::Mode::Edit);
    // Editing a field switches to Edit mode, where only saving or deleting is offered.
    EXPECT_EQ(buttons(&w), (QStringList{"Kaydet", "Sil"}));
    w.BtnKaydet->click();
    EXPECT_EQ(rows("SELECT TANIMI FROM SUBETANIM WHERE SUBEKODU = 2"),
              (QVector<QVariantList>{{"Çarşı Şubesi"}}));
    w.BtnEkle->click();
    EXPECT_EQ(w.mode(), TFormSube::Mode::Insert);
    EXPECT_EQ(buttons(&w), (QStringList{"Kaydet"}));
    // A new row proposes the highest code plus one: 2 gives 3.
    EXPECT_EQ(w.EdtSubeNo->value(), 3);
    QTest::keyClicks(w.EdtSubeTanim, "Yeni");
    w.BtnKaydet->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SUBETANIM WHERE SUBEKODU = 3 AND TANIMI = 'Yeni'"), 1);
    EXPECT_EQ(w.GridSube->rowCount(), 3);
    // A code that exists already is refused with a message; the typed row stays.
    w.BtnEkle->click();
    w.EdtSubeNo->setValue(1);
    w.BtnKaydet->click();
    EXPECT_EQ(w.mode(), TFormSube::Mode::Insert);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0],
              "1 kodlu şube zaten tanımlı !\rLütfen başka bir şube kodu girin; kayıt "
              "edilmedi.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SUBETANIM"), 3);
    w.EdtSubeNo->setValue(4);
    w.BtnKaydet->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SUBETANIM"), 4);
    // "Si&l" posts the row being edited, then deletes it, without a question.
    w.BtnOnceki->click();
    ASSERT_EQ(w.EdtSubeNo->value(), 3);
    QTest::keyClicks(w.EdtSubeTanim, "!");
    shown.clear();
    // The unsaved "!" edit on row 3 is posted first and then the row is deleted, so only codes 1,
    // 2 and 4 remain and no question is asked.
    w.BtnSil->click();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(rows("SELECT SUBEKODU FROM SUBETANIM ORDER BY SUBEKODU"),
              (QVector<QVariantList>{{1}, {2}, {4}}));
}

// Leaving with an insert that was never saved must discard it: nothing reaches SUBETANIM.
TEST_F(BranchGroupTest, LeavingTheBranchWindowAfterTypingANewRowLeavesNoRow) {
    open();
    TFormSube* seen = nullptr;
    onModal<TFormSube>([&](TFormSube* w) {
        seen = w;
        EXPECT_EQ(w->rowCount(), 0);
        w->BtnEkle->click();
        w->EdtSubeNo->setValue(9);
        w->EdtSubeTanim->insert("Yazıldı ama kaydedilmedi");
        w->BtnCikis->click();
    });
    form->action("ASubeTan")->trigger();
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SUBETANIM"), 0);
    // "Si&l" on an empty table is refused in Turkish.
    TFormSube w(*form->dataModule());
    w.BtnSil->click();
    EXPECT_EQ(shown, QStringList{"Silinecek şube bulunamadı !"});
}

// Each refused save leaves the table at two rows and the typed code, name and Insert mode as they
// were. The codes must lie between 1 and 32767, a negative code gets its own message, and a name
// character outside Windows-1254 is named in the refusal.
TEST_F(BranchGroupTest, BranchCodesAndNamesTheTableCannotHoldAreRefusedNeverChanged) {
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')",
                         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'Çarşı')"}));
    open();
    TFormSube w(*form->dataModule());
    w.show();
    w.BtnEkle->click();
    struct Case {
        QString code, name, message;
    };
    const Case cases[] = {
        {"40000", "Yeni", "Şube kodu 1 ile 32767 arasında olmalıdır: '40000' !"},
        {"0", "Yeni", "Şube kodu 1 ile 32767 arasında olmalıdır: '0' !"},
        {"-3", "Yeni", "Şube kodu eksi (negatif) olamaz: '-3' !"},
        {"2", "Yeni",
         "2 kodlu şube zaten tanımlı !\rLütfen başka bir şube kodu girin; kayıt edilmedi."},
        {"5", "Reyon λ",
         "Şube tanımı alanındaki 'λ' karakteri Türkçe (Windows-1254) kod sayfasında yok, "
         "kaydedilemez !\rLütfen bu karakteri çıkarın veya değiştirin."},
    };
    for (const Case& c : cases) {
        shown.clear();
        w.EdtSubeNo->selectAll();
        QTest::keyClicks(w.EdtSubeNo, c.code);
        w.EdtSubeTanim->setText(c.name);
        QTest::mouseClick(w.BtnKaydet, Qt::LeftButton);
        EXPECT_EQ(shown, QStringList{c.message}) << c.code.toStdString();
        // Nothing stored, nothing changed: the window keeps what was typed.
        EXPECT_EQ(count("SELECT COUNT(*) FROM SUBETANIM"), 2);
        EXPECT_EQ(w.EdtSubeNo->cleanText(), c.code);
        EXPECT_EQ(w.EdtSubeTanim->text(), c.name);
        EXPECT_EQ(w.mode(), TFormSube::Mode::Insert);
    }
    shown.clear();
    w.EdtSubeNo->selectAll();
    // The upper bound itself, 32767, is accepted without any message.
    QTest::keyClicks(w.EdtSubeNo, "32767");
    w.EdtSubeTanim->setText("Reyon 5");
    QTest::mouseClick(w.BtnKaydet, Qt::LeftButton);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    EXPECT_EQ(rows("SELECT SUBEKODU, TANIMI FROM SUBETANIM WHERE SUBEKODU > 2"),
              (QVector<QVariantList>{{32767, "Reyon 5"}}));
}

// The hint about multi-file import appears only when the field is reached by tabbing. Focus
// returning from another window shows nothing, and so does a VARPARAM row with MULTIFILEMODE = 1.
TEST_F(BranchGroupTest, ImportFileFieldHintAndFileDialog) {
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')"}));
    open();
    TFormSube w(*form->dataModule());
    w.show();
    QString asked;
    filedlg::setScript([&](const QString& kind, const QString&, const QString& start) {
        asked = kind + ":" + start;
        return QStringLiteral("/srv/host/SUBE1.TXT");
    });
    enter(w.EdtSubeDosya, Qt::ActiveWindowFocusReason);  // back from another window: no hint
    EXPECT_TRUE(shown.isEmpty());
    enter(w.EdtSubeDosya, Qt::TabFocusReason);
    EXPECT_EQ(shown, QStringList{"Lütfen Import parametrelerinden ,Çoklu dosya alımını "
                                 "etkinleştirin ! "});
    EXPECT_TRUE(w.EdtSubeDosya->isEnabled());
    w.BtnGozat->click();
    // The file dialog opens in "open" mode starting at "/", and the picked path puts the window
    // into Edit mode.
    EXPECT_EQ(asked, "open:/");
    EXPECT_EQ(w.mode(), TFormSube::Mode::Edit);
    w.BtnKaydet->click();
    EXPECT_EQ(rows("SELECT SUBEIMPDOSYA FROM SUBETANIM"),
              (QVector<QVariantList>{{"/srv/host/SUBE1.TXT"}}));
    // With multi-file mode on there is no hint.
    ASSERT_TRUE(db.exec({"INSERT INTO VARPARAM (MULTIFILEMODE) VALUES (1)"}));
    TFormSube again(*form->dataModule());
    again.show();
    shown.clear();
    enter(again.EdtSubeDosya, Qt::TabFocusReason);
    EXPECT_TRUE(shown.isEmpty());
}

// A group under a branch the import never fills is still made, with a warning that says why it
// would never get a PLU; a branch the import fills warns nothing.
TEST_F(BranchGroupTest, GroupUnderABranchTheImportNeverFillsIsWarnedOf) {
    // A warning is expected only when the import mode and the chosen branch don't match:
    // single-file mode with branch 1, or multi-file mode with branch 0. In every case the group is
    // still added.
    struct Case {
        int multiFile;
        int comboIndex;  // 0: "0-YOK", 1: branch 1
        const char* warningStart;
    };
    const Case cases[] = {
        {0, 0, nullptr},
        {0, 1, "Tek dosya alımında bütün PLU'lar 0 nolu şubeye yazılır: 1 nolu şubedeki"},
        {1, 0, "Çoklu dosya alımında PLU'lar şubelerin kendi dosyalarından gelir"},
        {1, 1, nullptr},
    };
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')",
                         "INSERT INTO VARPARAM (MULTIFILEMODE) VALUES (0)"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString("multi-file %1, item %2").arg(c.multiFile).arg(c.comboIndex).toStdString());
        ASSERT_TRUE(db.exec({QString("UPDATE VARPARAM SET MULTIFILEMODE = %1").arg(c.multiFile)}));
        // The main window is rebuilt for each case so that it reads the MULTIFILEMODE just
        // written.
        form.reset();
        open();
        shown.clear();
        const int before = count("SELECT COUNT(*) FROM NETPARAM");
        onModal<TFormGrupTan>([&](TFormGrupTan* d) {
            d->CmbSube->setCurrentIndex(c.comboIndex);
            d->BtnTamam->click();
        });
        form->AddGrupBtn->click();
        EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM"), before + 1);
        if (c.warningStart) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.first().startsWith(c.warningStart)) << shown.first().toStdString();
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
        }
    }
}
