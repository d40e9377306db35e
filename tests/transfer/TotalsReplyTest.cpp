/*
 * Tests the totals-reply readers for AstraXT and AC-BC4000 scales. Each reader takes a
 * BufferReader over the reply, hands every decoded TotalsRecord to a callback, and returns false
 * when the reply carries no records. It throws TransferError on a short body or malformed numbers.
 * TotalsLine prints a record as four right-aligned columns eight characters wide.
 */
#include <gtest/gtest.h>

#include "tests/transfer/TransferTestSupport.h"
#include "transfer/TotalsReply.h"
#include "transfer/TransferError.h"

using namespace totals;

TEST(AstraXTTotals, RecordOfPlu123) {
    QList<TotalsRecord> got;
    EXPECT_TRUE(ReadAstraXTTotals(BufferReader(goldenHex("totals_xt_plu123.hex")),
                                  [&](const TotalsRecord& r) { got << r; }));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].plu, 123);
    EXPECT_EQ(got[0].quantity, 5);
    EXPECT_EQ(got[0].weight, 1250);
    EXPECT_EQ(got[0].amount, 4500);
    EXPECT_EQ(TotalsLine(got[0]), QStringLiteral("     123       5    1250    4500"));
}

TEST(AstraXTTotals, EmptyShortAndLeftoverReplies) {
    int n = 0;
    auto count = [&](const TotalsRecord&) { ++n; };
    // The header is 61 and three zero bytes, then a four-byte little-endian length; a length of 0
    // means no records.
    EXPECT_FALSE(ReadAstraXTTotals(BufferReader(fromHex("61 00 00 00 00 00 00 00")), count));
    EXPECT_FALSE(ReadAstraXTTotals(BufferReader(fromHex("61 00 00 00 FF FF FF FF")), count));
    // The length 0x18 promises one 24-byte record, but only one byte follows, so the short read
    // throws.
    EXPECT_THROW(ReadAstraXTTotals(BufferReader(fromHex("61 00 00 00 18 00 00 00 00")), count),
                 TransferError);
    // A length that is no multiple of 24 reads the whole records only.
    QByteArray r = goldenHex("totals_xt_plu123.hex");
    // Byte 4 is the low byte of the length: 30 = 24 + 6, so one record is read, the 6 extra bytes
    // are dropped, and n ends at 1.
    r[4] = 30;
    EXPECT_TRUE(ReadAstraXTTotals(BufferReader(r), count));
    EXPECT_EQ(n, 1);
}

TEST(AcBc4000Totals, BlocksOfCommaTerminatedNumbers) {
    const QByteArray text1 = " 123, 5 ,1250,4500,0,1,2,3,";
    const QByteArray text2 = "77,2,0,990,";
    auto block = [](const QByteArray& t) {
        QByteArray b = fromHex("20 31 00 00 00 00");
        b += char(t.size() >> 8);
        b += char(t.size() & 0xFF);
        return b + t;
    };
    // The outer length counts its own 8-byte header plus, for each block, that block's 8-byte
    // header and its text.
    const int total = 8 + 8 + text1.size() + 8 + text2.size();
    QByteArray reply = fromHex("20 31 00 00 00 00");
    reply += char(total >> 8);
    reply += char(total & 0xFF);
    reply += block(text1) + block(text2);
    QList<TotalsRecord> got;
    EXPECT_TRUE(ReadAcBc4000Totals(BufferReader(reply), [&](const TotalsRecord& r) { got << r; }));
    // Numbers group four to a record: text1's eight give 123,5,1250,4500 and 0,1,2,3 (hence plu
    // 0), and text2's four give 77,2,0,990.
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].plu, 123);
    EXPECT_EQ(got[0].quantity, 5);
    EXPECT_EQ(got[0].weight, 1250);
    EXPECT_EQ(got[0].amount, 4500);
    EXPECT_EQ(got[1].plu, 0);
    EXPECT_EQ(got[2].plu, 77);
    EXPECT_EQ(got[2].amount, 990);

    // A length of 8 covers only the header itself, so no block follows.
    EXPECT_FALSE(ReadAcBc4000Totals(BufferReader(fromHex("20 31 00 00 00 00 00 08")),
                                    [](const TotalsRecord&) {}));
}

TEST(AcBc4000Totals, MalformedNumbersAreErrors) {
    // A non-digit and a last number with no closing comma are both errors, while spaces around
    // numbers and after the last comma are skipped.
    EXPECT_THROW(ParseNumbers("12,x3,"), TransferError);
    EXPECT_THROW(ParseNumbers("12,13"), TransferError);
    EXPECT_EQ(ParseNumbers(" 1 , 2,  "), (QList<qint64>{1, 2}));
}
