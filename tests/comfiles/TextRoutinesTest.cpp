/*
 * Pins the text helpers for the comms files: how MaskNum fills a number into a mask, which four
 * characters CleanText removes, and UpperAZ raising only the ASCII letters.
 */
#include <gtest/gtest.h>

#include "comfiles/TextRoutines.h"

namespace {

// real selects the double overload of MaskNum instead of the int one.
struct MaskCase {
    const char* mask;
    double value;
    bool real;
    const char* expected;
};

// The minimum width runs from the first '0' in the mask to its end, not counting the point:
// "####0000.00" leaves six places, so 12.5 gives 001250. '#' before that adds nothing, the sign is
// dropped, and a wider value keeps all its digits.
TEST(MaskNum, FormatsAgainstTheMask) {
    const MaskCase cases[] = {
        {"00000#", 42, false, "000042"},
        {"##0", 5, false, "5"},
        {"###00", 7, false, "07"},
        {"####0000.00", 12.5, true, "001250"},
        {"####0000.00", 0.01, true, "000001"},
        {"####0000.00", 123456.78, true, "12345678"},
        {"####0000.00", 1234567890.5, true, "123456789050"},  // wider than the mask
        {"#0", -123, false, "123"},
        {"00000#", 0, false, "000000"},
        {"##0", 0, false, "0"},
        {"#0", 11, false, "11"},
        {"#", 0, false, "0"},
        {"#", 12, false, "12"},
        {"0#", 3, false, "03"},
        {"000", 7, false, "007"},
        {"000", 1234, false, "1234"},
        {"00000#", 1234567, false, "1234567"},
        // the sign is lost: the minus sign stands where the mask has '0' or '#'
        {"00000#", -42, false, "000042"},
        {"##0", -5, false, "5"},
        {"000", -3, false, "003"},
        {"####0000.00", -12.5, true, "001250"},
        {"#######0", -7, false, "7"},
        // a real value through an integer mask is rounded
        {"#####0", 2.5, true, "3"},
        {"#######0", 1499.49, true, "1499"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + std::to_string(c.value));
        const QString got = c.real
                                ? MaskNum(QString::fromLatin1(c.mask), c.value)
                                : MaskNum(QString::fromLatin1(c.mask), static_cast<int>(c.value));
        EXPECT_EQ(got.toStdString(), c.expected);
    }
    // The qint64 overload keeps every digit of a value beyond the int range.
    EXPECT_EQ(MaskNum(QStringLiteral("00000#"), qint64(9876543210LL)).toStdString(), "9876543210");
}

// Only , * ; and ! are removed; other punctuation and non-ASCII letters are kept.
TEST(CleanText, RemovesOnlyCommaAsteriskSemicolonAndExclamation) {
    EXPECT_EQ(CleanText(QStringLiteral("a,b*c;d!e.f-g'h\"i")), QStringLiteral("abcde.f-g'h\"i"));
    EXPECT_EQ(CleanText(QStringLiteral(",*;!")), QString());
    EXPECT_EQ(CleanText(QStringLiteral("Şekerli, süt!")), QStringLiteral("Şekerli süt"));
}

// Only a to z are raised; Turkish letters such as ş, ı and ğ stay as they are.
TEST(UpperAZ, RaisesOnlyAsciiLetters) {
    EXPECT_EQ(UpperAZ(QStringLiteral("elma şeker ığdır 1a")),
              QStringLiteral("ELMA şEKER ığDıR 1A"));
}

}  // namespace
