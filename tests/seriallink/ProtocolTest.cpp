/*
 * Checks the byte-level encoders and parsers of the two scale protocols directly, with no process
 * or serial line. Frames that AcBcProtocol and AstraProtocol build from command-table rows are
 * compared in hex with golden fixture frames. Field rules are checked against literal
 * expectations: PLU width, price divisor, name codes, preset bodies, packed BCD, report splitting
 * and reply parsing. Rows come from Apl test values via row(), or from CommandTable::splitLine on
 * pdu lines built by the shared test utilities.
 */
#include <gtest/gtest.h>

#include "seriallink/AcBcProtocol.h"
#include "seriallink/AstraProtocol.h"
#include "tests/seriallink/SerialTestUtil.h"

using namespace serialtest;

namespace {

// The static loads the fixtures once per process. A missing name fails the caller through EXPECT
// and returns an empty array, so the comparison fails as well.
QByteArray golden(const char* name) {
    static const QMap<QString, QByteArray> frames = goldenFrames();
    EXPECT_TRUE(frames.contains(name)) << name;
    return frames.value(name);
}

// A whole AC/BC frame around the PLU body; divisor 1 keeps the row's price unchanged.
QByteArray acbcPlu(const Apl& a, bool urtc = false, int divisor = 1) {
    return AcBcProtocol::frame(AcBcProtocol::pluBody(a.row(), urtc, divisor));
}

// The PLU data is wrapped as a data record and then framed, the shape of the astra_ golden frames.
QByteArray astraPlu(const Apl& a, int divisor = 1) {
    return AstraProtocol::frame(
        AstraProtocol::dataRecord(AstraProtocol::pluData(a.row(), divisor)));
}

}  // namespace

TEST(AcBcProtocol, BccOfElevenRequest) {
    // The check byte is taken over the body together with the 0x03 after it. frame("11") must then
    // match the golden request byte for byte.
    EXPECT_EQ(AcBcProtocol::AcBcBcc(QByteArray("11\x03")), '\x7C');
    EXPECT_EQ(hex(AcBcProtocol::frame("11")), hex(golden("acbc_11")));
}

struct AcBcCase {
    const char* golden;
    Apl apl;
    bool urtc;
};

// Each Apl keeps the defaults except one field. The name of `dropped` has only characters that
// AcBcNameCodes maps to nothing, as NameCodeTable shows.
TEST(AcBcProtocol, PluFramesMatchGolden) {
    Apl weighed;
    Apl counted;
    counted.mode = "A";
    Apl shelf200;
    shelf200.shelf = "200";
    Apl dropped;
    dropped.name = "ELMAq QW.x";
    const AcBcCase cases[] = {
        {"acbc_plu42_weighed", weighed, false}, {"acbc_plu42_counted", counted, false},
        {"acbc_plu42_urtc", weighed, true},     {"acbc_plu42_shelf200", shelf200, false},
        {"acbc_plu42_dropped", dropped, false},
    };
    for (const AcBcCase& c : cases)
        EXPECT_EQ(hex(acbcPlu(c.apl, c.urtc)), hex(golden(c.golden))) << c.golden;
}

TEST(AcBcProtocol, PluNumberItemCodeAndPriceRules) {
    Apl a;
    a.plu = "012345";  // four digits kept: 1234
    a.item = "123";    // padded with zeros: 123000
    a.price = "001250";
    a.tare = "1234";  // first two characters: 12
    a.name = "";
    // Worked at divisor 3: "012345" keeps 1234, item "123" becomes 123000, the price 1250 becomes
    // 00416 and tare "1234" keeps 12.
    const QByteArray body = AcBcProtocol::pluBody(a.row(), false, 3);
    // 1250 / 3 rounded down is 416
    EXPECT_EQ(body.left(39), QByteArray("3700"
                                        "1234"
                                        "00"
                                        "123000"
                                        "0"
                                        "00416"
                                        "00000"
                                        "00000"
                                        "12"
                                        "07"
                                        "01"
                                        "0"));
    a.price = "12345600";  // a price of more digits widens the field
    // mid(16, 9) spans the one-character field before the price and a price now eight digits wide,
    // so later fields shift right.
    EXPECT_EQ(AcBcProtocol::pluBody(a.row(), false, 1).mid(16, 9), QByteArray("012345600"));
}

TEST(AcBcProtocol, NameCodeTable) {
    // Each accepted character becomes two code characters: these 21 characters give 42. A string
    // made only of unmapped characters gives an empty result.
    EXPECT_EQ(AcBcProtocol::AcBcNameCodes(QString::fromUtf8("AZ,-()!%+&/$ 09ÇĞİÖŞÜ")),
              QByteArray("011A1B1D1E1F2223242526272829321117183435"
                         "36"));
    EXPECT_EQ(AcBcProtocol::AcBcNameCodes(QString::fromUtf8("QWXqaçı.*")), QByteArray());
}

