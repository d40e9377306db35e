// What a sending reports against simulated scales that stay silent, drop mid-batch, take fewer
// records than they got, or get records that do not fit: every scale that missed something
// ends marked NOTSEND and logged with what it took, and the healthy ones get everything.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/Cp1254.h"
#include "data/DataSet.h"
#include "tests/transfer/TransferRunFixture.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/AClasRecords.h"
#include "transfer/AcBc4000Records.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/StagingFile.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "ui/Messages.h"

using scalesim::Fault;

namespace {

// Loopback addresses of this test binary: 127.0.12.x.
QString addr(int n) {
    return loopbackAddress(12, n);
}

const QByteArray kAcBcOpen = QByteArray::fromHex("1000000000000000");

class SendingTruth : public TransferRunFixture {
protected:
    SendingTruth() : TransferRunFixture(addr(1), Link::Tcp) {}
    void SetUp() override {
        TransferRunFixture::SetUp();
        if (HasFatalFailure()) return;
        producer = false;
        sql << "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')";
    }
    void TearDown() override {
        xts.clear();
        acbcs.clear();
        TransferRunFixture::TearDown();
    }
    // A scale of branch 1 on addr(mak); type 3 listens on 50021, the others on `port`.
    void scale(int mak, int type, const QString& desc, int notSend = 0) {
        sql << QStringLiteral(
                   "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                   "DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 0, %1, %2, '%3', %4, '%5', 0, %6)")
                   .arg(mak)
                   .arg(type)
                   .arg(addr(mak))
                   .arg(type == 3 ? 50021 : port)
                   .arg(desc)
                   .arg(notSend);
    }
    void plus(int from, int to) {
        for (int n = from; n <= to; ++n)
            sql << QStringLiteral(
                       "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, "
                       "WEIGHT_MODE, RECCHANGED) VALUES (1, 1, %1, 'Ürün %1', '%2', %1.5, 0, 1)")
                       .arg(n)
                       .arg(2000000 + n);
    }
    scalesim::SimAstraXT& xt(int n, Fault fault = Fault::None, int param = 0) {
        xts.push_back(std::make_unique<scalesim::SimAstraXT>());
        EXPECT_TRUE(xts.back()->start(addr(n), 50021));
        if (fault != Fault::None) xts.back()->setFault(fault, param);
        return *xts.back();
    }
    scalesim::SimAcBc4000& acbc(int n, Fault fault = Fault::None, int param = 0) {
        acbcs.push_back(std::make_unique<scalesim::SimAcBc4000>());
        EXPECT_TRUE(acbcs.back()->start(addr(n), port));
        if (fault != Fault::None) acbcs.back()->setFault(fault, param);
        return *acbcs.back();
    }
    QString summaryLog() { return readCp1254File(db.dir() + "TStatus.log"); }
    static int pluRecordsOf(const scalesim::SimAcBc4000& s) {
        int n = 0;
        for (const auto& r : s.records())
            if (r.first == acbc::PluType()) ++n;
        return n;
    }

    std::vector<std::unique_ptr<scalesim::SimAstraXT>> xts;
    std::vector<std::unique_ptr<scalesim::SimAcBc4000>> acbcs;
};

}  // namespace

TEST_F(SendingTruth, AstraXTRecordOrderOneScaleDropsTheOtherGetsEveryRecord) {
    scale(1, 3, "A");
    scale(2, 3, "B");
    plus(1, 60);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)";
    open();
    xt(1, Fault::DropMidBatch, 10);
    scalesim::SimAstraXT& b = xt(2);
    TTrnAstraXT t(context(), {}, &view, &clock);
    t.FormShow();
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(b.pluRecords().size(), 60);
    EXPECT_EQ(notSend(1), 1);
    EXPECT_EQ(notSend(2), 0);
    const QString log = summaryLog();
    EXPECT_TRUE(log.contains(addr(2) + " B\t teraziye ( 60 PLU ) bilgisi gönderildi !"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(addr(1) + " A\t teraziye bilgi gönderilemedi !\r\n" + addr(1) +
                             " A\t teraziye 60 PLU'nun 0 tanesi ulaştı !"))
        << log.toStdString();
    EXPECT_FALSE(log.contains(addr(1) + " A\t teraziye ( 60 PLU )"));
}

