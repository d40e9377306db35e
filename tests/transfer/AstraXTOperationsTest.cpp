// Key layout, date, totals and the closing of the window, against simulated Astra XT scales.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <QDir>
#include <QFile>

#include "data/Cp1254.h"
#include "data/DataSet.h"
#include "tests/transfer/TransferRunFixture.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/TTrnAstraXT.h"
#include "ui/Messages.h"

using scalesim::Fault;
using scalesim::SimAstraXT;
using scalesim::SimTotals;

namespace {

// Loopback addresses of this test binary: 127.0.5.x.
QString addr(int n) {
    return loopbackAddress(5, n);
}

// Bare open and close frames as the simulated scale records them: the totals test expects each
// followed by kEnds, while the key and date tests expect them alone.
const QByteArray kOpen = QByteArray::fromHex("8000000000000000");
const QByteArray kClose = QByteArray::fromHex("8100000000000000");
const QByteArray kEnds("\r\n\r\n", 4);

// The run can end before the simulated scale's thread has taken in its last connection's bytes:
// wait for them (a few seconds at most) before reading them.
void settle(const SimAstraXT& s, int connections) {
    // Checks both the count and that the last connection holds bytes, because a connection can be
    // recorded before its data arrives. After 5000 ms it gives up without a word, and the caller's
    // assertions then report what is missing.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        const QList<QByteArray> conns = s.connections();
        if (conns.size() >= connections && !conns.last().isEmpty()) return;
        QThread::msleep(5);
    }
}

class AstraXTOps : public TransferRunFixture {
protected:
    // Every test here talks to one scale at addr(1) over TCP.
    AstraXTOps() : TransferRunFixture(addr(1), Link::Tcp) {}
    void SetUp() override {
        TransferRunFixture::SetUp();
        if (HasFatalFailure()) return;
        // The clock is fixed at ten o'clock on one day. The "Saat : 10:00:00" header line and the
        // TRNDATE of the totals rows come from it, and the totals test moves it one day ahead.
        clock.fixedNow = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    }
    void TearDown() override {
        // The transfer is destroyed before the simulated scale it connects to, and both go before
        // the base fixture tears down.
        transfer.reset();
        scale1.reset();
        TransferRunFixture::TearDown();
    }
    // Inserts the one NETPARAM row (branch 1, group 2, machine 3, description Kasap) plus any
    // extra statements. It then opens the data module and leaves IBTblDefs on that scale's row,
    // which make() reads.
    void open(QStringList more = {}) {
        sql = {
            QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
                           "PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 2, 3, 3, '%1', %2, "
                           "'Kasap', 0, 0)")
                .arg(addr(1))
                .arg(port)};
        sql += more;
        TransferRunFixture::open();
        ASSERT_TRUE(dm);
        ASSERT_TRUE(dm->IBTblDefs.locate({"GRUPKODU", "MAKKODU"}, {2, 3}));
    }
    // Each call replaces scale1, which stops any earlier simulated scale. A fault, if given, is
    // set after start.
    SimAstraXT& sim(Fault fault = Fault::None) {
        scale1 = std::make_unique<SimAstraXT>();
        EXPECT_TRUE(scale1->start(addr(1), port));
        if (fault != Fault::None) scale1->setFault(fault);
        return *scale1;
    }
    // GroupCode and MachineCode are forced to 2 and 3 whatever the caller passed. served is read
    // from IBTblDefs' current row, so that data set must sit on the group 2, machine 3 row before
    // each call.
    TTrnAstraXT& make(TransferSettings settings = {}) {
        settings.GroupCode = 2;
        settings.MachineCode = 3;
        transfer = std::make_unique<TTrnAstraXT>(context(), settings, &view, &clock);
        transfer->ScalePort = port;
        served = ScaleKey::of(dm->IBTblDefs);
        return *transfer;
    }

    std::unique_ptr<SimAstraXT> scale1;
    std::unique_ptr<TTrnAstraXT> transfer;
    ScaleKey served;  // the scale the one-scale operations serve
};

}  // namespace

