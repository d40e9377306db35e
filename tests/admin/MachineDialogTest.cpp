// The four machine dialogs, opened by "Terazi ekle" and "Incele" of the main window.
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSet>

#include "admin/windows/TFormACBCTan.h"
#include "admin/windows/TFormAClasTan.h"
#include "admin/windows/TFormAstraTan.h"
#include "admin/windows/TFormAveryTan.h"
#include "tests/admin/AdminTestSupport.h"

namespace {

// Seeds a group row straight into NETPARAM before open(), so the main window loads it as an
// existing group. MAKKODU 0 is the group row itself; the machines the tests add are counted with
// MAKKODU > 0.
class MachineDialogTest : public AdminWindowTest {
protected:
    // A group of the type with no machines (group number = its position in the calls).
    void group(int grup, int type) {
        // SUBENO 4 and DEPKODU 1 are fixed here. The serial test later expects the same two values
        // on the machine row it adds, so a new machine takes them from its group.
        ASSERT_TRUE(db.exec({QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, "
                                     "MAKTIPI) VALUES (4, 1, %1, 0, %2)")
                                 .arg(grup)
                                 .arg(type)}));
    }
};

}  // namespace

TEST_F(MachineDialogTest, AddressIsStoredPaddedAndPlainAfterInspection) {
    group(0, 3);
    open();
    newNetworkMachine(0, "192.168.1.10", 5, "Şarküteri");
    EXPECT_EQ(
        rows("SELECT IP, TIMEOUT, DESCRIPTION, NOTWORK, PORT FROM NETPARAM WHERE MAKKODU = 1"),
        (QVector<QVariantList>{{"192.168.001.010", 5, "Şarküteri", 0, 50021}}));
    // The description is padded with spaces to a fixed width before the address and timeout in
    // brackets.
    EXPECT_EQ(nodeText(1), "1. Şarküteri                 : [ 192.168.001.010 : 5]");

    // A double click on the node inspects it as "Incele" does.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->selectNode(1));
    QApplication::processEvents();
    QString shownAddress;
    // The handler is registered before the double click, because that click opens the dialog
    // modally and blocks until it closes.
    onModal<TFormAstraTan>([&](TFormAstraTan* d) {
        shownAddress = d->EdtIPNO->text();
        d->BtnTamam->click();
    });
    const QRect r = form->TerGrupTV->visualItemRect(form->nodeOf(1));
    ASSERT_FALSE(r.isEmpty());
    // A single click selects the node first; the double click that follows then inspects the
    // selected machine.
    QTest::mouseClick(form->TerGrupTV->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(form->TerGrupTV->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(shownAddress, "192.168.001.010");
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE MAKKODU = 1 AND IP = '192.168.1.10'"), 1);
    EXPECT_EQ(nodeText(1), "1. Şarküteri                 : [ 192.168.1.10 : 5]");
}

// The address field is typed as a mask: twelve digits in a row, or groups closed by dots.
TEST_F(MachineDialogTest, AddressTypedAsTwelveDigitsOrWithDotsIsStoredPadded) {
    // Two machine types are run through the same mask to show that Astra XT and ACLAS both store
    // the padded form.
    group(0, 3);  // Astra XT
    group(1, 6);  // ACLAS
    open();
    int mak = 0;
    for (int grup : {0, 1})
        for (const char* typed : {"127000000071", "127.0.0.71"}) {
            // The first argument addresses the group's node, 0 for the first group and 1000 for
            // the second, as the other tests in this file pass it.
            newNetworkMachine(grup * 1000, typed, 1);
            ++mak;
            // mak counts across both groups, but machines are numbered from 1 again in each group.
            // Subtracting the two of group 0 maps mak 3 to 1 and mak 4 to 2.
            EXPECT_EQ(rows(QString("SELECT IP FROM NETPARAM WHERE GRUPKODU = %1 AND MAKKODU = %2")
                               .arg(grup)
                               .arg(mak - grup * 2)),
                      (QVector<QVariantList>{{"127.000.000.071"}}))
                << typed << " in group " << grup;
        }
    // What the field shows as it is typed, and after it is left.
    struct Case {
        const char* typed;
        const char* shown;
        const char* left;
    };
    const Case cases[] = {
        {"127000000071", "127.000.000.071", "127.000.000.071"},
        {"127.0.0.71", "127.0.0.71", "127.000.000.071"},
        {"1921681", "192.168.1", "192.168.1"},  // not whole yet: left as it is
        {"12a3", "123", "123"},                 // letters are refused
        {"1.2.3.4.5", "1.2.3.45", "001.002.003.045"},
        {"1234567890123", "123.456.789.012", "123.456.789.012"},  // the 13th digit finds no room
    };
    // With the group node selected, AddMakBtn opens a new machine's dialog. The handler below runs
    // once it appears.
    ASSERT_TRUE(form->selectNode(0));
    QStringList seen, wanted;
    onModal<TFormAstraTan>([&](TFormAstraTan* d) {
        EXPECT_EQ(d->EdtIPNO->placeholderText(), "000.000.000.000");
        for (const Case& c : cases) {
            // Each case starts from an empty field so that digits left from the previous case
            // don't shift where the mask inserts dots.
            d->EdtIPNO->clear();
            QTest::keyClicks(d->EdtIPNO, c.typed);
            const QString shown = d->EdtIPNO->text();
            // Sending FocusOut directly triggers the field's leave handling without needing
            // another widget to take focus.
            QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(d->EdtIPNO, &left);
            // Results are collected and compared after the dialog closes, so one mismatch still
            // reports every case.
            seen << shown + " / " + d->EdtIPNO->text();
            wanted << QString(c.shown) + " / " + c.left;
        }
        d->BtnExit->click();
    });
    form->AddMakBtn->click();
    EXPECT_EQ(seen, wanted);
}

TEST_F(MachineDialogTest, AveryBerkelAddressIsTypedAsTheOthersAndStoredAsTyped) {
    group(0, 7);
    open();
    int mak = 0;
    for (const char* typed : {"127000000071", "127.0.0.71"}) {
        ASSERT_TRUE(form->selectNode(0));
        onModal<TFormAveryTan>([&](TFormAveryTan* d) {
            QTest::keyClicks(d->EdtIP, typed);
            QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(d->EdtIP, &left);
            d->BtnKaydet->click();
        });
        form->AddMakBtn->click();
        ++mak;
        // The first pass typed twelve digits and the second typed dots, which is why the expected
        // form depends on mak.
        EXPECT_EQ(rows(QString("SELECT IP FROM NETPARAM WHERE MAKKODU = %1").arg(mak)),
                  (QVector<QVariantList>{{mak == 1 ? "127.000.000.071" : "127.0.0.71"}}));
    }
}

TEST_F(MachineDialogTest, AnAddressThatIsNotFourPartsIsRefusedAndTheDialogKeepsTheValues) {
    // Type 0 is AC 4000; its dialog enables the EPROM check and gives PORT 4031.
    group(0, 0);
    open();
    ASSERT_TRUE(form->selectNode(0));
    QStringList states;
    onModal<TFormAstraTan>([&](TFormAstraTan* d) {
        EXPECT_TRUE(d->CheckEprom->isEnabled());  // AC 4000
        // Four refused forms are tried: too few parts, a part above 255, empty, and an empty part
        // between dots. After each refusal the dialog must stay visible and keep the timeout that
        // was set.
        for (const char* bad : {"192.168.1", "192.168.1.256", "", "1..2.3"}) {
            d->EdtIPNO->setText(bad);
            d->EdtTimeOut->setValue(9);
            d->BtnTamam->click();
            states << QString("%1|%2|%3")
                          .arg(d->isVisible())
                          .arg(d->EdtIPNO->text())
                          .arg(d->EdtTimeOut->value());
        }
        d->EdtIPNO->setText("10.1.2.3");
        d->CheckEprom->setChecked(true);
        d->BtnTamam->click();
    });
    form->AddMakBtn->click();
    // The leading 1 is isVisible() printed as a number, so it means the dialog stayed open after
    // every refusal.
    EXPECT_EQ(states, (QStringList{"1|192.168.1|9", "1|192.168.1.256|9", "1||9", "1|1..2.3|9"}));
    // Each refused attempt shows exactly one message, so there are four in all.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[1],
              "\"192.168.1.256\" geçerli bir IP adresi değil !\rAdres 0 ile 255 "
              "arasında dört sayıdan oluşmalı (örnek 192.168.001.010).");
    // Only the final valid address is stored, padded. The timeout 9 set during the refused
    // attempts survives.
    EXPECT_EQ(rows("SELECT IP, TIMEOUT, PROD_EPROM, PORT FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"010.001.002.003", 9, 1, 4031}}));
}

// A machine given an address (and port) another machine already has: a copy-paste that would
// make the sending reach one scale from two rows. Saved, with a warning naming the other one.
TEST_F(MachineDialogTest, AnAddressAnotherMachineHasIsSavedWithAWarning) {
    // The first Astra machine and the AC 4000 machine share an address but differ in port (50021
    // against 4031), so they are not duplicates.
    group(0, 3);
    group(1, 0);  // AC 4000: another port
    open();
    newNetworkMachine(0, "192.168.1.10", 5, "Kasap");
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
    newNetworkMachine(1000, "192.168.1.10", 5, "Reyon");  // same address, port 4031
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
    // The padded spelling of an already used address on the same port is caught, so the comparison
    // works on the normalized address plus port.
    newNetworkMachine(0, "192.168.001.010", 5, "Şarküteri");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0],
              "192.168.1.10 adresi (port 50021) başka bir terazide de kullanılıyor: 1. "
              "grup 1. terazi \"Kasap\". Bir teraziye tek bağlantı açılır: gönderim bu "
              "satırlara sırayla gönderir. Bir kopyalama hatasıysa adresi düzeltin !");
    // The warning does not stop the save; all three machines exist.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE MAKKODU > 0"), 3);
    // Inspecting a machine whose address is its own alone says nothing.
    shown.clear();
    // The second machine of group 0 is given an address of its own. Inspecting it must then
    // produce no warning, so a row is not compared with itself.
    ASSERT_TRUE(
        db.exec({"UPDATE NETPARAM SET IP = '10.0.0.9' WHERE GRUPKODU = 0 AND MAKKODU = 2"}));
    ASSERT_TRUE(form->selectNode(2));
    onModal<TFormAstraTan>([&](TFormAstraTan* d) { d->BtnTamam->click(); });
    form->FocusBtn->click();
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
}

// Type 1 is BC 4000. Its EPROM check is disabled, as checked below.
TEST_F(MachineDialogTest, DisabledMachineTextAndStatusLine) {
    group(0, 1);
    open();
    // The last argument creates the machine disabled, which sets NOTWORK to 1 and appends "DEVRE
    // DIŞI !" to the node text.
    newNetworkMachine(0, "10.0.0.1", 4, "", true);
    EXPECT_EQ(count("SELECT NOTWORK FROM NETPARAM WHERE MAKKODU = 1"), 1);
    EXPECT_EQ(nodeText(1), "1. Terazi : [ 010.000.000.001 : 4]    DEVRE DIŞI !  ");
    // NOTSEND is set behind the open form. The dialog's status line must still report it, so the
    // dialog reads a fresh snapshot rather than the form's loaded data.
    ASSERT_TRUE(db.exec({"UPDATE NETPARAM SET NOTSEND = 1 WHERE MAKKODU = 1"}));
    QString status;
    bool epromEnabled = true;
    // Registered before FocusBtn, which opens the inspect dialog on the node selected just above
    // it.
    onModal<TFormAstraTan>([&](TFormAstraTan* d) {
        status = d->LblDurum->text();
        epromEnabled = d->CheckEprom->isEnabled();
        EXPECT_TRUE(d->CheckNotWork->isChecked());
        d->CheckNotWork->setChecked(false);
        d->BtnTamam->click();
    });
    ASSERT_TRUE(form->selectNode(1));
    form->FocusBtn->click();
    EXPECT_EQ(status, "Son iletişimde bilgi gönderilemedi !");  // read from a fresh snapshot
    EXPECT_FALSE(epromEnabled);                                 // BC 4000
    // Unchecking clears both the node's suffix and NOTWORK. The address shows plain because it was
    // saved through inspection.
    EXPECT_EQ(nodeText(1), "1. Terazi : [ 10.0.0.1 : 4]");
    EXPECT_EQ(count("SELECT NOTWORK FROM NETPARAM WHERE MAKKODU = 1"), 0);
}

TEST_F(MachineDialogTest, AClasMachineKeepsTheAddressAsTheFieldGivesItAndClearsTheMark) {
    // Type 6 is ACLAS. Its dialog hides the EPROM check, and a new machine starts with the
    // "Çalışıyor" status.
    group(0, 6);
    open();
    ASSERT_TRUE(form->selectNode(0));
    onModal<TFormAClasTan>([&](TFormAClasTan* d) {
        EXPECT_TRUE(d->CheckEprom->isHidden());
        EXPECT_EQ(d->LblDurum->text(), "Çalışıyor");
        QTest::keyClicks(d->EdtIPNO, "10.0.0.7");
        d->BtnTamam->click();
    });
    form->AddMakBtn->click();
    EXPECT_EQ(rows("SELECT IP, PORT, NOTSEND FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"010.000.000.007", 5001, 0}}));
    // An unpadded address and a failed-sending mark are written from outside, to see what the
    // dialog shows and what accepting stores.
    ASSERT_TRUE(db.exec({"UPDATE NETPARAM SET NOTSEND = 1, IP = '10.0.0.8' WHERE MAKKODU = 1"}));
    ASSERT_TRUE(form->selectNode(1));
    onModal<TFormAClasTan>([&](TFormAClasTan* d) {
        // The field shows the stored text unchanged. Accepting still stores it padded and clears
        // NOTSEND, unlike the Astra dialog, which stored the plain form after inspection.
        EXPECT_EQ(d->EdtIPNO->text(), "10.0.0.8");
        d->EdtTimeOut->setValue(2);
        d->BtnTamam->click();
    });
    form->FocusBtn->click();
    EXPECT_EQ(rows("SELECT IP, TIMEOUT, NOTSEND FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"010.000.000.008", 2, 0}}));
    EXPECT_EQ(nodeText(1), "1. Terazi : [ 010.000.000.008 : 2]");
}

TEST_F(MachineDialogTest, SerialMachineSettingsAreStoredAsTheLineText) {
    // Type 4 is a serial machine. IP holds the line settings as text, and PORT holds the COM
    // port's list index.
    group(0, 4);
    open();
    ASSERT_TRUE(form->selectNode(0));
    onModal<TFormACBCTan>([&](TFormACBCTan* d) {
        // Index 2 is stored as PORT 2 and shown as COM 3. The RadioBolen2 choice becomes
        // FIAT_BOLEN 2.
        d->ComboPort->setCurrentIndex(2);  // COM 3
        d->ComboBaud->setCurrentIndex(d->ComboBaud->findText("19200"));
        d->RadParityOdd->setChecked(true);
        d->ComboCL->setCurrentIndex(d->ComboCL->findText("8"));
        d->ComboSB->setCurrentIndex(d->ComboSB->findText(" 2"));
        d->findChild<QRadioButton*>("RadioBolen2")->setChecked(true);
        QTest::keyClicks(d->EdtTanim, "Manav");
        d->BtnKaydet->click();
    });
    form->AddMakBtn->click();
    EXPECT_EQ(rows("SELECT PORT, IP, FIAT_BOLEN, PROD_EPROM, DESCRIPTION, SUBENO, DEPKODU, "
                   "MAKTIPI FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{2, "19200,O,8,2", 2, 0, "Manav", 4, 1, 4}}));
    EXPECT_EQ(nodeText(1), "1. Manav                     : [ COM 3 : 19200,O,8,2] ");
    // Shown again as stored.
    ASSERT_TRUE(form->selectNode(1));
    QString seen;
    onModal<TFormACBCTan>([&](TFormACBCTan* d) {
        seen = QString("%1|%2|%3|%4|%5")
                   .arg(d->ComboPort->currentText(), d->ComboBaud->currentText(),
                        d->RadParityOdd->isChecked() ? "O" : "?", d->ComboCL->currentText(),
                        d->ComboSB->currentText());
        // Choosing index 0 stores PORT 0, and the node then reads COM 1.
        d->ComboPort->setCurrentIndex(0);
        d->BtnKaydet->click();
    });
    form->FocusBtn->click();
    // The combo texts are compared as shown, including their padding: "COM  3  :" and " 2" for
    // stop bits.
    EXPECT_EQ(seen, "COM  3  :|19200|O|8| 2");
    EXPECT_EQ(count("SELECT PORT FROM NETPARAM WHERE MAKKODU = 1"), 0);
    EXPECT_EQ(nodeText(1), "1. Manav                     : [ COM 1 : 19200,O,8,2] ");
}

TEST_F(MachineDialogTest, NewSerialMachinesOpenWithTheirTypesLine) {
    // Each type is paired with the line settings a new machine's dialog starts with: types 4 and 5
    // share 2400 baud, 7 bits, even parity and 1 stop bit, and type 2 starts differently.
    struct Case {
        int type;
        const char* line;
    };
    for (const Case& c :
         {Case{2, "38400|8|No| 1"}, Case{4, "  2400|7|Even| 1"}, Case{5, "  2400|7|Even| 1"}}) {
        SCOPED_TRACE(c.type);
        // Each pass starts from an empty table and one group, so node 0 is always the group of the
        // type under test.
        ASSERT_TRUE(db.exec({"DELETE FROM NETPARAM"}));
        group(0, c.type);
        open();
        ASSERT_TRUE(form->selectNode(0));
        QString seen;
        onModal<TFormACBCTan>([&](TFormACBCTan* d) {
            const QString parity = d->RadParityNo->isChecked()     ? "No"
                                   : d->RadParityEven->isChecked() ? "Even"
                                                                   : "Odd";
            seen = QString("%1|%2|%3|%4")
                       .arg(d->ComboBaud->currentText(), d->ComboCL->currentText(), parity,
                            d->ComboSB->currentText());
            d->BtnKaydet->click();
        });
        form->AddMakBtn->click();
        EXPECT_EQ(seen, c.line);
        // The form is dropped so that the next open() builds a new one on the next pass's data.
        form.reset();
    }
    // Only the last pass's row remains. Its stored line shows the default written as "2400
    // ,E,7,1".
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE IP = '2400 ,E,7,1' AND MAKTIPI = 5"), 1);
}

TEST_F(MachineDialogTest, LeavingANewSerialMachinesDialogLeavesNoRow) {
    group(0, 5);
    open();
    ASSERT_TRUE(form->selectNode(0));
    onModal<TFormACBCTan>([](TFormACBCTan* d) {
        // A port is chosen before leaving, so that a discarded edit would show up as a row if the
        // exit kept it.
        d->ComboPort->setCurrentIndex(4);
        d->BtnExit->click();
    });
    form->AddMakBtn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM"), 1);
    EXPECT_EQ(form->nodeOf(0)->childCount(), 0);
    // The data module has nothing pending either: the next machine is number 1.
    onModal<TFormACBCTan>([](TFormACBCTan* d) { d->BtnKaydet->click(); });
    form->AddMakBtn->click();
    // The single value read is the machine number. Getting 1 means the abandoned dialog consumed
    // no number and left no pending row.
    EXPECT_EQ(count("SELECT MAKKODU FROM NETPARAM WHERE MAKKODU > 0"), 1);
}

TEST_F(MachineDialogTest, AnUnreadableLineTextIsReportedAndTheRestShown) {
    group(0, 4);
    // The stored line lacks data bits and stop bits and has an unreadable third part. Port 40
    // would be COM 41, which is not in the list.
    ASSERT_TRUE(
        db.exec({"INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
                 "PORT, DESCRIPTION) VALUES (4, 1, 0, 1, 4, '4800 ,E,x', 40, 'Eski')"}));
    open();
    ASSERT_TRUE(form->selectNode(1));
    QString seen;
    onModal<TFormACBCTan>([&](TFormACBCTan* d) {
        seen = QString("%1|%2|%3")
                   .arg(d->ComboPort->currentIndex())
                   .arg(d->ComboBaud->currentText(), d->EdtTanim->text());
        d->BtnExit->click();
    });
    form->FocusBtn->click();
    // The port falls back to index 0, while the readable baud and the description are still shown.
    EXPECT_EQ(seen, "0|  4800|Eski");
    EXPECT_EQ(shown, QStringList{"\"4800 ,E,x\" seri hat ayarı okunamadı (data bits, stop bits); "
                                 "okunamayan kısımlar öndeğerinde kaldı.\rKayıtlı port (COM 41) "
                                 "listede yok; \"&Kaydet\" seçili portu yazar."});
    // Leaving the dialog keeps the unreadable line as stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM NETPARAM WHERE IP = '4800 ,E,x'"), 1);
}

TEST_F(MachineDialogTest, AveryBerkelHostAndSlave) {
    group(0, 7);
    open();
    struct Case {
        int role;
        int index;  // ComboHost or ComboSlave
        QVariantList stored;
        const char* node;
    };
    // In host role, ComboHost index 2 is stored as HOSTNO 2 and shown as "Host 3". In slave role,
    // ComboSlave index 5 is stored as SLAVENO 5 and shown as "Slave 5", with ISNO 1 and HOSTNO 0.
    const Case cases[] = {
        {0, 2, {0, 2, 0, 5001, "10.0.0.30"}, "1. Terazi : [ Host 3 ] [10.0.0.30 : 5001 ] "},
        {1, 5, {1, 0, 5, 5001, "10.0.0.30"}, "2. Terazi : [ Slave 5 ] [10.0.0.30 : 5001 ] "},
    };
    int mak = 0;
    for (const Case& c : cases) {
        ++mak;
        ASSERT_TRUE(form->selectNode(0));
        onModal<TFormAveryTan>([&](TFormAveryTan* d) {
            EXPECT_EQ(d->EdtPort->text(), "5001");
            EXPECT_TRUE(d->CheckTrn->isChecked());
            EXPECT_TRUE(d->CheckData->isChecked());
            // The slave combo starts disabled and is enabled only when the slave role is picked.
            EXPECT_FALSE(d->ComboSlave->isEnabled());
            d->setPosition(d->RadMasSlv, c.role);
            EXPECT_EQ(d->ComboSlave->isEnabled(), c.role == 1);
            (c.role == 0 ? d->ComboHost : d->ComboSlave)->setCurrentIndex(c.index);
            d->EdtIP->setText("10.0.0.30");
            d->BtnKaydet->click();
        });
        form->AddMakBtn->click();
        EXPECT_EQ(rows(QString("SELECT ISNO, HOSTNO, SLAVENO, PORT, IP FROM NETPARAM "
                               "WHERE MAKKODU = %1")
                           .arg(mak)),
                  QVector<QVariantList>{c.stored});
        EXPECT_EQ(nodeText(mak), c.node);
    }
    // The defaults checked at dialog start end up stored: TRANSNO and DATASEC 1 from the checked
    // boxes, and protocol "0".
    EXPECT_EQ(rows("SELECT PROTOKOL, TRANSNO, DATASEC, KEYBOARD FROM NETPARAM WHERE MAKKODU = 2"),
              (QVector<QVariantList>{{"0", 1, 1, 0}}));
}

TEST_F(MachineDialogTest, AveryBerkelMessagesAndPortRefusal) {
    group(0, 7);
    // The row starts with SCROLLKOD 4, protocol "1" and TRANSNO 0, so the dialog must show these
    // instead of its defaults.
    ASSERT_TRUE(db.exec({
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, SCROLLKOD, "
        "PROTOKOL, TRANSNO, DATASEC) VALUES (4, 1, 0, 1, 7, '10.0.0.40', 3001, 4, '1', 0, 1)",
    }));
    open();
    ASSERT_TRUE(form->selectNode(1));
    QStringList seen;
    onModal<TFormAveryTan>([&](TFormAveryTan* d) {
        seen << QString::number(d->ComboMesaj->count())
             << QString::number(d->position(d->RadProtocol))
             << (d->CheckTrn->isChecked() ? "trn" : "-");
        // A three-part address is refused and the dialog stays open with the text kept. Then a
        // port with a letter is refused the same way.
        d->EdtIP->setText("10.0.0");
        d->BtnKaydet->click();
        seen << (d->isVisible() ? "open" : "closed") << d->EdtIP->text();
        d->EdtIP->setText("10.0.0.40");
        d->EdtPort->setText("30x1");
        d->BtnKaydet->click();
        seen << (d->isVisible() ? "open" : "closed") << d->EdtPort->text();
        d->EdtPort->setText("3002");
        d->BtnKaydet->click();
    });
    form->FocusBtn->click();
    EXPECT_EQ(seen, (QStringList{"0", "1", "-", "open", "10.0.0", "open", "30x1"}));
    EXPECT_EQ(shown, (QStringList{"\"10.0.0\" geçerli bir IP adresi değil !\rAdres 0 ile 255 "
                                  "arasında dört sayıdan oluşmalı (örnek 192.168.001.010).",
                                  "\"30x1\" geçerli bir port numarası değil !\rPort 0 ile 65535 "
                                  "arasında bir tam sayı olmalı."}));
    // No message to choose: SCROLLKOD keeps its value.
    EXPECT_EQ(rows("SELECT PORT, SCROLLKOD, PROTOKOL FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{3002, 4, "1"}}));

    // Of these rows, only those with TANIMI '401' are offered. Each is listed as "KODU) MESAJ".
    ASSERT_TRUE(db.exec({
        "INSERT INTO MESAJLAR (TANIMI, MESAJTIP, KODU, MSGFONT, MESAJ) VALUES ('401', 1, 7, 1, "
        "'Hoş geldiniz')",
        "INSERT INTO MESAJLAR (TANIMI, MESAJTIP, KODU, MSGFONT, MESAJ) VALUES ('401', 2, 8, 1, "
        "'İyi günler')",
        "INSERT INTO MESAJLAR (TANIMI, MESAJTIP, KODU, MSGFONT, MESAJ) VALUES ('402', 3, 9, 1, "
        "'Başka')",
    }));
    QStringList items;
    onModal<TFormAveryTan>([&](TFormAveryTan* d) {
        for (int i = 0; i < d->ComboMesaj->count(); ++i) items << d->ComboMesaj->itemText(i);
        d->ComboMesaj->setCurrentIndex(1);
        d->BtnKaydet->click();
    });
    form->FocusBtn->click();
    EXPECT_EQ(items, (QStringList{"7) Hoş geldiniz", "8) İyi günler"}));
    // Picking the second item stores SCROLLKOD 1, the combo index, not that message's KODU 8.
    EXPECT_EQ(count("SELECT SCROLLKOD FROM NETPARAM WHERE MAKKODU = 1"), 1);
}

TEST_F(MachineDialogTest, EveryFieldIsReachableFromItsCaption) {
    group(0, 7);
    open();
    TFormAstraTan astra;
    TFormAClasTan aclas;
    TKoraDM& dm = *form->dataModule();
    // The serial and Avery Berkel dialogs need the data module's dataset (and the Avery one a
    // connection), so they are built from the open form's module.
    TFormACBCTan serial(dm.IBTblDefs);
    TFormAveryTan avery(dm.IBTblDefs, dm.trnParamConnection());
    for (QDialog* d : std::initializer_list<QDialog*>{&astra, &aclas, &serial, &avery}) {
        QSet<QWidget*> buddies;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->buddy()) buddies << l->buddy();
        // Only line edits, combos and spin boxes need a caption. Line edits inside a spin box or a
        // combo are the inner parts of those widgets and are skipped.
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
                !qobject_cast<QSpinBox*>(w))
                continue;
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QSpinBox*>(w->parentWidget())) continue;
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            EXPECT_TRUE(buddies.contains(w))
                << d->objectName().toStdString() << " " << w->objectName().toStdString();
        }
    }
}

TEST_F(MachineDialogTest, ADescriptionTheDatabaseCannotHoldKeepsTheDialogOpenWithItsValues) {
    group(0, 3);
    open();
    // A saved machine is inspected, so that a refused description must leave its stored row
    // untouched until a valid one is given.
    newNetworkMachine(0, "10.0.0.1", 4, "Reyon");
    ASSERT_TRUE(form->selectNode(1));
    QStringList states;
    onModal<TFormAstraTan>([&](TFormAstraTan* d) {
        d->EdtTimeOut->setValue(7);
        d->CheckNotWork->setChecked(true);
        // λ is not in Windows-1254. Saving must refuse it while the other changed values stay in
        // the open dialog.
        d->EdtTanim->setText(QStringLiteral("Reyon λ"));
        d->BtnTamam->click();
        states << QString("%1|%2|%3|%4")
                      .arg(d->isVisible())
                      .arg(d->EdtTanim->text())
                      .arg(d->EdtTimeOut->value())
                      .arg(d->CheckNotWork->isChecked());
        // Ç exists in that code page, so the second save succeeds and also keeps the timeout and
        // disabled mark set before the refusal.
        d->EdtTanim->setText(QStringLiteral("Reyon Ç"));
        d->BtnTamam->click();
    });
    form->FocusBtn->click();
    EXPECT_EQ(states, QStringList{"1|Reyon λ|7|1"});
    EXPECT_EQ(shown, QStringList{"Terazi tanımı alanındaki 'λ' karakteri Türkçe (Windows-1254) kod "
                                 "sayfasında yok, kaydedilemez !\rLütfen bu karakteri çıkarın "
                                 "veya değiştirin."});
    EXPECT_EQ(rows("SELECT DESCRIPTION, TIMEOUT, NOTWORK FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"Reyon Ç", 7, 1}}));
}

TEST_F(MachineDialogTest, TheSerialDialogRefusesSuchADescriptionToo) {
    group(0, 4);
    open();
    ASSERT_TRUE(form->selectNode(0));
    bool stayed = false;
    onModal<TFormACBCTan>([&](TFormACBCTan* d) {
        d->EdtTanim->setText(QStringLiteral("Kasa ∑"));
        d->BtnKaydet->click();
        stayed = d->isVisible();
        d->EdtTanim->setText(QStringLiteral("Kasa"));
        d->BtnKaydet->click();
    });
    form->AddMakBtn->click();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(shown.size(), 1);
    // Only the start of the message is compared; its field name reads "(Astra)" even in the serial
    // dialog.
    EXPECT_TRUE(shown[0].startsWith("Terazi tanımı (Astra) alanındaki '∑' karakteri"))
        << shown[0].toStdString();
    EXPECT_EQ(rows("SELECT DESCRIPTION FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"Kasa"}}));
}