TEST_F(SendingTruth, AcBc4000RecordOrderOneScaleDropsTheOtherGetsEveryRecord) {
    scale(1, 0, "A");
    scale(2, 1, "B");
    plus(1, 60);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)";
    open();
    scalesim::SimAcBc4000& a = acbc(1, Fault::DropMidBatch, 10);
    scalesim::SimAcBc4000& b = acbc(2);
    TTrnAcBc4000 t(context(), {}, &view, &clock);
    t.FormShow();
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(pluRecordsOf(b), 60);
    EXPECT_EQ(pluRecordsOf(a), 0);  // it hung up in the first frame
    EXPECT_EQ(notSend(1), 1);
    EXPECT_EQ(notSend(2), 0);
    const QString log = statusLog();
    EXPECT_TRUE(log.contains(addr(2) + " B\t teraziye ( 60 PLU ) bilgisi gönderildi !"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(addr(1) + " A\t teraziye 60 PLU'nun 0 tanesi ulaştı !"))
        << log.toStdString();
}

TEST_F(SendingTruth, AcBc4000ScaleOrderAScaleThatHangsUpMidFileStaysMarked) {
    scale(1, 0, "A");
    plus(1, 120);
    open();
    scalesim::SimAcBc4000& a = acbc(1, Fault::DropMidBatch, 10);
    TTrnAcBc4000 t(context(), {}, &view, &clock);
    t.FormShow();
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(notSend(1), 1);
    // After the failed frame nothing more was sent: the records of a later batch would have
    // reached the scale without the ones before them.
    EXPECT_EQ(pluRecordsOf(a), 0);
    EXPECT_EQ(a.connectionCount(), 1);
    EXPECT_TRUE(statusLog().contains(addr(1) + " A\t teraziye 120 PLU'nun 0 tanesi ulaştı !"));
}

TEST_F(SendingTruth, AstraXTScaleThatTakesFewerRecordsStaysMarkedForTheResend) {
    scale(1, 3, "A");
    plus(1, 3);
    open();
    xt(1, Fault::CountMismatch);
    TTrnAstraXT t(context(), {}, &view, &clock);
    t.FormShow();
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(notSend(1), 1);
    EXPECT_TRUE(statusLog().contains("3 - 3  gönderildi , 2 alındı ! "));
    EXPECT_TRUE(summaryLog().contains(addr(1) + " A\t teraziye bilgi gönderilemedi !"));
}

