// The AC/BC 4000 transfer and its totals against simulated scales on loopback addresses.
#include <gtest/gtest.h>

#include <QFile>

#include "data/Cp1254.h"
#include "data/DataSet.h"
#include "tests/transfer/TransferRunFixture.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "transfer/AcBc4000Records.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "ui/Messages.h"

using scalesim::Fault;
using scalesim::SimAcBc4000;

namespace {

// Loopback addresses of this test binary: 127.0.7.x.
QString addr(int n) {
    return loopbackAddress(7, n);
}

// The record the transfer should build for the n-th row of plus(), with default extras.
QByteArray pluRecord(int n) {
    return acbc::PluRecordFromLine(acbc::PluLine(samplePluFields(n), acbc::PluExtras()));
}

QByteArray pluFrame(int from, int to) {
    QByteArray recs;
    for (int n = from; n <= to; ++n) recs += pluRecord(n);
    return acbc::Frame(acbc::PluType(), recs);
}

class AcBc4000Run : public TransferRunFixture {
protected:
    // This scale type is reached over TCP, and each simulator records one byte stream per
    // connection.
    AcBc4000Run() : TransferRunFixture(addr(1), Link::Tcp) {}
    void SetUp() override {
        TransferRunFixture::SetUp();
        if (HasFatalFailure()) return;
        producer = false;
        clock.fixedNow = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
        sql << "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')";
    }
    void TearDown() override {
        sims.clear();
        TransferRunFixture::TearDown();
    }
    // MAKTIPI takes the machine type; notSend 1 marks the scale as left over from an earlier run.
    void scale(int mak, int type, const QString& desc, int notSend = 0) {
        sql << QStringLiteral(
                   "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, "
                   "IP, PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 0, %1, %2, "
                   "'%3', %4, '%5', 0, %6)")
                   .arg(mak)
                   .arg(type)
                   .arg(addr(mak))
                   .arg(port)
                   .arg(desc)
                   .arg(notSend);
    }
    void plus(int from, int to) {
        for (int n = from; n <= to; ++n)
            sql << QStringLiteral(
                       "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, "
                       "PRICE, WEIGHT_MODE, RECCHANGED) VALUES (1, 1, %1, 'Ürün %1', "
                       "'%2', %1.5, 0, 1)")
                       .arg(n)
                       .arg(2000000 + n);
    }
    SimAcBc4000& sim(int n, Fault fault = Fault::None) {
        sims.push_back(std::make_unique<SimAcBc4000>());
        EXPECT_TRUE(sims.back()->start(addr(n), port));
        if (fault != Fault::None) sims.back()->setFault(fault);
        return *sims.back();
    }

    std::vector<std::unique_ptr<SimAcBc4000>> sims;
};

// Eight bytes seen alone on a probe connection and at the end of a session.
const QByteArray kOpen = QByteArray::fromHex("1000000000000000");

}  // namespace

// 120 PLUs go in frames of 50, 50 and 20 over one connection. Each frame is followed by a reply
// wait, and the error lines show the running total, the frame count and the scale's count.
TEST_F(AcBc4000Run, HundredTwentyPlusInThreeFramesWithReplyWaits) {
    scale(1, 0, "Tartı 1");
    plus(1, 120);
    open();
    SimAcBc4000& s = sim(1);
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAcBc4000 t(context(), settings, &view, &clock);
    t.FormShow();
    EXPECT_TRUE(t.RunSend());
    // One connection: no probe in this order, and the connection stays open between frames.
    const QList<QByteArray> conns = s.connections();
    ASSERT_EQ(conns.size(), 1);
    EXPECT_EQ(conns[0], pluFrame(1, 50) + pluFrame(51, 100) + pluFrame(101, 120) + kOpen);
    EXPECT_EQ(clock.pauses.count(10), 4);
    const QString prefix = "1.şube " + addr(1) + "\t \"Tartı 1\"\t tanımlı teraziye ";
    EXPECT_EQ(view.errorLines(), QStringList({prefix + "50 - 50  gönderildi , 50 alındı ! ",
                                              prefix + "100 - 50  gönderildi , 50 alındı ! ",
                                              prefix + "120 - 20  gönderildi , 20 alındı ! "}));
    const QString log = statusLog();
    // Counts that agree are not errors and stay out of the log; the summary goes there.
    EXPECT_FALSE(log.contains("gönderildi , 50 alındı"));
    EXPECT_TRUE(log.startsWith(" \r\n \r\n" + QString(72, '-') + "\r\n\r\n \r\nTarih : "))
        << log.toStdString();
    EXPECT_TRUE(log.contains("\r\nŞube : 1 / Merkez\r\n"));
    EXPECT_TRUE(log.endsWith(addr(1) + " Tartı 1\t teraziye ( 120 PLU ) bilgisi gönderildi !\r\n"));
    EXPECT_TRUE(msg::shown().isEmpty());
}

