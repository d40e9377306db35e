// The ACLAS transfer against simulated scales on loopback UDP addresses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/Cp1254.h"
#include "data/DataSet.h"
#include "tests/transfer/TransferRunFixture.h"
#include "tools/scalesim/SimAClas.h"
#include "transfer/AClasRecords.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/TTrnAClas.h"
#include "ui/Messages.h"

using scalesim::Fault;
using scalesim::SimAClas;

namespace {

// Loopback addresses of this test binary: 127.0.8.x.
QString addr(int n) {
    return loopbackAddress(8, n);
}

// The record expected for the n-th row of plus(); shelf life 13 matches the SHELF_LIFE that plus()
// stores.
QByteArray pluRecord(int n) {
    PluFields f = samplePluFields(n);
    f.SHELF_LIFE = 13.0;  // 0D 00 inside the record
    return aclas::PluRecord(f);
}

class AClasRun : public TransferRunFixture {
protected:
    AClasRun() : TransferRunFixture(addr(1), Link::Udp) {}
    // The fixed clock makes the timestamps of commands 0 and 30 predictable, so dg() can rebuild
    // them byte for byte.
    void SetUp() override {
        TransferRunFixture::SetUp();
        // A fatal failure in the base setup leaves no usable fixture, so the inserts below are
        // skipped.
        if (HasFatalFailure()) return;
        clock.fixedNow = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 41));
        clock.udpReplyMs = 300;
        sql << "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')";
    }
    // The simulators are destroyed before the base fixture tears down.
    void TearDown() override {
        sims.clear();
        TransferRunFixture::TearDown();
    }
    // Registers a scale of type 6 on branch 1 at addr(mak) with port 5001; make() sets the
    // transfer's ScalePort to the fixture port.
    void scale(int mak, const QString& desc) {
        sql << QStringLiteral(
                   "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, "
                   "IP, PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 0, %1, 6, "
                   "'%2', 5001, '%3', 0, 0)")
                   .arg(mak)
                   .arg(addr(mak), desc);
    }
    // Rows from..to inclusive, marked changed, e.g. n=3 gives name 'Ürün 3', item code 2000003,
    // price 3.5 and shelf life 13.
    void plus(int from, int to) {
        for (int n = from; n <= to; ++n)
            sql << QStringLiteral(
                       "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, "
                       "PRICE, WEIGHT_MODE, RECCHANGED, SHELF_LIFE) VALUES (1, 1, %1, "
                       "'Ürün %1', '%2', %1.5, 0, 1, 13)")
                       .arg(n)
                       .arg(2000000 + n);
    }
    // Each simulator lives on the heap, so the returned reference stays valid when later calls
    // grow sims.
    SimAClas& sim(int n) {
        sims.push_back(std::make_unique<SimAClas>());
        EXPECT_TRUE(sims.back()->start(addr(n), port));
        return *sims.back();
    }
    // served is taken from the current IBTblDefs row, so the one-scale tests locate the scale
    // before calling this; the codes match the ones dg() uses.
    std::unique_ptr<TTrnAClas> make(const TransferSettings& settings = {}) {
        auto t = std::make_unique<TTrnAClas>(context(), settings, &view, &clock);
        served = ScaleKey::of(dm->IBTblDefs);
        t->ScalePort = port;
        t->CodeA = fromHex("01 02 03 04");
        t->CodeB = fromHex("A1 B2 C3 D4");
        return t;
    }
    // Rebuilds the datagram the transfer should send for a command index; a command without data
    // carries a single zero byte.
    QByteArray dg(int index, const QByteArray& data = QByteArray()) {
        return aclas::Datagram(
            aclas::Command(index, fromHex("01 02 03 04"), fromHex("A1 B2 C3 D4"), clock.fixedNow),
            data.isEmpty() ? QByteArray(1, '\0') : data);
    }

    std::vector<std::unique_ptr<SimAClas>> sims;
    ScaleKey served;  // the scale the one-scale operations serve
};

}  // namespace

