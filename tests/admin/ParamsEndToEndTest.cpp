// The parameters, the host file's layout and the department code table are set through the
// administration windows; the built scale program then runs "auto" as its own process, imports
// the host file with exactly those settings and sends it to a simulated Astra XT scale.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>

#include "admin/windows/TFormImportPar.h"
#include "admin/windows/TFormSisPar.h"
#include "tests/admin/AdminTestSupport.h"
#include "tests/support/ScaleProgram.h"
#include "tools/scalesim/SimAstraXT.h"

namespace {

// PLU 1-4, barcode 5-17, price 18-23, department 24, sale type 25, name 26-45, shelf life 46-48.
QByteArray hostLine(int plu, int dept, int saleType, const char* name) {
    return QString("%1%2%3%4%5%6999\r\n")
        .arg(plu, 4, 10, QChar('0'))
        .arg(20000000 + plu, 13, 10, QChar(' '))  // eight digits, as an Astra XT carries
        .arg(1250 + plu, 6, 10, QChar('0'))
        .arg(dept)
        .arg(saleType)
        .arg(QString(name), -20)
        .toLatin1();
}

}  // namespace

TEST_F(AdminWindowTest, SettingsMadeInTheWindowsDriveTheScaleProgramsUnattendedRun) {
    const QString host = db.dir() + "HOST.TXT";
    {
        QFile f(host);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(hostLine(1, 1, 1, "Dana kiyma"));
        f.write(hostLine(2, 2, 2, "Ekmek"));
        f.write(hostLine(3, 2, 1, "Domates"));
    }
    scalesim::SimAstraXT astra;
    ASSERT_TRUE(astra.start("127.0.17.1", 50021));
    open();
    newGroup(3);
    newNetworkMachine(0, "127.0.17.1", 5, "Reyon");

    onModal<TFormSisPar>([](TFormSisPar* w) {
        w->CheckOto->click();
        w->ChkOtoGonder->click();  // send after the import
        w->BtnKaydet->click();
        w->BtnCikis->click();
    });
    form->action("ASisPar")->trigger();

    filedlg::setScript([&](const QString&, const QString&, const QString&) { return host; });
    onModal<TFormImportPar>([](TFormImportPar* w) {
        w->BtnDosya->click();
        TFormImportPar::choose(w->RGRefresh, 0);
        TFormImportPar::choose(w->RGPLUAuto, 1);  // PLU number from the file
        const int layout[][3] = {{1, 1, 4},  {2, 5, 13},  {3, 18, 6}, {4, 24, 1},
                                 {5, 25, 1}, {9, 26, 20}, {12, 46, 3}};
        for (const auto& f : layout) {
            w->start(f[0])->setValue(f[1]);
            w->length(f[0])->setValue(f[2]);
        }
        w->EdtSatirNo1->setValue(2);
        EXPECT_EQ(w->LblAd1->text(), "Ekmek               ");
        w->CmbFiatBol->setCurrentIndex(1);  // prices divided by 100
        w->EdtTartiFlag->setValue(1);
        w->EdtAdetFlag->setValue(2);
        w->ChkRafOmruSabit->click();
        w->EdtRafOmru->setText("45");
        TFormImportPar::choose(w->RGDepKullan, 2);  // translated through the code table
        auto cell = [w](int r, int c, int v) {
            auto* it = new QTableWidgetItem;
            it->setData(Qt::EditRole, v);
            w->GridDepBagla->setItem(r, c, it);
        };
        w->GridDepBagla->setRowCount(2);
        cell(0, 0, 1);
        cell(0, 1, 11);
        cell(1, 0, 2);
        cell(1, 1, 12);
        w->BtnKaydet->click();
        w->BtnCikis->click();
    });
    form->action("AImportPar")->trigger();
    ASSERT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();

    QProcess p;
    startScaleProgram(p, db.dir(), "auto");
    ASSERT_TRUE(p.waitForFinished(180000));
    const QString messages = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << messages.toStdString();

    // Department translated, the fixed shelf life, the counted flag with its format.
    EXPECT_EQ(rows("SELECT SUBENO, PLUKODU, DEPKODU, CAST(SHELF_LIFE AS INTEGER), WEIGHT_MODE, "
                   "POSCODE, CAST(PRICE * 100 AS INTEGER), TRIM(PLUISMI) FROM PLUTABLE "
                   "ORDER BY PLUKODU"),
              (QVector<QVariantList>{{0, 1, 11, 45, 0, 7, 1251, "Dana kiyma"},
                                     {0, 2, 12, 45, 1, 15, 1252, "Ekmek"},
                                     {0, 3, 12, 45, 0, 7, 1253, "Domates"}}));
    EXPECT_EQ(astra.pluRecords().size(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
    EXPECT_TRUE(QFile::exists(db.dir() + "ImportOK.txt"));
}
