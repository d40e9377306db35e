// Readable lines of what the simulated scales receive (for the tarvik-scalesim tool).
#include <gtest/gtest.h>

#include "tests/transfer/TransferTestSupport.h"
#include "tools/scalesim/SimDescribe.h"
#include "transfer/AClasRecords.h"
#include "transfer/AcBc4000Records.h"
#include "transfer/AstraXTRecords.h"

using namespace scalesim;

TEST(SimDescribe, ReadableLines) {
    // Each expectation pairs bytes built for one scale protocol with the single line the
    // simulator's describer prints for them, and golden files come from goldenHex.
    EXPECT_EQ(DescribeAstraXT(goldenHex("date_frame.hex")), "date 2026-12-13 09:05");
    EXPECT_EQ(DescribeAstraXT(goldenHex("delete_frame_1234.hex")), "delete PLU 1234");
    EXPECT_EQ(DescribeAstraXT(goldenHex("message_iyi_gunler.hex")),
              QString::fromUtf8("message type 2 number 5: İYİ GÜNLER"));
    EXPECT_EQ(DescribeAstraXT(goldenHex("key_layout_14_1234.hex")),
              "key layout, key 9: PLU 1234, key 53: PLU 1234");
    // The staged record is put through ToWire and given a BatchHeader of 1 before describing, so
    // the describer sees the batch as it goes over the wire and reports "PLU batch of 1".
    QByteArray staged = goldenHex("plu_record_a.hex");
    EXPECT_EQ(DescribeAstraXT(astraxt::BatchHeader(1) + astraxt::ToWire(staged)),
              QString::fromUtf8("PLU batch of 1: 123 ÇİĞ SÜT"));
    EXPECT_EQ(DescribeAcBc4000(acbc::Frame(acbc::DeleteAllType(), acbc::DeleteAllRecord())),
              "delete all PLUs");
    // Two records joined into one PLU frame give a count of 2, and their PLU numbers are listed in
    // frame order.
    EXPECT_EQ(DescribeAcBc4000(acbc::Frame(acbc::PluType(), acbc::PluRecordFromLine("123,27,") +
                                                                acbc::PluRecordFromLine("7,1,"))),
              "PLU frame of 2: PLU 123, 7");
    EXPECT_EQ(DescribeAClas(aclas::Datagram(fromHex("0B 00 00"), goldenHex("aclas_plu_123.hex"))),
              QString::fromUtf8("PLU datagram of 1: 123 ÇİĞ SÜT"));
    // The describer prints the Command's 0xC2 argument in lower-case hex, as "c2".
    EXPECT_EQ(DescribeAClas(aclas::Datagram(aclas::Command(35, {}, {}, {}, 0xC2), "x")),
              "font block c2");
    // An empty command part still gives a description, taken from the golden message payload.
    EXPECT_EQ(DescribeAClas(aclas::Datagram(QByteArray(), goldenHex("aclas_message_3.hex"))),
              "message number 3");
}
