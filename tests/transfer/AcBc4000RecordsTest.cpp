/*
 * Checks the AC/BC 4000 encoders: comma-separated PLU lines against golden text files, and single
 * changes that swap one substring of the golden line. It also checks frames of length-prefixed
 * records, the delete-all, message, store and key records, and the key-number mapping. Reply
 * parsing and the big-endian length field are covered too.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "data/Cp1254.h"
#include "tests/transfer/TransferTestSupport.h"
#include "transfer/AcBc4000Records.h"
#include "transfer/AstraXTRecords.h"

using namespace acbc;

namespace {

// The golden file is read as raw bytes; with EXPECT rather than ASSERT a missing file fails the
// test and yields an empty array.
QByteArray goldenText(const QString& name) {
    QFile f(QStringLiteral(TRANSFER_TEST_DATA "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

PluFields plu123() {
    PluFields f;
    f.PLUKODU = 123;
    f.ITEMKOD = QStringLiteral("2712345");
    f.TARIHTIPI = 2;
    f.SHELF_LIFE = 7.0;
    f.SALESMES1 = 5;
    f.PLUISMI = QStringLiteral("çiğ süt");
    f.WEIGHT_MODE = 0;
    f.PRICE = 12.5;
    f.FIXWEIGHT = 0.5;
    f.BARTYPE = 1;
    f.POSCODE = 7;
    f.POSFLAG = 27;
    f.POSBARKOD = qint64(12345);
    return f;
}

}  // namespace

TEST(AcBc4000Records, PluLineOf123) {
    const QByteArray line = PluLine(plu123(), PluExtras());
    EXPECT_EQ(line, goldenText("acbc_plu_123.txt"));
    // Fields 52 and 53 hold the price 12,5 as 1250.
    const QList<QByteArray> fields = line.split(',');
    EXPECT_EQ(fields[51 + 1], "1250");  // field 59 "0,5" adds a comma before, not after
    // Producer mode with kasaMiktar 12 gives the second golden file.
    PluExtras x;
    x.producer = true;
    x.kasaMiktar = 12;
    EXPECT_EQ(PluLine(plu123(), x), goldenText("acbc_plu_123_producer.txt"));
}

TEST(AcBc4000Records, PluLineVariants) {
    const QByteArray base = goldenText("acbc_plu_123.txt");
    struct Case {
        const char* what;
        std::function<void(PluFields&, PluExtras&)> change;
        QByteArray from, to;
    } cases[] = {
        {"FIATCHANGE 0", [](PluFields&, PluExtras& x) { x.fiatChange = 0; }, ",1,,,0,,0,,\"",
         ",1,,,1,,0,,\""},
        {"FIATCHANGE 1", [](PluFields&, PluExtras& x) { x.fiatChange = 1; }, ",1,,,0,,0,,\"",
         ",1,,,0,,0,,\""},
        {"PLUFONT 3", [](PluFields&, PluExtras& x) { x.pluFont = 3; }, "\\x0D\\x01", "\\x0D\\x08"},
        {"price 12", [](PluFields& f, PluExtras&) { f.PRICE = 12.0; }, ",1250,1250,",
         ",1200,1200,"},
        {"price 12.50 as text",
         [](PluFields& f, PluExtras&) { f.PRICE = QStringLiteral("12.5000"); }, ",1250,1250,",
         ",1250,1250,"},
        {"price 12,345", [](PluFields& f, PluExtras&) { f.PRICE = 12.345; }, ",1250,1250,",
         ",12.345,12.345,"},
        {"name null", [](PluFields& f, PluExtras&) { f.PLUISMI = QVariant(); },
         cp1254::encode("ÇİĞ SÜT"), " "},
        {"limits",
         [](PluFields&, PluExtras& x) {
             x.ustLimit = 2.5;
             x.altLimit = 1.0;
         },
         ",0,5,,,0,", ",0,5,2,5,1,0,"},
        {"POSBARKOD null", [](PluFields& f, PluExtras&) { f.POSBARKOD = QVariant(); },
         ",0000012345,", ",,"},
        {"POS code null", [](PluFields& f, PluExtras&) { f.POSCODE = QVariant(); }, ",1,8,,27,",
         ",1,0,,27,"},
    };
    for (const Case& c : cases) {
        PluFields f = plu123();
        PluExtras x;
        c.change(f, x);
        QByteArray expected = base;
        ASSERT_TRUE(expected.contains(c.from)) << c.what;
        expected.replace(expected.indexOf(c.from), c.from.size(), c.to);
        EXPECT_EQ(PluLine(f, x), expected) << c.what;
    }
}

// Font 5 keeps the first 25 of 30 characters; font 4 keeps all 30.
TEST(AcBc4000Records, PluFontFiveCutsTheNameAt25) {
    PluFields f = plu123();
    f.PLUISMI = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");  // 30 characters
    PluExtras x;
    x.pluFont = 5;
    EXPECT_TRUE(PluLine(f, x).contains("\"\\x0D\\x0DABCDEFGHIJKLMNOPQRSTUVWXY\","));
    x.pluFont = 4;
    EXPECT_TRUE(PluLine(f, x).contains("\"\\x0D\\x1BABCDEFGHIJKLMNOPQRSTUVWXYZ1234\","));
}

// 244 = 8-byte frame header + (8 + 100) + (8 + 120). The frame header carries the total F4, and
// each record header carries its own length, 64 for 100 and 78 for 120.
TEST(AcBc4000Records, TwoRecordFrameIs244Bytes) {
    const QByteArray a(100, 'a'), b(120, 'b');
    const QByteArray frame = Frame(PluType(), PluRecordFromLine(a) + PluRecordFromLine(b));
    EXPECT_EQ(frame.size(), 244);
    EXPECT_EQ(hexOf(frame.left(16)), "10 01 00 00 00 00 00 F4 10 01 00 00 00 00 00 64");
    EXPECT_EQ(frame, fromHex("10 01 00 00 00 00 00 F4 10 01 00 00 00 00 00 64") + a +
                         fromHex("10 01 00 00 00 00 00 78") + b);
}

// Delete-all is 8 + 8 + 2 bytes ("0,"), hence 12 in its headers. The message record is 25 bytes
// (19), framed to 41 (29). Each line gets the \x0D\x08 prefix and two spaces follow the text.
// MessageType(n) puts n + 2 in its second byte, so 1 gives 03 and 3 gives 05.
TEST(AcBc4000Records, DeleteAllMessageStoreAndKeys) {
    EXPECT_EQ(hexOf(Frame(DeleteAllType(), DeleteAllRecord())),
              "00 01 00 00 00 00 00 12 00 01 00 00 00 00 00 02 30 2C");
    const QByteArray msg = MessageRecord(3, 3, QStringLiteral("A\r\nB"));
    EXPECT_EQ(msg, QByteArray("3,\"\\x0D\\x08A\\x0D\\x08B  \","));
    EXPECT_EQ(Frame(MessageType(2), Record(MessageType(2), msg)),
              fromHex("10 04 00 00 00 00 00 29 10 04 00 00 00 00 00 19") + msg);
    EXPECT_EQ(hexOf(MessageType(1)), "10 03 00 00");
    EXPECT_EQ(hexOf(MessageType(3)), "10 05 00 00");
    EXPECT_EQ(
        StoreRecord(6, QStringLiteral("şirin market"), QStringLiteral("Çarşı cad. 1")),
        cp1254::encode(QStringLiteral("1,\"\\x0D\\xF0ŞİRİN MARKET\",\"\\x0D\\xF0ÇARŞı CAD. 1\",")));
    // Without a font the prefix is \x01, the 50-character name is cut to 45 and the empty address
    // stays empty.
    EXPECT_EQ(StoreRecord(QVariant(), QString(50, 'x'), QString()).size(),
              QByteArray("1,\"\\x0D\\x01").size() + 45 + QByteArray("\",\"\\x0D\\x01\",").size());

    // The codes grow past the key numbers: with true 11 stays 11 but 12 becomes 14 and 88 becomes
    // 93; with false 10 stays 10 but 11 becomes 13.
    EXPECT_EQ(KeyCode(11, true), 11);
    EXPECT_EQ(KeyCode(12, true), 14);
    EXPECT_EQ(KeyCode(22, true), 24);
    EXPECT_EQ(KeyCode(23, true), 26);
    EXPECT_EQ(KeyCode(34, true), 39);
    EXPECT_EQ(KeyCode(88, true), 93);
    EXPECT_EQ(KeyCode(10, false), 10);
    EXPECT_EQ(KeyCode(11, false), 13);
    EXPECT_EQ(KeyCode(21, false), 24);
    EXPECT_EQ(KeyCode(31, false), 36);
    EXPECT_EQ(KeyCode(80, false), 85);
    QMap<int, qint64> keys;
    keys[12] = 1234;
    keys[90] = 5;  // beyond the keys of the machine
    // Key 12 becomes code 14. "14,1,1234," is 10 bytes (0A) for true, and "14,1,1,1234," is 12
    // bytes (0C) for false. Key 90 yields no record.
    const QByteArray k0 = KeyRecords(keys, true);
    EXPECT_TRUE(k0.startsWith(fromHex("10 24 00 00 00 00 00 06") + "1,1,0,"));
    EXPECT_TRUE(k0.contains(fromHex("10 24 00 00 00 00 00 0A") + "14,1,1234,"));
    EXPECT_FALSE(k0.contains(",1,5,"));
    const QByteArray k1 = KeyRecords(keys, false);
    EXPECT_TRUE(k1.contains(fromHex("10 24 00 00 00 00 00 0C") + "14,1,1,1234,"));
}

// A reply counts only with at least 20 bytes and byte 6 set to 1. Bytes 13 and 15 give the counts
// as their hex digits, so 0x50 reads as 50 and 0x49 as 49.
TEST(AcBc4000Records, ReplyCounts) {
    QByteArray r(20, '\0');
    EXPECT_FALSE(ParseReply(r).present);
    r[6] = 1;
    r[13] = 0x50;
    r[15] = 0x49;
    const ReplyCounts c = ParseReply(r);
    EXPECT_TRUE(c.present);
    EXPECT_EQ(c.sent, 50);
    EXPECT_EQ(c.received, 49);
    EXPECT_FALSE(ParseReply(r.left(19)).present);
    EXPECT_EQ(hexOf(Be32(244)), "00 00 00 F4");
}