TEST_F(AstraXTOps, SendKeysSendsTheLayoutOfTheScale) {
    // Only this scale's key 14 with PLU 1234 may reach the frame. The group 2, machine 4 row must
    // stay out, or the layout would not match the golden bytes.
    open(
        {"INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, MAKTIPI, KEYFUNC, "
         "KEYCONT) "
         "VALUES (0, 2, 3, 14, 3, 300, 1234)",
         "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, MAKTIPI, KEYFUNC, "
         "KEYCONT) "
         "VALUES (0, 2, 4, 1, 3, 300, 99)"});  // another scale's key
    SimAstraXT& s = sim();
    make().SendKeys(served);
    const QList<QByteArray> conns = s.connections();
    // Three connections: open, layout, close. No message box is shown, and the view closes itself
    // at the end.
    ASSERT_EQ(conns.size(), 3);
    EXPECT_EQ(hexOf(conns[0]), hexOf(kOpen));
    EXPECT_EQ(hexOf(conns[1]), hexOf(goldenHex("key_layout_14_1234.hex")));
    EXPECT_EQ(hexOf(conns[2]), hexOf(kClose));
    EXPECT_TRUE(msg::shown().isEmpty());
    EXPECT_TRUE(view.closed());
}

TEST_F(AstraXTOps, SendKeysToASilentScaleSendsNothingMore) {
    open();
    // A silent scale never answers the open frame, so the transfer sends nothing after it.
    SimAstraXT& s = sim(Fault::Silent);
    make().SendKeys(served);
    EXPECT_EQ(hexOf(s.received()), hexOf(kOpen));
}

TEST_F(AstraXTOps, SendDateSendsTheDateFrame) {
    open();
    SimAstraXT& s = sim();
    TransferSettings settings;
    settings.DateToSend = QDateTime(QDate(2026, 12, 13), QTime(9, 5));
    TTrnAstraXT& t = make(settings);
    t.SendDate(served);
    const QList<QByteArray> conns = s.connections();
    // conns[0] is the open frame; only the date frame at conns[1] is compared.
    ASSERT_EQ(conns.size(), 2);
    EXPECT_EQ(hexOf(conns[1]), hexOf(goldenHex("date_frame.hex")));
}