// Scale C has no simulator, so RunSend fails and C is marked. Machine types 0 and 1 receive the
// same stream: probe, delete-all, PLUs, message, store, closing bytes.
TEST_F(AcBc4000Run, RecordByRecordWithDeleteAllMessagesAndStore) {
    scale(1, 0, "A");
    scale(2, 1, "B");
    scale(3, 0, "C");  // unreachable
    plus(1, 3);
    sql << "INSERT INTO VARPARAM (XTONEORALL, EXTRA2FONT, MAGAZAFONT, MAGADI, MAGADRES) VALUES "
           "(1, 3, 6, 'şirin market', 'Çarşı cad. 1')";
    sql << "INSERT INTO MESAJLAR (TANIMI, MESAJTIP, KODU, MSGFONT, MESAJ) VALUES ('', 2, 3, 1, "
           "'A' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'B')";
    open();
    SimAcBc4000& a = sim(1);
    SimAcBc4000& b = sim(2);
    TransferSettings settings;
    settings.SendDeleted = true;
    settings.SendMessages = true;
    settings.SendStoreInfo = true;
    TTrnAcBc4000 t(context(), settings, &view, &clock);
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(notSend(3), 1);
    const QByteArray deleteAll = acbc::Frame(acbc::DeleteAllType(), acbc::DeleteAllRecord());
    const QByteArray msgData = QByteArray("3,\"\\x0D\\x08A\\x0D\\x08B  \",");
    const QByteArray message =
        acbc::Frame(acbc::MessageType(2), acbc::Record(acbc::MessageType(2), msgData));
    const QByteArray store =
        acbc::Frame(acbc::StoreType(),
                    acbc::Record(acbc::StoreType(),
                                 cp1254::encode(QStringLiteral(
                                     "1,\"\\x0D\\xF0ŞİRİN MARKET\",\"\\x0D\\xF0ÇARŞı CAD. 1\","))));
    for (SimAcBc4000* s : {&a, &b}) {
        const QList<QByteArray> conns = s->connections();
        ASSERT_EQ(conns.size(), 1);
        EXPECT_EQ(conns[0], kOpen + deleteAll + pluFrame(1, 3) + message + store + kOpen);
    }
    EXPECT_TRUE(statusLog().contains(
        addr(1) + " A\t teraziye ( 3 PLU + tüm PLUlar silindi ) bilgisi gönderildi !"));
    EXPECT_TRUE(statusLog().contains(addr(3) + " C\t teraziye bilgi gönderilemedi !"));
    EXPECT_EQ(msg::shown(), QStringList{"Bilgi gönderilemeyen terazi(ler) var ."});
}

// With CountMismatch the scale reports 1 of the 2 records, which makes the line an error for both
// the view and the log and sets ErrorFlag.
TEST_F(AcBc4000Run, DifferingCountsAreErrorsInTheLog) {
    scale(1, 0, "");
    plus(1, 2);
    open();
    sim(1, Fault::CountMismatch);
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAcBc4000 t(context(), settings, &view, &clock);
    // The scale took fewer records than it got: marked for the resend.
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(notSend(1), 1);
    const QString line = "1.şube " + addr(1) + "\t2 - 2  gönderildi , 1 alındı ! ";
    EXPECT_EQ(view.errorLines(), QStringList{line});
    EXPECT_TRUE(statusLog().contains(line + "\r\n"));
    EXPECT_TRUE(t.ErrorFlag);
}

// Each call opens its own connection, and key 12 becomes code 14 for both machine types.
TEST_F(AcBc4000Run, KeysOfBothMachineTypes) {
    scale(1, 0, "");
    sql << "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, MAKTIPI, KEYFUNC, "
           "KEYCONT) VALUES (0, 0, 1, 12, 0, 300, 1234)";
    open();
    SimAcBc4000& s = sim(1);
    for (bool typeZero : {true, false}) {
        // Located inside the loop so each ScaleKey comes from the scale's row.
        ASSERT_TRUE(dm->IBTblDefs.locate({"MAKKODU"}, {1}));
        TransferSettings settings;
        settings.GroupCode = 0;
        settings.MachineCode = 1;
        TTrnAcBc4000 t(context(), settings, &view, &clock);
        t.SendKeys(ScaleKey::of(dm->IBTblDefs), typeZero);
    }
    QMap<int, qint64> keys;
    keys[12] = 1234;
    const QList<QByteArray> conns = s.connections();
    ASSERT_EQ(conns.size(), 2);
    EXPECT_EQ(conns[0], acbc::Frame(acbc::KeyType(), acbc::KeyRecords(keys, true)));
    EXPECT_EQ(conns[1], acbc::Frame(acbc::KeyType(), acbc::KeyRecords(keys, false)));
    EXPECT_TRUE(conns[0].contains("14,1,1234,"));
    EXPECT_TRUE(msg::shown().isEmpty());
}

