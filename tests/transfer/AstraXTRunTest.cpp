// The Astra XT transfer against simulated scales on loopback addresses and a real temporary
// database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTcpSocket>
#include <QThread>
#include <memory>

#include "data/DataSet.h"
#include "tests/transfer/TransferRunFixture.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/TTrnAstraXT.h"
#include "ui/Messages.h"

using scalesim::Fault;
using scalesim::SimAstraXT;

namespace {

// Loopback addresses of this test binary: 127.0.4.x.
QString addr(int n) {
    // The third octet 4 keeps these simulated scales apart from the operations tests' 127.0.5.x.
    return loopbackAddress(4, n);
}

// Expected wire bytes of sample PLU n with an empty FIATCHANGE, the same form wireRecord uses for
// every batch below.
QByteArray wireRecord(int n) {
    return astraxt::ToWire(astraxt::PluRecord(samplePluFields(n), QVariant()));
}

// Expected bytes of one batch: a header for to − from + 1 records, then the records in order. For
// example, batch(51, 100) carries 50 records and a 5850-byte length.
QByteArray batch(int from, int to) {
    QByteArray b = astraxt::BatchHeader(to - from + 1);
    for (int n = from; n <= to; ++n) b += wireRecord(n);
    return b;
}

class AstraXTRun : public TransferRunFixture {
protected:
    AstraXTRun() : TransferRunFixture(addr(1), Link::Tcp) {}
    void TearDown() override {
        // The simulated scales stop first, then the transfer, then the base fixture.
        sims.clear();
        transfer.reset();
        TransferRunFixture::TearDown();
    }

    // Statements to run before the data module opens.
    void scale(int sube, int grup, int mak, const QString& ip, const QString& desc,
               int notSend = 0) {
        // The first scale of a group also adds that group's own row with MAKKODU 0. groups keeps
        // later scales of the group from adding it again.
        if (!groups.contains(grup)) {
            groups << grup;
            sql << QStringLiteral(
                       "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, "
                       "MAKTIPI) VALUES (%1, 0, %2, 0, 3)")
                       .arg(sube)
                       .arg(grup);
        }
        // Scale rows name port 50021, while the simulated scales listen on the fixture's port,
        // which make() gives the transfer as ScalePort.
        sql << QStringLiteral(
                   "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, "
                   "IP, PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (%1, 0, %2, %3, 3, "
                   "'%4', 50021, '%5', 0, %6)")
                   .arg(sube)
                   .arg(grup)
                   .arg(mak)
                   .arg(ip, desc)
                   .arg(notSend);
    }
    void branch(int code, const QString& name) {
        sql << QStringLiteral("INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (%1, '%2')")
                   .arg(code)
                   .arg(name);
    }
    void plus(int sube, int from, int to, int changed = 1) {
        // PLU n gets the name 'Ürün n', item code 2000000 + n and price n.5. changed goes to
        // RECCHANGED, so 0 keeps a PLU out of changed-only runs.
        for (int n = from; n <= to; ++n)
            sql << QStringLiteral(
                       "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, "
                       "PRICE, WEIGHT_MODE, RECCHANGED) VALUES (%1, 1, %2, 'Ürün %2', "
                       "'%3', %2.5, 0, %4)")
                       .arg(sube)
                       .arg(n)
                       .arg(2000000 + n)
                       .arg(changed);
    }
    void params(const QString& columns, const QString& values) {
        sql << QStringLiteral("INSERT INTO VARPARAM (%1) VALUES (%2)").arg(columns, values);
    }
    SimAstraXT& sim(int n, Fault fault = Fault::None, int param = 0) {
        // Scales are kept in sims in creation order, so sims[n - 1] is the nth one started.
        auto s = std::make_unique<SimAstraXT>();
        EXPECT_TRUE(s->start(addr(n), port)) << addr(n).toStdString();
        if (fault != Fault::None) s->setFault(fault, param);
        sims.push_back(std::move(s));
        return *sims.back();
    }
    TTrnAstraXT& make(const TransferSettings& settings = {}) {
        transfer = std::make_unique<TTrnAstraXT>(context(), settings, &view, &clock);
        transfer->ScalePort = port;
        // Every transfer made here runs FormShow, so TStatus.log always starts with its header.
        transfer->FormShow();
        return *transfer;
    }
    bool locateScale(int grup, int mak) {
        return dm->IBTblDefs.locate({"GRUPKODU", "MAKKODU"}, {grup, mak});
    }
    int notSend(int grup, int mak) {
        // NOTSEND is read from the database by condition, not from the row a data set is on.
        return notSendOf(QStringLiteral("GRUPKODU = %1 AND MAKKODU = %2").arg(grup).arg(mak));
    }
    QString summaryLog() { return readCp1254File(db.dir() + "TStatus.log"); }