TEST_F(SendingTruth, APluNumberTooLongIsNeverCutButLeftOutAndSaid) {
    scale(1, 3, "A");
    plus(1, 1);
    sql << "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, WEIGHT_MODE, "
           "RECCHANGED) VALUES (1, 1, 123456789, 'Uzun', '8690000001234', 3.5, 0, 1)";
    open();
    scalesim::SimAstraXT& a = xt(1);
    TTrnAstraXT t(context(), {}, &view, &clock);
    t.FormShow();
    EXPECT_FALSE(t.RunSend());
    ASSERT_EQ(a.pluRecords().size(), 1);
    EXPECT_EQ(hexOf(a.pluRecords()[0].mid(8, 4)), "00 00 00 01");
    EXPECT_EQ(notSend(1), 1);
    const QString log = statusLog();
    // The thirteen-digit item code is no more cut than the number: both are named.
    EXPECT_TRUE(log.contains("123456789 nolu PLU " + addr(1) +
                             " A\t teraziye gönderilmedi: PLUKODU, ITEMKOD alana sığmıyor !"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("kesildi")) << log.toStdString();
}

TEST_F(SendingTruth, EachFamilyHasItsOwnStagingFileAndTheResendSendsOnlyItsOwn) {
    scale(1, 0, "A", 1);  // marked by an earlier run
    scale(2, 6, "C");
    plus(1, 2);
    sql << "UPDATE PLUTABLE SET PLUISMI = 'a@b' WHERE PLUKODU = 2";
    open();
    {
        TTrnAcBc4000 w(context(), {}, nullptr, &clock);
        w.CurrentBranch = 1;
        ASSERT_EQ(w.WritePluFile(), 2);
        TTrnAClas c(context(), {}, nullptr, &clock);
        c.CurrentBranch = 1;
        ASSERT_EQ(c.WritePluFile(), 2);
        EXPECT_NE(w.PluFileName(), c.PluFileName());
        TTrnAstraXT x(context(), {}, nullptr, &clock);
        x.CurrentBranch = 1;
        EXPECT_NE(w.PluFileName(), x.PluFileName());
        EXPECT_NE(c.PluFileName(), x.PluFileName());
    }
    scalesim::SimAcBc4000& a = acbc(1);
    {
        TTrnAcBc4000 t(context(), {}, &view, &clock);
        t.ResendUnsent();
    }
    EXPECT_EQ(notSend(1), 0);
    QByteArray recs;
    for (int n = 1; n <= 2; ++n) {
        PluFields f = samplePluFields(n);
        f.ITEMKOD = QString::number(2000000 + n);
        if (n == 2) f.PLUISMI = QStringLiteral("a@b");
        recs += acbc::PluRecordFromLine(acbc::PluLine(f, acbc::PluExtras()));
    }
    ASSERT_EQ(a.connections().size(), 1);
    EXPECT_EQ(a.connections()[0], kAcBcOpen + acbc::Frame(acbc::PluType(), recs));
    // The "@" of a name arrives as stored.
    EXPECT_TRUE(a.connections()[0].contains("\\x0D\\x01A@B\","));
}

TEST_F(SendingTruth, AResendNeverReplaysAFileOfAnotherFormat) {
    scale(1, 0, "A", 1);
    plus(1, 2);
    open();
    QString acbcFile;
    {
        TTrnAstraXT x(context(), {}, nullptr, &clock);
        x.CurrentBranch = 1;
        ASSERT_EQ(x.WritePluFile(), 2);
        TTrnAcBc4000 w(context(), {}, nullptr, &clock);
        w.CurrentBranch = 1;
        acbcFile = w.PluFileName();
        // Astra XT records where the AC/BC 4000 file belongs.
        QFile::remove(acbcFile);
        ASSERT_TRUE(QFile::copy(x.PluFileName(), acbcFile));
    }
    scalesim::SimAcBc4000& a = acbc(1);
    {
        TTrnAcBc4000 t(context(), {}, &view, &clock);
        t.ResendUnsent();
    }
    EXPECT_EQ(pluRecordsOf(a), 0);
    EXPECT_EQ(notSend(1), 1);  // it still misses its PLUs
}

TEST_F(SendingTruth, AStagingFileIsWrittenWholeOrNotAtAll) {
    open();
    const QString path = db.dir() + "SENDING/SENDPLU.009";
    ASSERT_TRUE(QDir().mkpath(db.dir() + "SENDING"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    {
        StagingFile s(path);
        ASSERT_TRUE(s.openRewrite());
        ASSERT_TRUE(s.writeLine("new, half written"));
        s.discard();  // what a failed write does
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old\r\n"));
    f.close();
    {
        StagingFile s(path);
        ASSERT_TRUE(s.openRewrite());
        ASSERT_TRUE(s.writeLine("new"));
        ASSERT_TRUE(s.close());
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new\r\n"));
}

namespace {

// An AC/BC 4000 whose totals reply holds a good block and then a malformed one.
class BrokenTotalsScale : public scalesim::SimTcpScale {
public:
    ~BrokenTotalsScale() override { stop(); }

protected:
    QByteArray handle(Conn& c, bool*) override {
        if (c.pending.size() < 18) return QByteArray();
        c.pending.clear();
        auto block = [](const QByteArray& text) {
            QByteArray b = QByteArray::fromHex("203100000000");
            b += static_cast<char>(text.size() >> 8);
            b += static_cast<char>(text.size() & 0xFF);
            return b + text;
        };
        const QByteArray blocks = block("123,5,1250,4500,") + block("12x,1,1,1,");
        QByteArray r = QByteArray::fromHex("203100000000");
        const int total = 8 + blocks.size();
        r += static_cast<char>(total >> 8);
        r += static_cast<char>(total & 0xFF);
        return r + blocks;
    }
};

}  // namespace

TEST_F(SendingTruth, ATotalsReadThatFailsCommitsNothing) {
    scale(1, 0, "");
    open();
    BrokenTotalsScale s;
    ASSERT_TRUE(s.start(addr(1), port));
    ASSERT_TRUE(dm->IBTblDefs.locate({"MAKKODU"}, {1}));
    TransferSettings settings;
    settings.MachineCode = 1;
    TTrnAstraXT t(context(), settings, &view, &clock);
    EXPECT_FALSE(t.GetReport(ScaleKey::of(dm->IBTblDefs), 0));
    // PLU 123 was read before the malformed block; the scale was not cleared, so it is not kept.
    dm->commit();
    dm->IBTrans.first();
    EXPECT_TRUE(dm->IBTrans.eof());
}

// Every order and every number of scales at once: a scale that was left a PLU its field cannot
// carry says how many of the PLUs due reached it and why the rest did not, in its line, in the
// summary log and as the cause kept for its attempt; never "bitti".
class SendingTruthLines : public SendingTruth,
                          public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(SendingTruthLines, AScaleLeftAPluOutSaysHowManyAndWhy) {
    const bool recordOrder = std::get<0>(GetParam());
    const int parallel = std::get<1>(GetParam());
    scale(1, 3, "A");
    scale(2, 3, "B");
    plus(1, 3);
    sql << "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, WEIGHT_MODE, "
           "RECCHANGED) VALUES (1, 1, 4, 'Uzun', '8690000001234', 4.5, 0, 1)";
    if (recordOrder) sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)";
    open();
    xt(1);
    xt(2);
    TransferSettings settings;
    settings.Parallel = parallel;
    TTrnAstraXT t(context(), settings, &view, &clock);
    t.FormShow();
    EXPECT_FALSE(t.RunSend());
    const QString outcome = "3 / 4 PLU, 1 PLU terazinin alanına sığmadı (ITEMKOD)";
    ASSERT_EQ(view.scaleLines().size(), 2);
    for (const TransferView::ScaleLine& line : view.scaleLines()) {
        EXPECT_EQ(line.sent, 3);
        EXPECT_EQ(line.toSend, 4);
        EXPECT_EQ(line.state, "1 PLU terazinin alanına sığmadı (ITEMKOD)");
    }
    ASSERT_EQ(t.results().served().size(), 2);
    for (const QString& id : t.results().served()) EXPECT_EQ(t.results().reason(id), outcome);
    const QString log = summaryLog();
    for (int n : {1, 2})
        EXPECT_TRUE(log.contains(addr(n) + (n == 1 ? " A" : " B") + "\t teraziye " + outcome +
                                 " gönderildi !"))
            << log.toStdString();
    EXPECT_EQ(notSend(1), 1);
    EXPECT_EQ(notSend(2), 1);
}

INSTANTIATE_TEST_SUITE_P(OrdersAndParallel, SendingTruthLines,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 16)));

// A staging file that cannot be made: every PLU due stays due and the line says why.
TEST_F(SendingTruth, AStagingFileThatCannotBeMadeLeavesEveryPluDue) {
    scale(1, 3, "A");
    plus(1, 5);
    open();
    scalesim::SimAstraXT& a = xt(1);
    // A folder where the file belongs: it can be neither made nor replaced, whoever runs this.
    ASSERT_TRUE(QDir().mkpath(db.dir() + "SENDING/SENDPLU.001/x"));
    TTrnAstraXT t(context(), {}, &view, &clock);
    EXPECT_FALSE(t.RunSend());
    EXPECT_TRUE(a.pluRecords().isEmpty());
    ASSERT_EQ(view.scaleLines().size(), 1);
    EXPECT_EQ(view.scaleLines()[0].sent, 0);
    EXPECT_EQ(view.scaleLines()[0].toSend, 5);
    EXPECT_TRUE(view.scaleLines()[0].state.startsWith("gönderilemedi: "))
        << view.scaleLines()[0].state.toStdString();
    EXPECT_TRUE(view.scaleLines()[0].state.contains("SENDPLU.001 adlı dosya"))
        << view.scaleLines()[0].state.toStdString();
    EXPECT_EQ(notSend(1), 1);
}

// Record by record, every scale at once: two rows with one address still take turns, each over
// its own connection, and both get every record.
TEST_F(SendingTruth, RecordOrderServesTwoRowsWithOneAddressInTurns) {
    scale(1, 3, "A");
    scale(2, 3, "B");
    sql << QStringLiteral(
               "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
               "DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 0, 3, 3, '%1', 50021, 'A kopya', 0, "
               "0)")
               .arg(addr(1));
    plus(1, 40);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)";
    open();
    scalesim::SimAstraXT& a = xt(1);
    scalesim::SimAstraXT& b = xt(2);
    TransferSettings settings;
    settings.Parallel = 16;
    TTrnAstraXT t(context(), settings, &view, &clock);
    t.FormShow();
    EXPECT_TRUE(t.RunSend());
    EXPECT_EQ(a.pluRecords().size(), 80);
    EXPECT_EQ(b.pluRecords().size(), 40);
    EXPECT_EQ(a.maxSimultaneous(), 1);
    for (int n : {1, 2, 3}) EXPECT_EQ(notSend(n), 0) << n;
    EXPECT_TRUE(summaryLog().contains(addr(1) + ":50021 adresi 2 terazi satırında tanımlı"))
        << summaryLog().toStdString();
}

// A scale that takes the connection and never answers: its line says none of the PLUs arrived
// and why.
TEST_F(SendingTruth, AScaleThatNeverAnswersSaysWhyInItsLine) {
    scale(1, 3, "A");
    plus(1, 3);
    open();
    xt(1, Fault::Silent);
    TTrnAstraXT t(context(), {}, &view, &clock);
    t.FormShow();
    EXPECT_FALSE(t.RunSend());
    ASSERT_EQ(view.scaleLines().size(), 1);
    EXPECT_EQ(view.scaleLines()[0].sent, 0);
    EXPECT_EQ(view.scaleLines()[0].toSend, 3);
    EXPECT_EQ(view.scaleLines()[0].state,
              QStringLiteral("gönderilemedi: terazi cevap vermedi ya da bağlantı koptu"));
    EXPECT_EQ(notSend(1), 1);
}