// Nine PLUs at four per datagram give 4 + 4 + 1 records. Before them go commands 0 to 4, message 3
// with command 14, commands 5 to 10, and the store name after seven zero bytes with command 23.
// Command 13 closes the sequence twice.
TEST_F(AClasRun, NinePlusScaleByScaleGoInDatagramsOfFourFourAndOne) {
    scale(1, "Kasa");
    plus(1, 9);
    sql << "INSERT INTO MESAJLAR (TANIMI, MESAJTIP, KODU, MSGFONT, MESAJ) VALUES ('', 2, 3, 1, "
           "'Taze ekmek 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Gunluk')";
    sql << "INSERT INTO VARPARAM (MAGADI, MAGADRES) VALUES ('Market', '')";
    open();
    SimAClas& s = sim(1);
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.SendMessages = true;
    settings.SendStoreInfo = true;
    settings.SendDeleted = true;
    auto t = make(settings);
    EXPECT_TRUE(t->RunSend());
    QByteArray four1, four2;
    for (int n = 1; n <= 4; ++n) four1 += pluRecord(n);
    for (int n = 5; n <= 8; ++n) four2 += pluRecord(n);
    QList<QByteArray> expected = {dg(0), dg(1), dg(2),
                                  dg(3), dg(4), dg(14, goldenHex("aclas_message_3.hex"))};
    for (int c = 5; c <= 10; ++c) expected << dg(c);
    expected << dg(23, QByteArray(7, '\0') + "Market");
    expected << dg(15, four1) << dg(15, four2) << dg(15, pluRecord(9)) << dg(13) << dg(13);
    const QList<QByteArray> got = s.datagrams();
    // Asserting the count first keeps got[i] in range; streaming i names the datagram that
    // differs.
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) EXPECT_EQ(hexOf(got[i]), hexOf(expected[i])) << i;
    // The last PLU datagram: one record and 192 zero bytes.
    EXPECT_EQ(got[15], fromHex("0B 00 00") + pluRecord(9) + QByteArray(192, '\0'));
    // The status log is written in code page 1254, so it is decoded before the Turkish text is
    // searched.
    QFile summary(db.dir() + "TStatus.log");
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        cp1254::decode(summary.readAll())
            .contains(addr(1) + " Kasa\t teraziye ( 9 PLU + 0 silinen PLU) bilgisi gönderildi !"));
}

// No simulator runs at addr(1), so RunSend fails, the scale gets NOTSEND 1, and one error line and
// one message are shown.
TEST_F(AClasRun, UnreachableScaleIsMarkedAtItsFirstCommandWithData) {
    scale(1, "Kasa");  // nothing listens
    plus(1, 2);
    open();
    TransferSettings settings;
    settings.BranchNo = 1;
    auto t = make(settings);
    EXPECT_FALSE(t->RunSend());
    EXPECT_EQ(notSend(1), 1);
    EXPECT_EQ(view.errorLines(), QStringList{addr(1) + " IP nolu teraziye ulaşılamıyor !"});
    EXPECT_EQ(msg::shown(), QStringList{"Bilgi gönderilemeyen terazi(ler) var ."});
}

// The sequence skips command 2 but adds 12 before the key blocks. The datagram at index 12 is
// command 18 with block 2. Its first three data bytes after the 3-byte header hold key 85, the
// first key of that block.
TEST_F(AClasRun, KeysSequence) {
    scale(1, "");
    sql << "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, MAKTIPI, KEYFUNC, "
           "KEYCONT) VALUES (0, 0, 1, 85, 6, 300, 1234)";
    open();
    SimAClas& s = sim(1);
    ASSERT_TRUE(dm->IBTblDefs.locate({"MAKKODU"}, {1}));
    TransferSettings settings;
    settings.GroupCode = 0;
    settings.MachineCode = 1;
    auto t = make(settings);
    t->SendKeys(served);
    QMap<int, qint64> keys;
    keys[85] = 1234;
    QList<QByteArray> expected = {dg(0), dg(1), dg(3), dg(4)};
    for (int c : {5, 6, 7, 8, 9, 10, 12}) expected << dg(c);
    expected << dg(17, aclas::KeyBlock(keys, 1)) << dg(18, aclas::KeyBlock(keys, 2))
             << dg(19, aclas::KeyBlock(keys, 3)) << dg(13);
    EXPECT_EQ(s.datagrams(), expected);
    EXPECT_EQ(hexOf(s.datagrams()[12].mid(3, 3)), "00 12 34");
}