    QList<int> groups;
    std::vector<std::unique_ptr<SimAstraXT>> sims;
    std::unique_ptr<TTrnAstraXT> transfer;
};

const QByteArray kOpen = QByteArray::fromHex("8000000000000000");
const QByteArray kClose = QByteArray::fromHex("8100000000000000");

}  // namespace

TEST_F(AstraXTRun, HundredTwentyPlusGoInBatchesOf50_50_20) {
    // 120 PLUs of branch 1 are sent; the five of branch 2 must stay out of the batches.
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "Tartı 1");
    plus(1, 1, 120);
    plus(2, 1, 5);  // another branch's PLUs stay out
    open();
    SimAstraXT& s = sim(1);
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAstraXT& t = make(settings);
    EXPECT_TRUE(t.RunSend());

    const QList<QByteArray> conns = s.connections();
    // Probe, batches of 50, 50 and 20, then the close frame.
    ASSERT_EQ(conns.size(), 5);
    EXPECT_EQ(hexOf(conns[0]), hexOf(kOpen));                       // probe
    EXPECT_EQ(hexOf(conns[1].left(8)), "30 00 00 00 DA 16 00 00");  // 5850
    EXPECT_EQ(conns[1], batch(1, 50));
    EXPECT_EQ(conns[2], batch(51, 100));
    EXPECT_EQ(hexOf(conns[3].left(8)), "30 00 00 00 24 09 00 00");  // 2340
    EXPECT_EQ(conns[3], batch(101, 120));
    EXPECT_EQ(hexOf(conns[4]), hexOf(kClose));
    EXPECT_EQ(notSend(0, 1), 0);
    // The staging file holds "@" where the wire has 0D.
    QFile staged(db.dir() + "SENDING/SENDPLU.001");
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    // Each staged line is the 117-byte record plus "\r\n", so the file holds 120 × 119 bytes.
    EXPECT_EQ(staged.size(), 120 * 119);
    EXPECT_EQ(staged.read(119), astraxt::PluRecord(samplePluFields(1), QVariant()) + "\r\n");
    // A 10 ms pause after each of the five replies.
    EXPECT_EQ(clock.pauses.count(10), 5);

    const QString summary = summaryLog();
    EXPECT_TRUE(summary.startsWith(" \r\nTarih : ")) << summary.toStdString();
    // The summary names the branch by code and SUBETANIM name, then adds one line per scale with
    // its PLU count.
    EXPECT_TRUE(summary.contains(QString(56, '-') + " \r\nŞube : 1 / Merkez\r\n"));
    EXPECT_TRUE(
        summary.endsWith(addr(1) + " Tartı 1\t teraziye ( 120 PLU ) bilgisi gönderildi !\r\n"))
        << summary.toStdString();
    EXPECT_TRUE(msg::shown().isEmpty());
    EXPECT_TRUE(view.closed());
}

TEST_F(AstraXTRun, FortyPlusAreOneBatchOfForty) {
    scale(0, 0, 1, addr(1), "");
    plus(0, 1, 40);
    open();
    SimAstraXT& s = sim(1);
    TTrnAstraXT& t = make();
    // With no SUBETANIM row, the summary's branch line shows an empty code and name. 40 records
    // give one batch of 40 × 117 = 4680 bytes.
    EXPECT_TRUE(t.RunSend());  // no branch defined: one pass for branch 0
    const QList<QByteArray> conns = s.connections();
    ASSERT_EQ(conns.size(), 3);
    EXPECT_EQ(hexOf(conns[1].left(8)), "30 00 00 00 48 12 00 00");  // 4680
    EXPECT_EQ(conns[1], batch(1, 40));
    EXPECT_TRUE(summaryLog().contains("Şube :  / \r\n"));
}