TEST(AcBcProtocol, PresetKeyBodies) {
    struct Case {
        int sheet, key, function, content;
        const char* body;
    } cases[] = {
        {3, 100, 300, 17, "3902031121000017"}, {0, 88, 0, 0, "3902000881000000"},
        {14, 89, 301, 5, "3902141016000005"},  {1, 1, 302, 2, "3902010018000002"},
        {1, 2, 7, 9, "390201002000009"},  // unknown function: the field is absent
    };
    for (const Case& c : cases) {
        const QStringList row =
            CommandTable::splitLine(pduAcBc(1, c.sheet, c.key, c.function, c.content));
        EXPECT_EQ(AcBcProtocol::presetBody(row), QByteArray(c.body)) << c.body;
    }
    const QStringList row = CommandTable::splitLine(pduAcBc(1, 3, 100, 300, 17));
    EXPECT_EQ(hex(AcBcProtocol::frame(AcBcProtocol::presetBody(row))),
              hex(golden("acbc_key100_sheet3")));
}

TEST(AcBcProtocol, ReportFileLines) {
    const QByteArray data = QByteArray(
        "\x02"
        "0012"
        "\x02"
        "0345"
        "\x04");
    // Splitting at STX: the leading STX yields the empty first line, and the trailing 0x04 adds
    // nothing.
    EXPECT_EQ(AcBcProtocol::reportLines(data), QStringList({"", "0012", "0345"}));
    EXPECT_EQ(AcBcProtocol::reportFile(data), QByteArray("\r\n0012\r\n0345\r\n"));
    // Letters, separators and control bytes other than STX are dropped.
    EXPECT_EQ(AcBcProtocol::reportFile(QByteArray("9\x02"
                                                  "12A,3\x03"
                                                  "\x02")),
              QByteArray("9\r\n123\r\n\r\n"));
}

TEST(AstraProtocol, PluRecordsMatchGolden) {
    Apl plu42;
    plu42.item = "0";
    Apl shelf;
    shelf.item = "0";
    shelf.shelf = "1500";
    EXPECT_EQ(hex(astraPlu(plu42)), hex(golden("astra_plu42")));
    // 0x37 is 55, the data size CountedPluAndFields checks.
    EXPECT_EQ(astraPlu(plu42).at(3), '\x37');  // record length
    EXPECT_EQ(hex(astraPlu(plu42, 3)), hex(golden("astra_plu42_div3")));
    EXPECT_EQ(hex(astraPlu(shelf)), hex(golden("astra_plu42_shelf1500")));
}

TEST(AstraProtocol, CountedPluAndFields) {
    Apl a;
    a.mode = "A";
    a.plu = "123456";
    a.fixedWeight = "250";
    a.tare = "15";
    a.item = "87654321";
    a.sales = "7";
    a.name = QString::fromUtf8("çay şeker");
    // Worked: PLU 123456 packs into three bytes, the default price gives 00001250, item 87654321
    // is packed, and the name follows at offset 32.
    const QByteArray d = AstraProtocol::pluData(a.row(), 1);
    ASSERT_EQ(d.size(), 55);
    EXPECT_EQ(hex(d.left(32)), hex(QByteArray::fromHex("123456"
                                                       "01"
                                                       "00"
                                                       "00001250"
                                                       "000250"
                                                       "01"
                                                       "0015"
                                                       "00"
                                                       "0007"
                                                       "87654321"
                                                       "07"
                                                       "000000000000"
                                                       "190D0D")));
    // Letters a to z raised, Turkish letters kept as they are.
    QByteArray name(
        " \xE7"
        "AY \xFE"
        "EKER");
    EXPECT_EQ(hex(d.mid(32)), hex(name.leftJustified(23, ' ')));
}

TEST(AstraProtocol, PresetAndCommands) {
    const QStringList row = CommandTable::splitLine(pduAstra(3, 9, 17));
    // hex() prints bytes separated by spaces.
    EXPECT_EQ(hex(AstraProtocol::presetData(row)), "09 01 00 00 17");
    EXPECT_EQ(hex(AstraProtocol::frame(AstraProtocol::dataRecord(AstraProtocol::presetData(row)))),
              hex(golden("astra_preset9_plu17")));
    EXPECT_EQ(hex(AstraProtocol::frame(AstraProtocol::query('I'))), hex(golden("astra_query_plu")));
    EXPECT_EQ(hex(AstraProtocol::frame(AstraProtocol::query('P'))),
              hex(golden("astra_query_preset")));
    EXPECT_EQ(hex(AstraProtocol::frame(AstraProtocol::endOfTransmission())),
              hex(golden("astra_end")));
}

TEST(AstraProtocol, PackedBcd) {
    QByteArray out;
    // Two digits go into each byte, and all calls append to `out`. An odd count is padded with a
    // leading 0 ("123" gives 01 23), and the non-digit in "9x" becomes 0 (90).
    AstraProtocol::AstraPackBcd("0125", out);
    AstraProtocol::AstraPackBcd("123", out);
    AstraProtocol::AstraPackBcd("9x", out);
    EXPECT_EQ(hex(out), "01 25 01 23 90");
}

TEST(AstraProtocol, Replies) {
    // The length 6 is given explicitly so that the trailing zero byte stays in the array. "10"
    // with reason '3' is a refusal and "11" is an acceptance.
    const AstraProtocol::Reply refused =
        AstraProtocol::parseReply(QByteArray("\x02"
                                             "10"
                                             "3\x03"
                                             "\x00",
                                             6));
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.reason, "3");
    EXPECT_TRUE(AstraProtocol::parseReply(QByteArray("\x02"
                                                     "11"
                                                     "0\x03"
                                                     "\x00",
                                                     6))
                    .accepted);
}
