// The administration windows define a branch, an Astra XT group and its machine on a simulated
// scale; then the built scale program runs "auto" as its own process while the administration
// program's data module stays open on the same database.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>

#include "admin/windows/TFormAstraTan.h"
#include "admin/windows/TFormSube.h"
#include "data/TKoraDM.h"
#include "tests/admin/AdminTestSupport.h"
#include "tests/support/HostFile.h"
#include "tests/support/ScaleProgram.h"
#include "tools/scalesim/SimAstraXT.h"

namespace {

const char* kLayout =
    "INSERT INTO VARPARAM (START01, STOP01, START02, STOP02, START03, STOP03, START05, STOP05, "
    "START09, STOP09, TARTI_FLAG, ADET_FLAG, DIV100, PLU_AUTO, PLU_REFRESH, MULTIFILEMODE, "
    "OTO_GONDER, XTWGTPOSCODE, XTCNTPOSCODE, FUT_INT1, FUT_INT2) "
    "VALUES (1, 4, 5, 13, 18, 6, 24, 1, 25, 20, 1, 2, 1, 1, 1, 1, 1, 7, 15, 9, 7)";

// The simulated scale's address, as the installer types it; stored with three-digit parts.
const char* kScale = "127.0.16.1";

}  // namespace

TEST_F(AdminWindowTest, DefinedInTheWindowsServedByTheScaleProgramWhileTheAdminStaysOpen) {
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 75, hostfile::everyFourthCounted);
    ASSERT_TRUE(db.exec({kLayout}));
    scalesim::SimAstraXT astra;
    ASSERT_TRUE(astra.start(kScale, 50021));
    open();

    filedlg::setScript(
        [&](const QString&, const QString&, const QString&) { return home + "SUBE1.TXT"; });
    onModal<TFormSube>([](TFormSube* w) {
        w->BtnEkle->click();
        w->EdtSubeNo->setValue(1);
        QTest::keyClicks(w->EdtSubeTanim, "Merkez");
        w->BtnGozat->click();
        w->BtnKaydet->click();
        w->BtnCikis->click();
    });
    form->action("ASubeTan")->trigger();
    newGroup(3, -1, 1);  // Astra XT, branch 1
    newNetworkMachine(0, kScale, 5, "Kasap");
    ASSERT_EQ(rows("SELECT SUBENO, MAKTIPI, IP, PORT, NOTSEND FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{1, 3, "127.000.016.001", 50021, 0}}));
    // An earlier sending failed; the installer then edits that very machine row. The sending
    // below must be able to clear the row's mark while the administration program is open.
    ASSERT_TRUE(db.exec({"UPDATE NETPARAM SET NOTSEND = 1 WHERE MAKKODU = 1"}));
    ASSERT_TRUE(form->selectNode(1));
    onModal<TFormAstraTan>([&](TFormAstraTan* d) {
        EXPECT_EQ(d->LblDurum->text(), "Son iletişimde bilgi gönderilemedi !");
        d->EdtIPNO->setText("127.000.016.001");  // as the field shows it
        d->EdtTanim->setText("Kasap 1");
        d->BtnTamam->click();
    });
    form->FocusBtn->click();
    ASSERT_EQ(rows("SELECT IP, DESCRIPTION, NOTSEND FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"127.0.16.1", "Kasap 1", 1}}));

    QProcess p;
    startScaleProgram(p, home, "auto");
    ASSERT_TRUE(p.waitForFinished(180000));
    const QString messages = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << messages.toStdString();

    EXPECT_EQ(astra.pluRecords().size(), 75);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = 1"), 75);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1 OR SELECTED <> 0"), 0);
    EXPECT_EQ(count("SELECT NOTSEND FROM NETPARAM WHERE MAKKODU = 1"), 0);

    // The administration program goes on with what the scale program committed.
    ASSERT_TRUE(form->selectNode(1));
    QString status;
    onModal<TFormAstraTan>([&](TFormAstraTan* d) {
        status = d->LblDurum->text();
        d->EdtTimeOut->setValue(6);
        EXPECT_EQ(d->EdtIPNO->text(), "127.000.016.001");
        d->BtnTamam->click();
    });
    form->FocusBtn->click();
    EXPECT_EQ(status, "Çalışıyor");
    EXPECT_EQ(rows("SELECT IP, TIMEOUT FROM NETPARAM WHERE MAKKODU = 1"),
              (QVector<QVariantList>{{"127.0.16.1", 6}}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}