TEST_F(AstraXTRun, RecordByRecordOrderFeedsEveryScaleTheSameBatches) {
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "A");
    scale(1, 0, 2, addr(2), "B");
    plus(1, 1, 60);
    // With XTONEORALL set to 1, A and B get the same sequence: probe, 50 records, 10 records,
    // message frame, close.
    params("XTONEORALL", "1");
    sql << "INSERT INTO MESAJLAR (TANIMI, MESAJTIP, KODU, MSGFONT, MESAJ) VALUES ('', 2, 5, 2, "
           "'İyi günler')";
    open();
    SimAstraXT& a = sim(1);
    SimAstraXT& b = sim(2);
    TransferSettings settings;
    // SendMessages adds the MESAJLAR row as a type 2 message frame after the PLU batches.
    settings.SendMessages = true;
    TTrnAstraXT& t = make(settings);
    EXPECT_TRUE(t.RunSend());
    const QByteArray message = astraxt::MessageFrame(2, 5, 2, QStringLiteral("İyi günler"));
    for (SimAstraXT* s : {&a, &b}) {
        const QList<QByteArray> conns = s->connections();
        ASSERT_EQ(conns.size(), 5);
        EXPECT_EQ(hexOf(conns[0]), hexOf(kOpen));
        EXPECT_EQ(conns[1], batch(1, 50));
        EXPECT_EQ(conns[2], batch(51, 60));
        EXPECT_EQ(hexOf(conns[3]), hexOf(message));
        EXPECT_EQ(hexOf(conns[4]), hexOf(kClose));
    }
}

TEST_F(AstraXTRun, UnreachableScaleIsMarkedLoggedAndSkipped) {
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "Tartı 1");
    // Each unreachable scale gets NOTSEND 1, an error line and one 100 ms pause. The line for
    // scale 3 has no description, so it lacks the "\t desc\t tanımlı " part.
    scale(1, 0, 2, addr(2), "Tartı 2");  // nothing listens there
    scale(1, 0, 3, addr(3), "");         // nor there, and no description
    plus(1, 1, 3);
    open();
    SimAstraXT& s = sim(1);
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAstraXT& t = make(settings);
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(s.connections().size(), 3);
    EXPECT_EQ(notSend(0, 1), 0);
    EXPECT_EQ(notSend(0, 2), 1);
    EXPECT_EQ(notSend(0, 3), 1);
    const QString line2 = "1.şube " + addr(2) + "\t Tartı 2\t tanımlı  teraziye ulaşılamıyor !";
    const QString line3 = "1.şube " + addr(3) + "\t teraziye ulaşılamıyor !";
    EXPECT_EQ(view.errorLines(), QStringList({line2, line3}));
    // The view grows once for both error lines.
    EXPECT_EQ(view.grows, 1);
    // The first error writes the three-line header, the next a single line.
    const QString status = statusLog();
    EXPECT_TRUE(status.startsWith(" \r\nTarih : ")) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QString(72, '-') + "\r\n" + line2 + "\r\n" + line3 + "\r\n"))
        << status.toStdString();
    // The summary also records the failed scale, with its description.
    EXPECT_TRUE(summaryLog().contains(addr(2) + " Tartı 2\t teraziye bilgi gönderilemedi !\r\n"));
    EXPECT_EQ(msg::shown(), QStringList{"Bilgi gönderilemeyen terazi(ler) var ."});
    EXPECT_EQ(clock.pauses.count(100), 2);
}

