// What reaches a scale is what was stored: a price typed into the PLU editor arrives at simulated
// Astra XT, AC/BC 4000 and ACLAS scales as exactly the stored value; what a scale of the branch
// could not carry is refused by the editor naming that scale; and a stored value too wide for
// one family (from the host import) is not sent to it, is logged and marks only that scale.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "data/TKoraDM.h"
#include "scale/windows/TFrmScaleMain.h"
#include "scale/windows/TPluEditView.h"
#include "scale/windows/TPluListView.h"
#include "tests/support/TempDatabase.h"
#include "tests/transfer/TransferTestSupport.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/AClasRecords.h"
#include "transfer/AcBc4000Records.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "ui/Messages.h"

namespace {

// Loopback addresses of this test: 127.0.25.x.
QString addr(int n) {
    return loopbackAddress(25, n);
}

class PluValueTruth : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        acbcPort = freeTcpPort(addr(2));
        ASSERT_NE(acbcPort, 0);
        // Branch 1 with one scale of each network family.
        ASSERT_TRUE(
            db.exec({"INSERT INTO VARPARAM (WORKYTL) VALUES (0)",
                     "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')",
                     machine(1, 3, "Kasap", 50021), machine(2, 0, "Şarküteri", acbcPort),
                     machine(3, 6, "Manav", 5001),
                     "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, "
                     "WEIGHT_MODE, RECCHANGED) VALUES (1, 1, 7, 'Elma', '2000007', 1.5, 0, 0)"}));
        msg::clearShown();
        msg::setScript([](const QString&, msg::Buttons b) {
            return b == msg::Buttons::OkCancel ? msg::Answer::Ok : msg::Answer::Yes;
        });
        ASSERT_TRUE(xt.start(addr(1), astraxt::kPort));
        ASSERT_TRUE(acbc.start(addr(2), acbcPort));
        ASSERT_TRUE(aclas.start(addr(3), 5001));
    }
    void TearDown() override {
        msg::clearScript();
        qunsetenv("TARVIK_HOME");
    }
    static QString machine(int mak, int type, const QString& desc, int port) {
        return QStringLiteral(
                   "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                   "DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, %1, 1, %2, '%3', %4, '%5', 0, 0)")
            .arg(mak)
            .arg(type)
            .arg(addr(mak))
            .arg(port)
            .arg(desc);
    }
    QVariant value(TKoraDM& dm, const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(dm.transParamConnection()));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // Types a price into the editor of PLU 7 and saves it.
    void savePrice(TFrmScaleMain& w, const QString& price) {
        w.action(QStringLiteral("APLUEkran"))->trigger();
        ASSERT_TRUE(w.pluList()->selectPlu(1, 1, 7));
        w.action(QStringLiteral("APLUEdit"))->trigger();
        QLineEdit* e = w.pluEdit()->EdtFiyat;
        e->selectAll();
        QTest::keyClicks(e, price);
        w.pluEdit()->action(QStringLiteral("AKaydet"))->trigger();
    }
    // The three sendings of branch 1, changed PLUs only.
    void sendAll(TFrmScaleMain& w) {
        TransferSettings s;
        s.BranchNo = 1;
        s.ChangedOnly = true;
        {
            TTrnAstraXT t(w.context(), s, &view, &clock);
            t.FormShow();
            t.RunSend();
        }
        {
            TTrnAcBc4000 t(w.context(), s, &view, &clock);
            t.FormShow();
            t.RunSend();
        }
        {
            TTrnAClas t(w.context(), s, &view, &clock);
            t.FormShow();
            t.RunSend();
        }
    }
    int notSend(TKoraDM& dm, int grup) {
        return value(dm, QStringLiteral("SELECT NOTSEND FROM NETPARAM WHERE GRUPKODU = %1 AND "
                                        "MAKKODU = 1")
                             .arg(grup))
            .toInt();
    }
    // The price of the PLU records each scale got, as its record carries it.
    QStringList astraPrices() {
        QStringList out;
        for (const QByteArray& r : xt.pluRecords())
            out << QString::fromStdString(hexOf(r.mid(13, 5)));
        return out;
    }
    QStringList acbcPrices() {
        QStringList out;
        for (const auto& r : acbc.records())
            if (r.first == acbc::PluType())
                out << QString::fromLatin1(r.second.split(',').value(51));
        return out;
    }
    QStringList aclasPrices() {
        QStringList out;
        for (const QByteArray& d : aclas.datagrams()) {
            if (d.left(3) != QByteArray("\x0B\x00\x00", 3)) continue;
            for (int i = 0; i < 4; ++i) {
                const QByteArray rec = d.mid(3 + 64 * i, 64);
                if (rec.size() == 64 && rec.mid(36, 3) != QByteArray(3, '\0'))
                    out << QString::fromStdString(hexOf(rec.mid(43, 4)));
            }
        }
        return out;
    }

    TempDatabase db;
    quint16 acbcPort = 0;
    scalesim::SimAstraXT xt;
    scalesim::SimAcBc4000 acbc;
    scalesim::SimAClas aclas;
    FastClock clock;
    RecordingView view;
};

}  // namespace

