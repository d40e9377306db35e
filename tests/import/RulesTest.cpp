/*
 * Table-driven checks of the import rules. They cover whole-number and price parsing, the new-lira
 * conversion, the twelve-byte code-page change, field cutting, line splitting by HostLineReader,
 * and the wording of error messages. The small helpers turn each result into text, with "error"
 * standing for a rejected field, so that each case is one row of input and expected text. The line
 * helper feeds bytes through a QBuffer, the same way the engine reads a file.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "import/HostLineReader.h"
#include "import/ImportError.h"
#include "import/ImportLine.h"
#include "import/ImportRules.h"

using namespace importrules;

namespace {

QString whole(const QString& f) {
    qint32 v = 0;
    return wholeNumber(f, &v) ? QString::number(v) : QStringLiteral("error");
}

QString priceText(const QString& f, int div100, QChar point = QLatin1Char('.')) {
    qint64 v = 0;
    return price(f, div100, &v, point) ? decimalText(v) : QStringLiteral("error");
}

QList<QByteArray> lines(const QByteArray& bytes) {
    // QBuffer needs a non-const array, so the input is copied.
    QByteArray copy = bytes;
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    HostLineReader r(b);
    QList<QByteArray> out;
    QByteArray l;
    while (r.next(&l)) out << l;
    return out;
}

}  // namespace

TEST(ImportRules, NumberRule) {
    const struct {
        const char* field;
        const char* expected;
    } cases[] = {
        {"", "0"},
        {"0", "0"},
        {"1.234", "1234"},
        {"1.234.567", "error"},
        {"12,5", "125"},
        {"1.2,3", "123"},
        {"1,2,3", "error"},
        {"-17", "-17"},
        {"+17", "17"},
        {"-", "error"},
        {"12a", "error"},
        {"1 2", "error"},
        {".", "error"},
        {"2147483647", "2147483647"},
        {"2147483648", "error"},
        {"-2147483648", "-2147483648"},
        {"١٢", "error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whole(QString::fromUtf8(c.field)), QString::fromLatin1(c.expected)) << c.field;
}

TEST(ImportRules, PriceRuleByDiv100) {
    const struct {
        int div;
        const char* field;
        const char* expected;
    } cases[] = {
        {0, "12.50", "1250.0000"},
        {0, "1,234.5", "12345.0000"},
        {0, "", "0.0000"},
        {0, "12x", "error"},
        {1, "1250", "12.5000"},
        {1, "1.250", "12.5000"},
        {1, "1", "0.0100"},
        {1, "-250", "-2.5000"},
        {2, "1,234.50", "1234.5000"},
        {2, "12.5", "12.5000"},
        {2, "1.2.3", "error"},
        {2, "0.00005", "0.0001"},
        {2, "0.00004", "0.0000"},
        {2, ".5", "0.5000"},
        {2, "5.", "5.0000"},
        {3, "1.234,50", "1234.5000"},
        {3, "12,5", "12.5000"},
        {3, "1,2,3", "error"},
        {7, "1250", "1250.0000"},
        {7, "12.5", "12.5000"},
        {7, "12,5", "error"},
        {2, "99999999999999", "99999999999999.0000"},
        {2, "9999999999999999", "error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(priceText(QString::fromLatin1(c.field), c.div), QString::fromLatin1(c.expected))
            << c.div << " " << c.field;
    // A DIV100 outside the list reads with the system's separator.
    EXPECT_EQ(priceText("12,5", 9, QLatin1Char(',')), "12.5000");
}

TEST(ImportRules, NewLiraRule) {
    const struct {
        qint64 in, out;
    } cases[] = {
        {1234567 * kScale, 12300},         // 1.23
        {10000 * kScale, 10000 * kScale},  // stays
        {10001 * kScale, 100},             // 0.01
        {15000 * kScale + 5000, 100},
        {99999999 * kScale, 999900},  // 99.99
        {-20000 * kScale, -20000 * kScale},
    };
    for (const auto& c : cases) EXPECT_EQ(newLira(c.in), c.out) << c.in;
}

TEST(ImportRules, DosToWindowsChangesTwelveBytes) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    QByteArray expected = all;
    // Every one of the 256 byte values goes through the conversion. Only the twelve listed ones
    // may change. Comparing hex makes a failure show the exact bytes.
    const unsigned char pairs[][2] = {{0x80, 0xC7}, {0x81, 0xFC}, {0x87, 0xE7}, {0x8D, 0xFD},
                                      {0x94, 0xF6}, {0x98, 0xDD}, {0x99, 0xD6}, {0x9A, 0xDC},
                                      {0x9E, 0xDE}, {0x9F, 0xFE}, {0xA6, 0xD0}, {0xA7, 0xF0}};
    for (const auto& p : pairs) expected[p[0]] = char(p[1]);
    EXPECT_EQ(dosToWindows(all).toHex(), expected.toHex());
}

TEST(ImportRules, FieldCutting) {
    const QByteArray line = "  AB  CDEF";
    const struct {
        int start, len;
        const char* expected;
    } cases[] = {
        {1, 4, "AB"}, {0, 4, "AB"}, {-3, 4, "AB"}, {5, 3, "C"}, {7, 100, "CDEF"},
        {10, 1, "F"}, {11, 5, ""},  {3, 0, ""},    {3, -2, ""}, {1, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportLine::cut(line, c.start, c.len), QByteArray(c.expected))
            << c.start << "," << c.len;
    // Tabs and other control bytes are blanks too.
    EXPECT_EQ(ImportLine::cut("\tX\x01", 1, 3), QByteArray("X"));
}

TEST(ImportRules, LineEnds) {
    using L = QList<QByteArray>;
    const struct {
        QByteArray bytes;
        L expected;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},              // Unix host
        {"a\rb\r", {"a", "b"}},              // lone CR ends a line
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // an empty line is a line
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\nb\r\n\x1A", {"a", "b"}},       // end-of-file mark after the last line
        {"a\r\nb\x1A\r\nc\r\n", {"a", "b"}},  // nothing after the mark is read
        {"\x1A"
         "a\r\n",
         {}},
        {QByteArray("a\0b\r\n", 5), {QByteArray("a\0b", 3)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines(c.bytes), c.expected) << c.bytes.toHex().constData();
}

TEST(ImportRules, LongFileAcrossChunks) {
    QByteArray bytes;
    // The three line ends rotate, so each kind appears tens of thousands of times over a long
    // input. A line split wrongly, or a lost or extra empty line, changes the count or a value.
    for (int i = 0; i < 100000; ++i)
        bytes += QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    const QList<QByteArray> got = lines(bytes);
    ASSERT_EQ(got.size(), 100000);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(got[i], QByteArray::number(i));
}

TEST(ImportRules, ErrorNamesLineFieldAndText) {
    // The line number is set after construction and still appears in the text. The message also
    // names the field number, its name and the rejected text.
    ImportError e(ImportError::Kind::NotWhole, 1, QStringLiteral("1.234.567"));
    e.setLine(7);
    EXPECT_EQ(e.message(),
              QStringLiteral("Satır 7, alan 1 (PLU no): '1.234.567' geçerli bir tam sayı değil !"));
    ImportError p(ImportError::Kind::NotDecimal, 3, QStringLiteral("12x"));
    p.setLine(2);
    EXPECT_EQ(p.message(),
              QStringLiteral("Satır 2, alan 3 (Fiat): '12x' geçerli bir sayı değil !"));
}