TEST_F(AstraXTRun, QuietProbeOfResendShowsTheReachedAgainLine) {
    branch(1, "Merkez");
    // Both scales were marked by an earlier run, and only scale 1 answers now.
    scale(1, 0, 1, addr(1), "Tartı 1", 1);
    scale(1, 0, 2, addr(2), "Tartı 2", 1);  // still away
    plus(1, 1, 3);
    open();
    // The PLU file left by the last send run of the branch.
    {
        // A transfer with no view writes branch 1's staging file, whose three records ResendUnsent
        // then sends.
        TTrnAstraXT writer(context(), {}, nullptr, &clock);
        writer.CurrentBranch = 1;
        ASSERT_EQ(writer.WritePluFile(), 3);
    }
    SimAstraXT& s = sim(1);
    TransferSettings settings;
    settings.AutoMode = true;
    TTrnAstraXT& t = make(settings);
    t.ResendUnsent();
    EXPECT_EQ(notSend(0, 1), 0);
    // The AutoMode resend probes quietly. The reached scale is cleared and its "ulaşıldı" line is
    // shown, while the unreachable one keeps its mark without a line.
    EXPECT_EQ(notSend(0, 2), 1);  // a quiet probe does not mark, nor show the unreachable line
    EXPECT_EQ(view.errorLines(),
              QStringList{"1.şube " + addr(1) + "\t Tartı 1\t tanımlı  teraziye ulaşıldı !"});
    const QList<QByteArray> conns = s.connections();
    ASSERT_EQ(conns.size(), 2);
    EXPECT_EQ(conns[1], batch(1, 3));
    // ErrorFlag stays set for the scale that was not reached, even though no message box is shown.
    EXPECT_TRUE(t.ErrorFlag);
    EXPECT_TRUE(msg::shown().isEmpty());  // the last open was quiet
}

// A store on a shared server resends to its own branches only: another store's marked scale is
// left to that store's program.
TEST_F(AstraXTRun, ResendServesOnlyTheGivenBranches) {
    branch(1, "Merkez");
    branch(2, "Çarşı");
    scale(1, 0, 1, addr(1), "Tartı 1", 1);
    scale(2, 1, 2, addr(2), "Tartı 2", 1);
    plus(1, 1, 3);
    plus(2, 1, 2);
    open();
    for (int b : {1, 2}) {
        TTrnAstraXT writer(context(), {}, nullptr, &clock);
        writer.CurrentBranch = b;
        ASSERT_GT(writer.WritePluFile(), 0);
    }
    SimAstraXT& own = sim(1);
    SimAstraXT& other = sim(2);
    TransferSettings settings;
    settings.AutoMode = true;
    // Only branch 1 is resent: branch 2's marked scale keeps NOTSEND 1 and gets no connection.
    make(settings).ResendUnsent({1});
    EXPECT_EQ(notSend(0, 1), 0);
    EXPECT_EQ(notSend(1, 2), 1);
    ASSERT_EQ(own.connections().size(), 2);
    EXPECT_EQ(own.connections()[1], batch(1, 3));
    EXPECT_TRUE(other.connections().isEmpty());
}

TEST_F(AstraXTRun, DeletionsArePacedByXtPluPerSec) {
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "A");
    scale(1, 0, 2, addr(2), "B");
    // XTPLUPERSEC 4 gives 1000 / 4 = 250 ms after each deletion, so three deletions make three 250
    // ms pauses. Branch 2's '999' is never sent.
    params("XTPLUPERSEC", "4");
    for (const char* p : {"1234", "77", "5"})
        sql << QStringLiteral(
                   "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('%1', '1', 1)")
                   .arg(p);
    sql << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('999', '1', 2)";
    open();
    SimAstraXT& a = sim(1);
    SimAstraXT& b = sim(2);
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.SendDeleted = true;
    settings.ChangedOnly = true;
    settings.Parallel = 1;  // one scale after another
    TTrnAstraXT& t = make(settings);
    EXPECT_TRUE(t.RunSend());
    EXPECT_EQ(clock.pauses.count(250), 3);
    // DELETEDPLU is read in PLUNO order. While A is served, every unmarked scale of the branch
    // gets the deletions: B before its own probe, and only once.
    auto deletions = [](const QList<QByteArray>& conns, int at) {
        EXPECT_EQ(hexOf(conns[at]), hexOf(kOpen));
        EXPECT_EQ(hexOf(conns[at + 1]), hexOf(goldenHex("delete_frame_1234.hex")));
        EXPECT_EQ(hexOf(conns[at + 2]), hexOf(kOpen));
        EXPECT_EQ(hexOf(conns[at + 3]), "00 00 00 00 04 00 00 00 00 00 00 05");
        EXPECT_EQ(hexOf(conns[at + 4]), hexOf(kOpen));
        EXPECT_EQ(hexOf(conns[at + 5]), "00 00 00 00 04 00 00 00 00 00 00 77");
    };
    const QList<QByteArray> ca = a.connections(), cb = b.connections();
    // A gets its probe, three open-plus-deletion pairs and the close, 8 connections in all. B gets
    // the same six during A's turn, then its own probe and close, and no deletion twice.
    ASSERT_EQ(ca.size(), 8);
    EXPECT_EQ(hexOf(ca[0]), hexOf(kOpen));
    deletions(ca, 1);
    EXPECT_EQ(hexOf(ca[7]), hexOf(kClose));
    ASSERT_EQ(cb.size(), 8);
    deletions(cb, 0);
    EXPECT_EQ(hexOf(cb[6]), hexOf(kOpen));
    EXPECT_EQ(hexOf(cb[7]), hexOf(kClose));
    EXPECT_TRUE(summaryLog().contains(
        addr(1) + " A\t teraziye ( 0 PLU + 3 silinen PLU) bilgisi gönderildi !"));
}

