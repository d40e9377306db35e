/*
 * Checks the astraxt byte builders for PLU records and scale frames against golden hex files. Two
 * fixed PLU rows, recordA and recordB, give whole records. The table tests change one column of
 * recordA and patch the golden bytes at one offset, so each case proves one field's encoding while
 * the rest of the record stays unchanged. ToWire is checked on staged records: a '@' at offsets 93
 * and 94 becomes a carriage return, and any other byte there is left as it is.
 */
#include <gtest/gtest.h>

#include "tests/transfer/TransferTestSupport.h"
#include "transfer/AstraXTRecords.h"

using namespace astraxt;

namespace {

// recordA fills most columns, including a Turkish name, a POS barcode and font 3. Its golden
// record is the base that every offset case patches.
PluFields recordA() {
    PluFields f;
    f.PLUKODU = 123;
    f.WEIGHT_MODE = 0;
    f.PRICE = 12.5;
    f.FIXWEIGHT = 0.5;
    f.TARIHTIPI = 2;
    f.SHELF_LIFE = 7.0;
    f.ITEMKOD = QStringLiteral("2712345");
    f.BARTYPE = 1;
    f.POSBARKOD = qint64(12345);
    f.POSFLAG = 27;
    f.POSCODE = 7;
    f.SALESMES1 = 5;
    f.ARTICLEFNT1 = 3;
    f.PLUISMI = QStringLiteral("çiğ süt");
    return f;
}

// recordB uses weight mode 1 with a tare and name font 4, and the tests build it with FIATCHANGE
// 1.
PluFields recordB() {
    PluFields f;
    f.PLUKODU = 4567;
    f.WEIGHT_MODE = 1;
    f.PRICE = 12.0;
    f.FIXWEIGHT = 500.0;
    f.TARE = 0.25;
    f.ITEMKOD = QStringLiteral("1234");
    f.POSBARKOD = qint64(0);
    f.SALESMES2 = 12;
    f.ARTICLEFNT1 = 4;
    f.PLUISMI = QStringLiteral("Elma");
    return f;
}

}  // namespace

TEST(AstraXTPluRecord, WorkedRecordsMatchTheGoldenBytes) {
    const QByteArray a = PluRecord(recordA(), QVariant());
    EXPECT_EQ(hexOf(a), hexOf(goldenHex("plu_record_a.hex")));
    // 117 bytes per staged record; batch header lengths are multiples of this.
    EXPECT_EQ(a.size(), 117);
    const QByteArray b = PluRecord(recordB(), QVariant(1));
    EXPECT_EQ(hexOf(b), hexOf(goldenHex("plu_record_b.hex")));
}

TEST(AstraXTPluRecord, OnTheWireTheAtSignsBecomeCarriageReturns) {
    QByteArray wire = goldenHex("plu_record_a.hex");
    // recordA's staged and wire forms differ only at offsets 93 and 94.
    wire[93] = 0x0D;
    wire[94] = 0x0D;
    EXPECT_EQ(hexOf(ToWire(PluRecord(recordA(), QVariant()))), hexOf(wire));
    QByteArray wireB = goldenHex("plu_record_b.hex");
    wireB[93] = 0x0D;  // F0 at 94 stays
    EXPECT_EQ(hexOf(ToWire(PluRecord(recordB(), QVariant(1)))), hexOf(wireB));
}

TEST(AstraXTPluRecord, NameFontCodes) {
    struct Case {
        QVariant font;
        char staged, wire;
    } cases[] = {{3, '@', 0x0D},
                 {QVariant(), '@', 0x0D},
                 {99, '@', 0x0D},
                 {4, char(0xF0), char(0xF0)},
                 {1, 0x03, 0x03},
                 {10, 0x13, 0x13},
                 {14, char(0xF7), char(0xF7)}};
    // Fonts 3, null and 99 all stage '@', so only these become 0x0D on the wire. Fonts 4, 1, 10
    // and 14 stage another byte, and ToWire keeps it.
    for (const Case& c : cases) {
        PluFields f = recordA();
        f.ARTICLEFNT1 = c.font;
        QByteArray expected = goldenHex("plu_record_a.hex");
        expected[94] = c.staged;
        const QByteArray staged = PluRecord(f, QVariant());
        EXPECT_EQ(hexOf(staged), hexOf(expected)) << c.font.toString().toStdString();
        expected[93] = 0x0D;
        expected[94] = c.wire;
        EXPECT_EQ(hexOf(ToWire(staged)), hexOf(expected));
    }
}

