/*
 * Checks the byte encodings the scale records are built from. ToBcd and FromBcd pack and read
 * decimal digits two to a byte. PadLeft and PadRight fill or shorten a field to a fixed width.
 * ToScaleText upper-cases Windows-1254 bytes. DecimalText and FieldText turn stored values into
 * field text.
 */
#include <gtest/gtest.h>

#include "data/Cp1254.h"
#include "tests/transfer/TransferTestSupport.h"
#include "transfer/ScaleEncoding.h"

using namespace enc;

struct BcdCase {
    const char* text;
    const char* hex;
};

// The table expects a fraction shorter than two digits to be filled to two ("12,5" gives 12 50), a
// longer one kept whole, an odd digit count led by a zero nibble ("150" gives 01 50), and a sign
// or letter skipped ("-5" gives 05).
TEST(ToBcd, PacksDecimalTexts) {
    const BcdCase cases[] = {
        {"1234", "12 34"},  {"12,5", "12 50"},
        {"7", "07"},        {"150", "01 50"},
        {"", ""},           {"12.5", "12 50"},
        {"12,50", "12 50"}, {"12,345", "01 23 45"},
        {"-5", "05"},       {"0,5", "00 50"},
        {"12.00", "12 00"}, {"1,2.3", "12 03"},
        {"A9", "09"},       {"0000012345", "00 00 01 23 45"},
    };
    // The streamed text names the failing input, because one test walks every row.
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(ToBcd(QByteArray(c.text))), hexOf(fromHex(c.hex))) << c.text;
}

// A source longer than the width keeps its first bytes, from either side. An empty source becomes
// all fill.
TEST(PadLeftRight, FillOrKeepTheFirstBytes) {
    EXPECT_EQ(PadLeft(fromHex("12 34"), 0, 4), fromHex("00 00 12 34"));
    EXPECT_EQ(PadLeft(fromHex("01 02 03 04 05"), 0, 3), fromHex("01 02 03"));
    EXPECT_EQ(PadRight(QByteArray("AB"), ' ', 4), QByteArray("AB  "));
    EXPECT_EQ(PadRight(QByteArray("ABCDEF"), ' ', 4), QByteArray("ABCD"));
    EXPECT_EQ(PadLeft(QByteArray(), 0, 2), fromHex("00 00"));
}

TEST(ToScaleText, TurkishUpperCaseOnWindows1254Bytes) {
    EXPECT_EQ(hexOf(ToScaleText(cp1254::encode(QStringLiteral("çiğ süt")))),
              hexOf(fromHex("C7 DD D0 20 53 DC 54")));
    // ö and ş, dotless ı stays, digits and upper case stay.
    EXPECT_EQ(hexOf(ToScaleText(fromHex("F6 FE FD 49 31 DD 7A"))),
              hexOf(fromHex("D6 DE FD 49 31 DD 5A")));
}

// DecimalText writes a comma separator without trailing zeros, and a null value gives an empty
// text. FieldText leaves a string exactly as stored.
TEST(FieldText, NumbersInTheProgramsFormat) {
    EXPECT_EQ(DecimalText(QVariant(12.5)), "12,5");
    EXPECT_EQ(DecimalText(QVariant(12.0)), "12");
    EXPECT_EQ(DecimalText(QVariant(0.5)), "0,5");
    EXPECT_EQ(DecimalText(QVariant(QStringLiteral("12.5000"))), "12,5");
    EXPECT_EQ(DecimalText(QVariant(QStringLiteral("500.0000"))), "500");
    EXPECT_EQ(DecimalText(QVariant()), "");
    EXPECT_EQ(FieldText(QVariant(qint64(12345))), "12345");
    EXPECT_EQ(FieldText(QVariant(QStringLiteral("12.50"))), "12.50");  // a text stays a text
}

// Digits read most significant first: 00 00 12 50 gives 1250, and no bytes gives 0.
TEST(FromBcd, ReadsPackedNumbers) {
    EXPECT_EQ(FromBcd(fromHex("00 00 01 23")), 123);
    EXPECT_EQ(FromBcd(fromHex("00 00 12 50")), 1250);
    EXPECT_EQ(FromBcd(fromHex("99 99 99 99")), 99999999);
    EXPECT_EQ(FromBcd(QByteArray()), 0);
}