TEST_F(AstraXTRun, ReplyWithDifferingCountsIsAnErrorLine) {
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "Tartı 1");
    plus(1, 1, 60);
    open();
    sim(1, Fault::CountMismatch);
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAstraXT& t = make(settings);
    // Counts differ: the scale did not take everything and stays marked for the resend.
    EXPECT_FALSE(t.RunSend());
    const QString prefix = "1.şube " + addr(1) + "\t Tartı 1\t tanımlı teraziye ";
    // The first number is the running total and the second the batch size. The scale answers one
    // fewer each time: 50 - 50 sent with 49 taken, then 60 - 10 sent with 9 taken.
    EXPECT_EQ(view.errorLines(), QStringList({prefix + "50 - 50  gönderildi , 49 alındı ! ",
                                              prefix + "60 - 10  gönderildi , 9 alındı ! "}));
    EXPECT_EQ(notSend(0, 1), 1);
    EXPECT_EQ(msg::shown(), QStringList{"Bilgi gönderilemeyen terazi(ler) var ."});
}

TEST_F(AstraXTRun, StalledScaleHitsTheReadTimeOut) {
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "Tartı 1");
    plus(1, 1, 2);
    open();
    SimAstraXT& s = sim(1, Fault::Silent);
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAstraXT& t = make(settings);
    // The silent scale never answers the probe. The read time-out fails the send, marks the scale,
    // shows no line and pauses 100 ms once.
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(notSend(0, 1), 1);
    EXPECT_TRUE(view.errorLines().isEmpty());  // a missing reply shows no line
    EXPECT_EQ(clock.pauses, QList<int>{100});
    EXPECT_EQ(s.connections().size(), 1);
}

TEST_F(AstraXTRun, StalledScaleAtTheRealTimeOuts) {
    scale(0, 0, 1, addr(1), "");
    open();
    sim(1, Fault::Silent);
    // With the real clock this test waits the real time-outs before SendFrame gives up.
    TransferClock real;  // 1000 ms connect, 5000 ms read time-out, 100 ms pause
    TTrnAstraXT t(context(), {}, &view, &real);
    t.ScalePort = port;
    ASSERT_TRUE(locateScale(0, 1));
    const ScaleKey scale = ScaleKey::of(dm->IBTblDefs);
    ASSERT_TRUE(t.findScale(scale));
    // An Open frame sent on its own to a located scale fails and marks it.
    EXPECT_FALSE(t.SendFrame(scale, QByteArray(), TTrnBase::FrameKind::Open));
    EXPECT_EQ(notSend(0, 1), 1);
    EXPECT_EQ(real.pausedMs(), 100);
}