TEST(AstraXTPluRecord, FieldValuesAtTheirOffsets) {
    // Each case changes one column of record A and the bytes at one place of the golden record.
    struct Case {
        const char* what;
        std::function<void(PluFields&, QVariant&)> change;
        int offset;
        const char* hex;
    } cases[] = {
        {"price 12", [](PluFields& f, QVariant&) { f.PRICE = 12.0; }, 13, "00 00 00 12 00"},
        {"price as text 12.5000",
         [](PluFields& f, QVariant&) { f.PRICE = QStringLiteral("12.5000"); }, 13,
         "00 00 00 12 50"},
        {"fixed weight 500", [](PluFields& f, QVariant&) { f.FIXWEIGHT = 500.0; }, 24, "00 05 00"},
        {"fixed weight null", [](PluFields& f, QVariant&) { f.FIXWEIGHT = QVariant(); }, 24,
         "00 00 00"},
        {"POSBARKOD 0", [](PluFields& f, QVariant&) { f.POSBARKOD = qint64(0); }, 47,
         "00 00 00 00 00"},
        {"POSBARKOD null", [](PluFields& f, QVariant&) { f.POSBARKOD = QVariant(); }, 47,
         "00 00 00 00 00"},
        {"shelf life null", [](PluFields& f, QVariant&) { f.SHELF_LIFE = QVariant(); }, 31,
         "00 01"},
        {"bar type null", [](PluFields& f, QVariant&) { f.BARTYPE = QVariant(); }, 46, "01"},
        {"bar type 12", [](PluFields& f, QVariant&) { f.BARTYPE = 12; }, 46, "12"},
        {"POS code null", [](PluFields& f, QVariant&) { f.POSCODE = QVariant(); }, 53, "08"},
        {"POS code 15", [](PluFields& f, QVariant&) { f.POSCODE = 15; }, 53, "16"},
        {"FIATCHANGE 0", [](PluFields&, QVariant& fc) { fc = 0; }, 54, "01"},
        {"FIATCHANGE 1", [](PluFields&, QVariant& fc) { fc = 1; }, 54, "00"},
        {"long name cut",
         [](PluFields& f, QVariant&) { f.PLUISMI = QStringLiteral("abcdefghijklmnopqrstuvwxyz"); },
         96, "41 42 43 44 45 46 47 48 DD 4A 4B 4C 4D 4E 4F 50 51 52 53 54"},
        {"name null", [](PluFields& f, QVariant&) { f.PLUISMI = QVariant(); }, 96,
         "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
    };
    // Each case starts from recordA and an empty FIATCHANGE. Any byte that changes outside the
    // patched span therefore shows as a mismatch. Traced: price text "12.5000" gives the same
    // bytes as recordA's 12.5, POSBARKOD 0 and null both give zeros, and FIATCHANGE 0 and 1 give
    // 01 and 00.
    for (const Case& c : cases) {
        PluFields f = recordA();
        QVariant fiat;
        c.change(f, fiat);
        QByteArray expected = goldenHex("plu_record_a.hex");
        const QByteArray part = fromHex(c.hex);
        // Replacing with a part of the same length keeps the expected record at 117 bytes.
        expected.replace(c.offset, part.size(), part);
        EXPECT_EQ(hexOf(PluRecord(f, fiat)), hexOf(expected)) << c.what;
    }
}

TEST(AstraXTFrames, DeletionMessageKeyAndDate) {
    EXPECT_EQ(hexOf(DeleteFrame(QStringLiteral("1234"))),
              hexOf(goldenHex("delete_frame_1234.hex")));
    EXPECT_EQ(hexOf(MessageFrame(2, 5, 2, QStringLiteral("İyi günler"))),
              hexOf(goldenHex("message_iyi_gunler.hex")));
    QByteArray type3 = goldenHex("message_iyi_gunler.hex");
    // A type 3 message differs from type 2 at bytes 0 and 8, and a null font gives 0x03 at byte
    // 23. Type 1 builds no frame at all.
    type3[0] = '4';
    type3[8] = '4';
    type3[23] = 0x03;  // null font
    EXPECT_EQ(hexOf(MessageFrame(3, 5, QVariant(), QStringLiteral("İyi günler"))), hexOf(type3));
    EXPECT_TRUE(MessageFrame(1, 5, 2, QStringLiteral("x")).isEmpty());

    QMap<int, qint64> keys;
    keys[14] = 1234;
    const QByteArray layout = KeyLayoutFrame(keys);
    EXPECT_EQ(hexOf(layout), hexOf(goldenHex("key_layout_14_1234.hex")));
    // Key 9 and key 53 (records 17 and 18) carry PLU 1234.
    EXPECT_EQ(hexOf(layout.mid(8 + 16 * 14 + 8, 6)), "09 01 00 00 12 34");
    EXPECT_EQ(hexOf(layout.mid(8 + 17 * 14 + 8, 6)), "35 01 00 00 12 34");
    // Three BCD bytes hold six digits, so 1234567 keeps only 234567.
    EXPECT_EQ(hexOf(KeyPluBcd(1234567)), "23 45 67");

    EXPECT_EQ(hexOf(DateFrame(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 41)))),
              hexOf(goldenHex("date_frame.hex")));
}

TEST(AstraXTFrames, OpenCloseAndBatchHeaders) {
    EXPECT_EQ(hexOf(OpenFrame()), "80 00 00 00 00 00 00 00");
    EXPECT_EQ(hexOf(CloseFrame()), "81 00 00 00 00 00 00 00");
    // The length field is the record count times 117, little-endian: 50 × 117 = 5850 = 0x16DA, 20
    // × 117 = 2340, 40 × 117 = 4680.
    EXPECT_EQ(hexOf(BatchHeader(50)), "30 00 00 00 DA 16 00 00");  // 5850
    EXPECT_EQ(hexOf(BatchHeader(20)), "30 00 00 00 24 09 00 00");  // 2340
    EXPECT_EQ(hexOf(BatchHeader(40)), "30 00 00 00 48 12 00 00");  // 4680
}
