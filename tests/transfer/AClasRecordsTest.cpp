/*
 * Checks the ACLAS byte encoders against golden files and literal hex. It covers the 64-byte PLU
 * record, single-field changes patched into that golden record, command headers by index, datagram
 * padding and access-code parsing. It also covers message data, key blocks and the first block
 * number of a font file. Every comparison goes through hexOf, so a failing test prints readable
 * bytes instead of raw binary.
 */
#include <gtest/gtest.h>

#include "tests/transfer/TransferTestSupport.h"
#include "transfer/AClasRecords.h"
#include "transfer/AstraXTRecords.h"

using namespace aclas;

namespace {
// The base PLU that aclas_plu_123.hex encodes; every variant case starts from it, so changing a
// field here changes every expected record.
PluFields plu123() {
    PluFields f;
    f.PLUKODU = 123;
    f.PLUISMI = QStringLiteral("çiğ süt");
    f.POSFLAG = 27;
    f.WEIGHT_MODE = 0;
    f.PRICE = 12.5;
    f.SHELF_LIFE = 10.0;
    f.SALESMES1 = 5;
    f.FIXWEIGHT = 0.5;
    f.ITEMKOD = QStringLiteral("2712345");
    return f;
}
}  // namespace

TEST(AClasRecords, PluRecordOf123) {
    const QByteArray r = PluRecord(plu123());
    EXPECT_EQ(r.size(), 64);
    EXPECT_EQ(hexOf(r), hexOf(goldenHex("aclas_plu_123.hex")));
}

// Each case changes one field and expects the golden record with only the bytes at offset replaced
// by hex. Shelf life 30 gives 1E 00 and 13 gives 0D 00 at offset 48, so the low byte comes first,
// and a null shelf life gives zeros. Price 12 and tare 1,25 show their decimal digits in the bytes
// (12 00, 01 25). A sales message of 0 and a null one both give 01.
TEST(AClasRecords, PluRecordVariants) {
    struct Case {
        const char* what;
        std::function<void(PluFields&)> change;
        int offset;
        const char* hex;
    } cases[] = {
        {"shelf life 30", [](PluFields& f) { f.SHELF_LIFE = 30.0; }, 48, "1E 00"},
        {"shelf life 13", [](PluFields& f) { f.SHELF_LIFE = 13.0; }, 48, "0D 00"},
        {"shelf life null", [](PluFields& f) { f.SHELF_LIFE = QVariant(); }, 48, "00 00"},
        {"counted, format null", [](PluFields& f) { f.WEIGHT_MODE = 1; }, 42, "09 00 00 12 50 8A"},
        {"format 3", [](PluFields& f) { f.FUTPLU_INT1 = 3; }, 42, "03"},
        {"format 0", [](PluFields& f) { f.FUTPLU_INT1 = 0; }, 42, "07"},
        {"price 12", [](PluFields& f) { f.PRICE = 12.0; }, 43, "00 00 12 00"},
        {"sales message 0", [](PluFields& f) { f.SALESMES1 = 0; }, 50, "01"},
        {"sales message null", [](PluFields& f) { f.SALESMES1 = QVariant(); }, 50, "01"},
        {"tare 1,25", [](PluFields& f) { f.TARE = 1.25; }, 57, "01 25"},
    };
    for (const Case& c : cases) {
        PluFields f = plu123();
        c.change(f);
        QByteArray expected = goldenHex("aclas_plu_123.hex");
        const QByteArray part = fromHex(c.hex);
        // Replacing the same number of bytes keeps the record at 64 bytes, so any difference
        // outside the patched range still fails.
        expected.replace(c.offset, part.size(), part);
        EXPECT_EQ(hexOf(PluRecord(f)), hexOf(expected)) << c.what;
    }
}

// Indices 0 and 13 carry the first code and 30 and 38 the second; 0 and 30 add six trailing bytes,
// and with a given time 0 puts its two-digit date and time fields there. For 35 and 37 the extra
// argument lands in the second byte. Index 14 yields nothing.
TEST(AClasRecords, CommandsAndDatagrams) {
    const QByteArray a = fromHex("01 02 03 04"), b = fromHex("A1 B2 C3 D4");
    EXPECT_EQ(hexOf(Command(0, a, b, QDateTime(QDate(2026, 12, 13), QTime(9, 5, 41)))),
              "0E 01 00 01 02 03 04 26 12 13 09 05 41");
    EXPECT_EQ(hexOf(Command(13, a, b)), "0E 02 00 01 02 03 04");
    EXPECT_EQ(hexOf(Command(30, a, b)), "0E 01 00 A1 B2 C3 D4 10 10 11 15 50 06");
    EXPECT_EQ(hexOf(Command(38, a, b)), "0E 02 00 A1 B2 C3 D4");
    EXPECT_EQ(hexOf(Command(35, a, b, QDateTime(), 0xC1)), "05 C1 03");
    EXPECT_EQ(hexOf(Command(37, a, b, QDateTime(), 3)), "95 03 00");
    EXPECT_EQ(hexOf(Command(8, a, b)), "77 03");
    EXPECT_TRUE(Command(14, a, b).isEmpty());
    const QByteArray d = Datagram(Command(15, a, b), PluRecord(plu123()));
    // 259 bytes = the 3-byte header 0B 00 00 + the 64-byte record + 192 zero bytes, filling a
    // 256-byte data area.
    EXPECT_EQ(d.size(), 259);
    EXPECT_EQ(d, fromHex("0B 00 00") + goldenHex("aclas_plu_123.hex") + QByteArray(192, '\0'));
    // Eight hex digits in either case become four bytes; text that does not parse gives four zero
    // bytes.
    EXPECT_EQ(hexOf(ParseAccessCode("1a2B3c4D")), "1A 2B 3C 4D");
    EXPECT_EQ(hexOf(ParseAccessCode("xyz")), "00 00 00 00");
}

TEST(AClasRecords, MessageKeyBlocksAndFontBlocks) {
    EXPECT_EQ(hexOf(MessageData(3, QStringLiteral("Taze ekmek 1\r\nGunluk"))),
              hexOf(goldenHex("aclas_message_3.hex")));
    // Empty text gives no data at all, and 300 characters are cut so the data is 254 bytes.
    EXPECT_TRUE(MessageData(3, QString()).isEmpty());
    EXPECT_EQ(MessageData(1, QString(300, 'x')).size(), 254);
    QMap<int, qint64> keys;
    keys[1] = 1234;
    keys[85] = 99;
    const QByteArray b1 = KeyBlock(keys, 1), b2 = KeyBlock(keys, 2);
    // A block of 252 bytes holds 84 keys of three bytes each. Key 1 opens block 1 with 00 12 34
    // for 1234, and absent key 2 leaves zeros. Key 85 is the first key of block 2, giving 00 00
    // 99.
    EXPECT_EQ(b1.size(), 252);
    EXPECT_EQ(hexOf(b1.left(6)), "00 12 34 00 00 00");
    EXPECT_EQ(hexOf(b2.left(3)), "00 00 99");
    // 8x24.fnt starts at block 16 and 16x32.fnt at 192; a name the function does not know, such as
    // 8h16.fnt, gives 0.
    EXPECT_EQ(FirstFontBlock("8x24.fnt"), 16);
    EXPECT_EQ(FirstFontBlock("16x32.fnt"), 192);
    EXPECT_EQ(FirstFontBlock("8h16.fnt"), 0);
}