TEST_F(AstraXTRun, ConnectionDroppedInTheMiddleOfABatch) {
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "A");
    scale(1, 0, 2, addr(2), "B");
    plus(1, 1, 120);
    open();
    SimAstraXT& a = sim(1, Fault::DropMidBatch, 10);
    SimAstraXT& b = sim(2);
    TransferSettings settings;
    settings.BranchNo = 1;
    TTrnAstraXT& t = make(settings);
    // A's connection drops inside its first batch, so the scale counts no records. A is marked and
    // the rest of its turn is skipped, while B still gets all 120.
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(notSend(0, 1), 1);
    EXPECT_EQ(notSend(0, 2), 0);
    EXPECT_TRUE(a.pluRecords().isEmpty());  // the batch never completed
    EXPECT_EQ(a.connections().size(), 2);   // probe and the broken batch: the rest is skipped
    EXPECT_EQ(b.pluRecords().size(), 120);
    EXPECT_TRUE(summaryLog().contains(addr(1) + " A\t teraziye bilgi gönderilemedi !"));
}

TEST_F(AstraXTRun, MalformedReplyMarksTheScale) {
    scale(0, 0, 1, addr(1), "");
    open();
    sim(1, Fault::MalformedReply);
    TTrnAstraXT& t = make();
    ASSERT_TRUE(locateScale(0, 1));
    const ScaleKey scale = ScaleKey::of(dm->IBTblDefs);
    ASSERT_TRUE(t.findScale(scale));
    // A malformed reply to the open frame fails the send and marks the scale, as a missing reply
    // does.
    EXPECT_FALSE(t.SendFrame(scale, QByteArray(), TTrnBase::FrameKind::Open));
    EXPECT_EQ(notSend(0, 1), 1);
}

TEST_F(AstraXTRun, OneAfterAnotherServesEveryDistinctAddress) {
    // More scales than the old fixed table of 40 clients held.
    constexpr int kScales = 42;
    for (int n = 1; n <= kScales; ++n) scale(0, 0, n, addr(n), QStringLiteral("T%1").arg(n));
    scale(0, 0, kScales + 1, addr(1), "same address as T1");
    // RECCHANGED is 0 and ChangedOnly is set, so no batch goes out; each scale sees only probe and
    // close.
    plus(0, 1, 3, 0);  // nothing changed
    open();
    for (int n = 1; n <= kScales; ++n) sim(n);
    TransferSettings settings;
    settings.ChangedOnly = true;
    settings.Parallel = 1;  // one pool of clients for the run
    TTrnAstraXT& t = make(settings);
    EXPECT_TRUE(t.RunSend());
    for (int n = 2; n <= kScales; ++n) {
        ASSERT_EQ(sims[n - 1]->connections().size(), 2) << n;  // probe and close, no PLU
        EXPECT_EQ(hexOf(sims[n - 1]->connections()[0]), hexOf(kOpen));
        EXPECT_EQ(notSend(0, n), 0) << n;
        EXPECT_TRUE(
            summaryLog().contains(addr(n) + QStringLiteral(" T%1\t teraziye ( 0 PLU ").arg(n)))
            << n;
    }
    // The row with T1's address is served after T1, over a connection of its own turn: two
    // probes and two close frames, never two connections at once.
    EXPECT_EQ(sims[0]->connections().size(), 4);
    EXPECT_EQ(sims[0]->maxSimultaneous(), 1);
    EXPECT_EQ(notSend(0, 1), 0);
    EXPECT_EQ(notSend(0, kScales + 1), 0);
    EXPECT_EQ(t.pool().occupied(), 0);
}