// WritePluFile writes the two PLUs of branch 1 without a view. ResendUnsent then sends them to the
// marked scale, clears its mark and shows no message.
TEST_F(AcBc4000Run, ResendUnsentServesTheMarkedScaleQuietly) {
    scale(1, 1, "B", 1);
    plus(1, 2);
    open();
    {
        TTrnAcBc4000 writer(context(), {}, nullptr, &clock);
        writer.CurrentBranch = 1;
        ASSERT_EQ(writer.WritePluFile(), 2);
    }
    SimAcBc4000& s = sim(1);
    TTrnAcBc4000 t(context(), {}, &view, &clock);
    t.ResendUnsent();
    EXPECT_EQ(notSend(1), 0);
    ASSERT_EQ(s.connections().size(), 1);
    EXPECT_EQ(s.connections()[0], kOpen + pluFrame(1, 2));
    EXPECT_TRUE(msg::shown().isEmpty());
}

// The simulator holds a total for PLU 123 and a row of ones for code 0. The view prints each value
// eight wide. Only PLU 123 reaches IBTrans, named from PLUTABLE: 4500 becomes price 45.0 and 1250
// becomes weight 1.25. The request is two 18-byte frames, followed by one acknowledgement and
// pauses of 100 and 200.
TEST_F(AcBc4000Run, TotalsOfAnAcBc4000Scale) {
    scale(1, 0, "");
    sql << "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 123, 'Süt')";
    open();
    SimAcBc4000& s = sim(1);
    s.setTotals({{123, 5, 1250, 4500}, {0, 1, 1, 1}});
    ASSERT_TRUE(dm->IBTblDefs.locate({"MAKKODU"}, {1}));
    TransferSettings settings;
    settings.MachineCode = 1;
    TTrnAstraXT t(context(), settings, &view, &clock);
    EXPECT_TRUE(t.GetReport(ScaleKey::of(dm->IBTblDefs), 0));
    const QList<QByteArray> conns = s.connections();
    ASSERT_EQ(conns.size(), 1);
    EXPECT_EQ(hexOf(conns[0]),
              "20 31 00 00 00 00 00 12 20 31 00 00 00 00 00 02 30 2C "
              "00 31 00 00 00 00 00 12 00 31 00 00 00 00 00 02 30 2C");
    EXPECT_EQ(s.acknowledgements(), 1);
    EXPECT_EQ(clock.pauses, QList<int>({100, 200}));
    EXPECT_EQ(view.errorLines(), QStringList({"     123       5    1250    4500",
                                              "       0       1       1       1"}));
    DataSet& trans = dm->IBTrans;
    trans.first();
    ASSERT_FALSE(trans.eof());
    EXPECT_EQ(trans.asString("PLUKODU"), "123");
    EXPECT_EQ(trans.asString("INFO"), "Süt");
    EXPECT_DOUBLE_EQ(trans.asFloat("PRICE"), 45.0);
    EXPECT_DOUBLE_EQ(trans.asFloat("WEIGHT"), 1.25);
    trans.next();
    EXPECT_TRUE(trans.eof());
}

// Scale A is silent and B is absent, so both probes fail and both scales stay marked. A receives
// only the probe bytes.
TEST_F(AcBc4000Run, DeleteAllGoesOutWhateverTheProbesGave) {
    scale(1, 0, "A", 1);  // marked by an earlier run, answers now
    scale(2, 0, "B");     // nothing listens
    plus(1, 2);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)";
    open();
    SimAcBc4000& a = sim(1);
    a.setFault(Fault::Silent);  // the probe gets no answer
    TransferSettings settings;
    settings.SendDeleted = true;
    TTrnAcBc4000 t(context(), settings, &view, &clock);
    EXPECT_FALSE(t.RunSend());
    // Both probes failed: a failed probe marks its scale, so no scale is left unmarked and the
    // delete-all step reaches none; nothing but the probe went out.
    EXPECT_EQ(notSend(1), 1);
    EXPECT_EQ(notSend(2), 1);
    ASSERT_EQ(a.connections().size(), 1);
    EXPECT_EQ(a.connections()[0], kOpen);
}

// B fails its probe but A answers, so A alone receives delete-all, both PLUs and the closing
// bytes.
TEST_F(AcBc4000Run, DeleteAllReachesTheUnmarkedScaleWhenAnotherProbeFailed) {
    scale(1, 0, "A");
    scale(2, 0, "B");  // nothing listens
    plus(1, 2);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)";
    open();
    SimAcBc4000& a = sim(1);
    TransferSettings settings;
    settings.SendDeleted = true;
    TTrnAcBc4000 t(context(), settings, &view, &clock);
    EXPECT_FALSE(t.RunSend());
    const QByteArray deleteAll = acbc::Frame(acbc::DeleteAllType(), acbc::DeleteAllRecord());
    ASSERT_EQ(a.connections().size(), 1);
    EXPECT_EQ(a.connections()[0], kOpen + deleteAll + pluFrame(1, 2) + kOpen);
}