TEST_F(PluValueTruth, APriceSavedInTheEditorReachesEveryFamilyAsStored) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
    w.FormShow();
    TKoraDM& dm = *w.context().KoraDM;
    savePrice(w, "1234,56");
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join('|').toStdString();
    EXPECT_DOUBLE_EQ(value(dm, "SELECT PRICE FROM PLUTABLE WHERE PLUKODU = 7").toDouble(), 1234.56);
    sendAll(w);
    EXPECT_EQ(astraPrices(), QStringList{"00 00 12 34 56"});
    EXPECT_EQ(acbcPrices(), QStringList{"123456"});
    EXPECT_EQ(aclasPrices(), QStringList{"00 12 34 56"});
    for (int g : {1, 2, 3}) EXPECT_EQ(notSend(dm, g), 0) << g;
}

TEST_F(PluValueTruth, TheEditorRefusesWhatAScaleOfTheBranchCannotCarryNamingIt) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
    w.FormShow();
    TKoraDM& dm = *w.context().KoraDM;
    // Nine digits with the decimals: the ACLAS record carries eight.
    savePrice(w, "1000000");
    ASSERT_EQ(msg::shown().size(), 1);
    const QString m = msg::shown().first();
    EXPECT_TRUE(m.contains(addr(3) + " Manav (AClas): Fiyat")) << m.toStdString();
    EXPECT_FALSE(m.contains("Kasap")) << m.toStdString();
    EXPECT_FALSE(m.contains("Şarküteri")) << m.toStdString();
    EXPECT_DOUBLE_EQ(value(dm, "SELECT PRICE FROM PLUTABLE WHERE PLUKODU = 7").toDouble(), 1.5);
    // The typed value stays in the editor for the user to change.
    EXPECT_EQ(w.pluEdit()->EdtFiyat->text(), "1000000");
}

TEST_F(PluValueTruth, AStoredValueTooWideForOneFamilyIsLeftOutLoggedAndMarksOnlyThatScale) {
    // As a host import may store it: the ACLAS price field holds 999999,99 at most.
    ASSERT_TRUE(db.exec({"UPDATE PLUTABLE SET PRICE = 1234567.8, RECCHANGED = 1"}));
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
    w.FormShow();
    TKoraDM& dm = *w.context().KoraDM;
    sendAll(w);
    EXPECT_EQ(astraPrices(), QStringList{"01 23 45 67 80"});
    EXPECT_EQ(acbcPrices(), QStringList{"123456780"});
    EXPECT_TRUE(aclasPrices().isEmpty()) << aclasPrices().join('|').toStdString();
    EXPECT_EQ(notSend(dm, 1), 0);
    EXPECT_EQ(notSend(dm, 2), 0);
    EXPECT_EQ(notSend(dm, 3), 1);
    const QString log = readCp1254File(db.dir() + "Status.log");
    EXPECT_TRUE(log.contains("7 nolu PLU " + addr(3) +
                             " Manav\t teraziye gönderilmedi: PRICE "
                             "alana sığmıyor !"))
        << log.toStdString();
    EXPECT_EQ(log.count("nolu PLU"), 1) << log.toStdString();
}