TEST(ScaleClientPoolTest, SameAddressSharesOneSlotAndEveryAddressGetsOne) {
    ScaleClientPool pool;
    // Slots are numbered from 1 in order of first use, and a host already in the pool gets its own
    // slot back.
    for (int n = 1; n <= 60; ++n) EXPECT_EQ(pool.FindOrCreateClient(addr(n), 50021), n);
    EXPECT_EQ(pool.FindOrCreateClient(addr(5), 50021), 5);
    for (int n = 1; n <= 60; ++n) {
        ASSERT_NE(pool.client(n), nullptr) << n;
        EXPECT_EQ(pool.host(n), addr(n));
    }
    // Sixty hosts made slots 1 to 60, so slot 61 does not exist yet.
    EXPECT_EQ(pool.client(61), nullptr);
    pool.FreeClient(3);
    // The freed slot 3 goes to the next new host before a new slot 61 is made.
    EXPECT_EQ(pool.FindOrCreateClient(addr(61), 50021), 3);
    EXPECT_EQ(pool.FindOrCreateClient(addr(62), 50021), 61);
    // A slot in use is freed only when its user is done.
    pool.beginUse(7);
    QTcpSocket* inUse = pool.client(7);
    pool.FreeClients();
    // FreeClients passes over slot 7 while it is in use; endUse then releases it.
    EXPECT_EQ(pool.client(7), inUse);
    EXPECT_EQ(pool.occupied(), 1);
    pool.endUse();
    EXPECT_EQ(pool.occupied(), 0);
}

TEST_F(AstraXTRun, MarkedScaleReachedAgainGetsTheDeletionsInItsOwnTurn) {
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "A");
    // B is skipped in A's turn while it is still marked. In its own turn its probe clears the
    // mark, and it gets the deletion once.
    scale(1, 0, 2, addr(2), "B", 1);  // marked by an earlier run, answers now
    sql << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('1234', '1', 1)";
    open();
    SimAstraXT& a = sim(1);
    SimAstraXT& b = sim(2);
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.SendDeleted = true;
    settings.ChangedOnly = true;
    TTrnAstraXT& t = make(settings);
    EXPECT_TRUE(t.RunSend());
    const QByteArray del = goldenHex("delete_frame_1234.hex");
    // A: its probe, the deletion (probe and frame), close. B was skipped in A's turn while
    // marked; its own probe clears the mark and it gets the deletion once.
    for (SimAstraXT* s : {&a, &b}) {
        const QList<QByteArray> conns = s->connections();
        // Each scale gets its probe, the deletion's own open frame, the deletion frame and the
        // close.
        ASSERT_EQ(conns.size(), 4);
        EXPECT_EQ(hexOf(conns[0]), hexOf(kOpen));
        EXPECT_EQ(hexOf(conns[1]), hexOf(kOpen));
        EXPECT_EQ(hexOf(conns[2]), hexOf(del));
        EXPECT_EQ(hexOf(conns[3]), hexOf(kClose));
    }
    EXPECT_EQ(notSend(0, 2), 0);
}

TEST_F(AstraXTRun, DepartmentsOfScalesAndPlus) {
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "A");
    sql << QStringLiteral(
               "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
               "PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 1, 0, 2, 3, '%1', 50021, "
               "'other department', 0, 0)")
               .arg(addr(2));
    sql << QStringLiteral(
               "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
               "PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 0, 3, 3, '%1', 50021, "
               "'disabled', 1, 0)")
               .arg(addr(3));
    plus(1, 1, 3);  // department 1
    sql << "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, WEIGHT_MODE, "
           "RECCHANGED) VALUES (1, 2, 7, 'Ürün 7', '2000007', 7.5, 0, 1)";
    sql << "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, WEIGHT_MODE, RECCHANGED) "
           "VALUES (1, 2, 8, 'no item code', 0, 1)";
    open();
    SimAstraXT& a = sim(1);
    SimAstraXT& b = sim(2);
    SimAstraXT& c = sim(3);
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.ScaleDepartment = 0;
    // Department 2 holds PLUs 7 and 8. PLU 8 has no item code: it adds a staging line, not an
    // error, so only PLU 7 is sent.
    settings.PluDepartment = 1;  // PLUs of department 2
    TTrnAstraXT& t = make(settings);
    EXPECT_TRUE(t.RunSend());
    const QList<QByteArray> conns = a.connections();
    ASSERT_EQ(conns.size(), 3);
    EXPECT_EQ(conns[1], batch(7, 7));
    EXPECT_EQ(b.connectionCount(), 0);
    EXPECT_EQ(c.connectionCount(), 0);
    EXPECT_EQ(view.errorLines(), QStringList{"8 nolu PLU'nun barkodu yok !"});
    EXPECT_FALSE(t.ErrorFlag);  // staging lines are not errors
    EXPECT_TRUE(msg::shown().isEmpty());
}