TEST_F(AstraXTOps, TotalsReadTwiceOnOneDayAddUpInOneRow) {
    open(
        {"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 123, "
         "'Beyaz peynir tam yağlı süzme tenekede')"});
    SimAstraXT& s = sim();
    // Traced through the rows checked below, each SimTotals is PLU code, quantity, weight in
    // thousandths and price in hundredths, and PLU 0 writes no row. For example, 1250 + 500 from
    // the second read gives WEIGHT 1.75, and 4500 + 1000 gives PRICE 55.
    const QList<SimTotals> sold = {{123, 5, 1250, 4500}, {0, 1, 2, 3}, {456, 2, 0, 1990}};
    s.setTotals(sold);
    EXPECT_TRUE(make().GetReport(served, 3));
    // Six connections: open, request and close to read the totals, then open, clear and close to
    // clear them.
    settle(s, 6);
    const QByteArray request = QByteArray::fromHex("610000000400000000000000");
    const QByteArray clear = QByteArray::fromHex("110000000400000000000000");
    const QList<QByteArray> conns = s.connections();
    ASSERT_EQ(conns.size(), 6);
    EXPECT_EQ(hexOf(conns[0]), hexOf(kOpen + kEnds));
    EXPECT_EQ(hexOf(conns[1]), hexOf(request + kEnds));
    EXPECT_EQ(hexOf(conns[2]), hexOf(kClose + kEnds));
    EXPECT_EQ(hexOf(conns[3]), hexOf(kOpen + kEnds));
    EXPECT_EQ(hexOf(conns[4]), hexOf(clear + kEnds));
    EXPECT_EQ(hexOf(conns[5]), hexOf(kClose + kEnds));
    EXPECT_EQ(s.clearCount(), 1);
    // Each totals row is shown as four fields, each right-aligned in eight columns.
    EXPECT_EQ(view.errorLines(),
              QStringList({"     123       5    1250    4500", "       0       1       2       3",
                           "     456       2       0    1990"}));
    EXPECT_EQ(clock.pauses, QList<int>({100, 200}));

    // Same day again, then the next day.
    s.setTotals({{123, 1, 500, 1000}});
    // Each read gets a fresh transfer, and the row is re-located first so that make() takes served
    // from the group 2, machine 3 row.
    transfer.reset();
    ASSERT_TRUE(dm->IBTblDefs.locate({"GRUPKODU", "MAKKODU"}, {2, 3}));
    EXPECT_TRUE(make().GetReport(served, 3));
    s.setTotals({{123, 2, 0, 200}});
    // A day later, PLU 123 starts a new row instead of adding to the first one.
    clock.fixedNow = clock.fixedNow.addDays(1);
    transfer.reset();
    ASSERT_TRUE(dm->IBTblDefs.locate({"GRUPKODU", "MAKKODU"}, {2, 3}));
    EXPECT_TRUE(make().GetReport(served, 3));

    // Committed: a second module sees the rows.
    DataSet& trans = dm->IBTrans;
    QStringList rows;
    // The rows are read through dm->IBTrans after all three reads, so they must have been
    // committed.
    for (trans.first(); !trans.eof(); trans.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                    .arg(trans.value("TRNDATE").toDate().toString(Qt::ISODate))
                    .arg(trans.asInt("MAKNUM"))
                    .arg(trans.asString("PLUKODU"))
                    .arg(trans.asInt("DEPKODU"))
                    .arg(trans.asString("INFO"))
                    .arg(trans.asFloat("WEIGHT"))
                    .arg(trans.asFloat("QUANTITY"))
                    .arg(trans.asFloat("PRICE"))
                    .arg(trans.asInt("OPRKODU"));
    rows.sort();
    // Same-day reads of PLU 123 add up: quantity 5 + 1 = 6, weight 1.75, price 55. INFO is the PLU
    // name cut to 25 characters. PLU 456 has no PLUTABLE row and gets a single space.
    EXPECT_EQ(rows, QStringList({"2026-12-13|3|123|1|Beyaz peynir tam yağlı sü|1.75|6|55|0",
                                 "2026-12-13|3|456|1| |0|2|19.9|0",
                                 "2026-12-14|3|123|1|Beyaz peynir tam yağlı sü|0|2|2|0"}));
    // The report must leave IBPLU without a filter.
    EXPECT_FALSE(dm->IBPLU.filtered());
}

TEST_F(AstraXTOps, EmptyTotalsAreNotCleared) {
    open();
    SimAstraXT& s = sim();
    // With no totals set the reply is empty, and no clear round follows the read.
    EXPECT_TRUE(make().GetReport(served, 3));
    settle(s, 3);
    EXPECT_EQ(s.connections().size(), 3);  // open, request, close
    EXPECT_EQ(s.clearCount(), 0);
}

TEST_F(AstraXTOps, UnreachableScaleGivesTheReportLine) {
    open();
    // Nothing listens at addr(1), yet GetReport returns true. It adds the line with address,
    // description and the report-failed text.
    EXPECT_TRUE(make().GetReport(served, 3));
    EXPECT_EQ(view.errorLines(),
              QStringList{addr(1) + "\t Kasap\t tanımlı  terazisinden rapor alınamıyor !"});
}

TEST_F(AstraXTOps, StalledTotalsReplyEndsTheReportWithAnError) {
    open();
    sim(Fault::Silent);
    // A silent scale stalls the totals reply, so GetReport returns false with exactly one message
    // box, and IBTrans is left open.
    EXPECT_FALSE(make().GetReport(served, 3));
    EXPECT_EQ(msg::shown().size(), 1);
    EXPECT_TRUE(dm->IBTrans.active());
}

TEST_F(AstraXTOps, ClosingDuringARunStopsAtTheNextRecord) {
    QStringList rows = {"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')",
                        "UPDATE NETPARAM SET SUBENO = 1"};
    for (int n = 1; n <= 120; ++n)
        rows << QStringLiteral(
                    "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, "
                    "PRICE, WEIGHT_MODE, RECCHANGED) VALUES (1, 1, %1, 'P', '1', 1, 0, 1)")
                    .arg(n);
    open(rows);
    // 120 changed PLUs make batches of 50, and CountMismatch makes the first reply's counts
    // differ, so a count line is shown.
    SimAstraXT& s = sim(Fault::CountMismatch);
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.Parallel = 1;  // the frame routine on the window's own thread
    TTrnAstraXT& t = make(settings);
    // The user closes the window while the first count line is shown, inside the frame
    // routine's reply check: the client in use must survive until the routine is done.
    view.onProcessEvents = [&] {
        // Close runs inside the view's event processing as soon as the first error line exists,
        // while the frame routine is still checking the reply.
        if (!view.errorLines().isEmpty()) t.Close();
    };
    t.RunSend();
    EXPECT_TRUE(t.Closing);
    // Only the first 50-record batch reached the scale. pool().occupied() of 0 shows that the
    // client in use was released once the routine ended.
    EXPECT_EQ(s.pluRecords().size(), 50);  // the second batch never started
    EXPECT_EQ(t.pool().occupied(), 0);
    EXPECT_EQ(msg::shown(), QStringList{"Bilgi gönderilemeyen terazi(ler) var ."});
}

TEST_F(AstraXTOps, LogFilesThatCannotBeOpenedAreReported) {
    open();
    // A directory with the log file's name makes the file impossible to open for writing.
    ASSERT_TRUE(QDir().mkpath(db.dir() + "Status.log"));
    ASSERT_TRUE(QDir().mkpath(db.dir() + "TStatus.log"));
    TTrnAstraXT& t = make();
    // Both log calls return false, and each shows its own message.
    EXPECT_FALSE(t.LogStatus("x", ""));
    EXPECT_FALSE(t.LogSummary("x"));
    EXPECT_EQ(msg::shown(), QStringList({"21 Hata dosyası (Status.Log) yaratılamıyor !",
                                         "21Hata dosyası (TStatus.Log) yaratılamıyor !"}));
}

TEST_F(AstraXTOps, OpeningHeaderUnlessAutoMode) {
    open();
    TransferSettings settings;
    settings.AutoMode = true;
    // In AutoMode FormShow writes no header. Without AutoMode it writes three header lines to
    // TStatus.log.
    make(settings).FormShow();
    EXPECT_FALSE(QFile::exists(db.dir() + "TStatus.log"));
    make().FormShow();
    QFile f(db.dir() + "TStatus.log");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // There are four parts because the last line ends in '\n', which leaves an empty fourth.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], " \r");
    EXPECT_TRUE(lines[1].startsWith("Tarih : "));
    EXPECT_TRUE(lines[1].endsWith(" Saat : 10:00:00\r"));
    EXPECT_EQ(lines[2], QByteArray(56, '-') + " \r");
}

TEST_F(AstraXTOps, StagingFileNames) {
    open();
    TTrnAstraXT& t = make();
    // Branch numbers are padded with zeros to three digits, and longer ones keep all their digits:
    // 7 gives SENDPLU.007, 1234 gives SENDPLU.1234.
    for (auto [branch, suffix] : {std::pair{1, "SENDPLU.001"},
                                  {7, "SENDPLU.007"},
                                  {12, "SENDPLU.012"},
                                  {1234, "SENDPLU.1234"}}) {
        t.CurrentBranch = branch;
        EXPECT_EQ(t.PluFileName(), db.dir() + "SENDING/" + suffix);
    }
    t.CurrentBranch = 7;
    EXPECT_EQ(t.DelFileName(), db.dir() + "SENDING/DELPLU.007");
    EXPECT_TRUE(QFileInfo(db.dir() + "SENDING").isDir());
}

TEST_F(AstraXTOps, ABrokenStagingLineIsLoggedAndSkipped) {
    // NOTSEND = 1 marks the scale, so ResendUnsent picks it up and sends it the staging file of
    // branch 1.
    open({"UPDATE NETPARAM SET NOTSEND = 1"});
    SimAstraXT& s = sim();
    PluFields f;
    f.PLUKODU = 5;
    f.ITEMKOD = QStringLiteral("5");
    const QByteArray rec = astraxt::PluRecord(f, QVariant());
    ASSERT_TRUE(QDir().mkpath(db.dir() + "SENDING"));
    QFile staged(db.dir() + "SENDING/SENDPLU.001");
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    // Three good records sit around one short line. The short line is skipped, and the other three
    // go out as one batch with a header for three.
    staged.write(rec + "\r\n" + "too short\r\n" + rec + "\r\n" + rec + "\r\n");
    staged.close();
    make().ResendUnsent();
    const QList<QByteArray> conns = s.connections();
    ASSERT_EQ(conns.size(), 2);
    const QByteArray wire = astraxt::ToWire(rec);
    EXPECT_EQ(conns[1], astraxt::BatchHeader(3) + wire + wire + wire);
    QFile log(db.dir() + "Status.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = cp1254::decode(log.readAll());
    // The log entry follows a 72-dash line and ends in 2; the broken line is the file's second
    // line.
    EXPECT_TRUE(text.contains(QString(72, '-') + "\r\nPLU bilgisinde hata var !2\r\n"))
        << text.toStdString();
}