// The font files exist only in the current directory, since commsPath names a directory that is
// never created. The 300-byte file goes in two blocks of 256 and 44 bytes, headed 03 00 01 and 03
// 01 01. The 1000-byte file goes in four blocks headed 05 C0..C3 03, the last one 1000 - 768 = 232
// bytes long.
TEST_F(AClasRun, FontFilesInBlocks) {
    scale(1, "");
    open();
    SimAClas& s = sim(1);
    QTemporaryDir fonts;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(fonts.path()));
    QByteArray small(300, 'a'), big(1000, '\0');
    // A repeating pattern that is not a multiple of 256 makes a block sent out of order or at a
    // wrong offset differ from the expected bytes.
    for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
    for (auto [name, bytes] : {std::pair{"8x16.fnt", small}, {"16x32.fnt", big}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    commsPath = fonts.path() + "/none/";
    ASSERT_TRUE(dm->IBTblDefs.locate({"MAKKODU"}, {1}));
    auto t = make();
    t->SendFonts(served);
    // The directory is restored before any ASSERT below can return early and leave later tests in
    // the temporary directory.
    QDir::setCurrent(before);
    QList<QByteArray> expected = {dg(30), dg(31), dg(32)};
    expected << aclas::Datagram(fromHex("03 00 01"), small.left(256))
             << aclas::Datagram(fromHex("03 01 01"), small.mid(256));
    for (int b = 0; b < 4; ++b)
        expected << aclas::Datagram(fromHex("05") + char(0xC0 + b) + fromHex("03"),
                                    big.mid(b * 256, 256));
    expected << dg(38);
    const QList<QByteArray> got = s.datagrams();
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) EXPECT_EQ(hexOf(got[i]), hexOf(expected[i])) << i;
    EXPECT_EQ(got[8].mid(3, 232), big.mid(768));
    // Each missing file gets its own message, and the files that exist are still sent.
    EXPECT_EQ(msg::shown(), QStringList({"8x24.fnt adlı dosya bulunamıyor !",
                                         "12x24.fnt adlı dosya bulunamıyor !",
                                         "8h16.fnt adlı dosya bulunamıyor !"}));
}

// With 8x16.fnt missing, nothing reaches the scale and only that file is reported.
TEST_F(AClasRun, NoFirstFontFileNoSending) {
    scale(1, "");
    open();
    SimAClas& s = sim(1);
    QTemporaryDir empty;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(empty.path()));
    commsPath = empty.path() + "/";
    ASSERT_TRUE(dm->IBTblDefs.locate({"MAKKODU"}, {1}));
    make()->SendFonts(served);
    QDir::setCurrent(before);
    EXPECT_TRUE(s.datagrams().isEmpty());
    EXPECT_EQ(msg::shown(), QStringList{"8x16.fnt adlı dosya bulunamıyor !"});
}

// For five records the expected order traced by the loop is: probe, then command 15 with r1, r1r2
// and r1r2r3. After that come command 0, r1..r4, command 0 again, then r5r2r3r4 with slot 0
// overwritten, and finally 13. At count 4 both conditions on 319 hold, since 5 - 4 equals 5 % 4.
TEST_F(AClasRun, RecordByRecordOrderRepeatsTheHeldRecords) {
    scale(1, "A");
    scale(2, "B");
    plus(1, 5);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)";
    open();
    SimAClas& a = sim(1);
    SimAClas& b = sim(2);
    auto t = make();
    EXPECT_TRUE(t->RunSend());
    // Per record: command 0 at the boundaries of four (and for the records left of the last
    // partial datagram), command 15 with the four held records, command 0 before the last.
    QByteArray held[4];
    QList<QByteArray> expected = {dg(0)};  // the probe
    for (int count = 1; count <= 5; ++count) {
        held[(count - 1) % 4] = pluRecord(count);
        if (count % 4 == 0 || 5 - count == 5 % 4) expected << dg(0);
        expected << dg(15, held[0] + held[1] + held[2] + held[3]);
        if (count == 4) expected << dg(0);
    }
    expected << dg(13);  // summary pass
    for (SimAClas* s : {&a, &b}) {
        const QList<QByteArray> got = s->datagrams();
        ASSERT_EQ(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) EXPECT_EQ(hexOf(got[i]), hexOf(expected[i])) << i;
    }
}

// The environment variable stays set for the rest of the process. Without Tarvik.ini the code is
// four zero bytes, and a value that is not hex also gives zeros.
TEST(AClasAccessCodes, ReadFromTarvikIni) {
    QTemporaryDir home;
    qputenv("TARVIK_HOME", home.path().toLocal8Bit());
    EXPECT_EQ(hexOf(aclas::AccessCodeA()), "00 00 00 00");
    QFile ini(home.path() + "/Tarvik.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ACLAS]\r\nAccessCodeA=1A2B3C4D\r\nAccessCodeB=nonsense\r\n");
    ini.close();
    EXPECT_EQ(hexOf(aclas::AccessCodeA()), "1A 2B 3C 4D");
    EXPECT_EQ(hexOf(aclas::AccessCodeB()), "00 00 00 00");
}