// A run serves its scales by value: the row the caller's NETPARAM data set is on stays where it
// is, and once the run is over that data set shows what the run marked and cleared.
class AstraXTCallerRow : public AstraXTRun, public ::testing::WithParamInterface<bool> {};

TEST_P(AstraXTCallerRow, ARunLeavesTheCallersRowAndShowsTheNewMarks) {
    // In record order the run uses BranchNo -1, in scale order branch 1; both serve A and C and
    // fail on B.
    const bool recordOrder = GetParam();
    branch(1, "Merkez");
    scale(1, 0, 1, addr(1), "A", 1);  // marked by an earlier run, reached now
    scale(1, 0, 2, addr(2), "B");     // nothing listens there
    scale(1, 0, 3, addr(3), "C");
    plus(1, 1, 60);
    if (recordOrder) params("XTONEORALL", "1");
    open();
    SimAstraXT& a = sim(1);
    SimAstraXT& c = sim(3);
    DataSet& defs = dm->IBTblDefs;
    ASSERT_TRUE(locateScale(0, 1));  // the row a window shows
    // The row number is kept so the test can prove that the run did not move the caller's data
    // set.
    const int row = defs.recNo();
    TransferSettings settings;
    settings.BranchNo = recordOrder ? -1 : 1;
    TTrnAstraXT& t = make(settings);
    EXPECT_FALSE(t.RunSend());
    EXPECT_EQ(a.pluRecords().size(), 60);
    EXPECT_EQ(c.pluRecords().size(), 60);

    // IBTblDefs is still on A's row, and that row now shows NOTSEND 0, because the run cleared the
    // earlier mark.
    EXPECT_EQ(defs.recNo(), row);
    EXPECT_EQ(defs.asInt("GRUPKODU"), 0);
    EXPECT_EQ(defs.asInt("MAKKODU"), 1);
    EXPECT_EQ(defs.asInt("NOTSEND"), 0);
    EXPECT_EQ(notSend(0, 1), 0);
    EXPECT_EQ(notSend(0, 2), 1);
    EXPECT_EQ(notSend(0, 3), 0);
    QMap<int, int> shown;
    // Walking the data set shows the new marks for every scale row: A and C cleared, B marked.
    for (defs.first(); !defs.eof(); defs.next())
        if (defs.asInt("MAKKODU") > 0) shown[defs.asInt("MAKKODU")] = defs.asInt("NOTSEND");
    EXPECT_EQ(shown, (QMap<int, int>{{1, 0}, {2, 1}, {3, 0}}));
}

// The parameter value names each instance: true is RecordByRecord, false is ScaleByScale.
INSTANTIATE_TEST_SUITE_P(BothOrders, AstraXTCallerRow, ::testing::Bool(), [](const auto& info) {
    return info.param ? "RecordByRecord" : "ScaleByScale";
});

// The simulated scale counts the connections open at one time: two at once are two, one closed
// before the next is opened is one.
TEST(SimTcpScaleTest, CountsTheConnectionsOpenAtOnce) {
    SimAstraXT sim;
    // Address 60 is used by no other test in this file.
    ASSERT_TRUE(sim.start(addr(60), 50021));
    auto open = [&] {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(addr(60), 50021);
        EXPECT_TRUE(s->waitForConnected(3000));
        return s;
    };
    auto waitFor = [&](int connections) {
        for (int i = 0; i < 300 && sim.connectionCount() < connections; ++i) QThread::msleep(10);
        ASSERT_EQ(sim.connectionCount(), connections);
    };
    // Each connection is counted and then aborted before the next opens, so no two overlap and the
    // maximum stays at 1.
    for (int i = 0; i < 3; ++i) {
        auto s = open();
        waitFor(i + 1);
        s->abort();
    }
    EXPECT_EQ(sim.maxSimultaneous(), 1);
    auto a = open();
    auto b = open();
    // Three earlier connections plus a and b make five, with a and b open together, which raises
    // the maximum to 2.
    waitFor(5);
    EXPECT_EQ(sim.maxSimultaneous(), 2);
}
