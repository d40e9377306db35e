/*
 * Holds the value rules of the host import as pure functions. wholeNumber, price and decimalCode
 * share two private digit scanners, and price gives its result in ten-thousandths (kScale). The
 * byte helpers convert the DOS page and check the Windows Turkish page on undecoded bytes. No
 * function touches the database: the parsers report failure by returning false, and fromDouble
 * returns 0, leaving the error to the caller.
 */
#include "import/ImportRules.h"

#include <cmath>
#include <limits>

namespace importrules {

namespace {

// [+-]?digits into a 64-bit value; false on anything else or on overflow.
bool parseSignedDigits(const QString& t, qint64 limit, qint64* out) {
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        neg = t[i] == QLatin1Char('-');
        ++i;
    }
    // An empty string or a lone sign has no digits and fails.
    if (i >= t.size()) return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const ushort c = t[i].unicode();
        if (c < '0' || c > '9') return false;
        // Overflow is checked before multiplying, since v*10+d must stay within limit. With limit
        // 2147483648 the text "2147483648" passes, because at the last digit 214748364 is not
        // above (2147483648-8)/10, but "2147483649" fails.
        if (v > (limit - (c - '0')) / 10) return false;
        v = v * 10 + (c - '0');
    }
    *out = neg ? -v : v;
    return true;
}

// Only the first occurrence goes: "1.234.567" keeps its second '.' and so fails the number rule.
QString withoutFirst(QString t, QChar c) {
    const int at = t.indexOf(c);
    if (at >= 0) t.remove(at, 1);
    return t;
}

// [+-]?digits[point digits] with at least one digit, to ten-thousandths.
bool parseDecimal(const QString& t, QChar point, qint64* out) {
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        neg = t[i] == QLatin1Char('-');
        ++i;
    }
    const qint64 max = std::numeric_limits<qint64>::max();
    qint64 whole = 0;
    int digits = 0;
    // isDigit together with the below-128 test admits only ASCII digits; digits of other scripts
    // end the scan and the text fails.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
        const int d = t[i].unicode() - '0';
        // Keeps whole at most max/kScale - 1, so whole*kScale plus a four-digit fraction plus one
        // round-up unit stays inside qint64.
        if (whole > (max / kScale - 1 - d) / 10) return false;
        whole = whole * 10 + d;
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == point) {
        ++i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
            const int d = t[i].unicode() - '0';
            // Four fractional digits are kept and the fifth decides rounding. Later digits must
            // still be digits but are ignored: 1.23455 gives 12346 and 1.234549 gives 12345.
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = d >= 5;
                ++fracDigits;
            }
        }
    }
    // Trailing characters or no digit at all fail. "5." and ".5" read, but "." alone does not.
    if (i != t.size() || digits == 0) return false;
    // Pads the kept fraction to four places: ".5" gives frac 5, then 5000.
    for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
    qint64 v = whole * kScale + frac;
    // The round-up adds to the magnitude before the sign is applied, so ties go away from zero:
    // -0.00005 becomes -1.
    if (roundUp) {
        if (v == max) return false;
        ++v;
    }
    *out = neg ? -v : v;
    return true;
}

}  // namespace

bool wholeNumber(const QString& field, qint32* out) {
    QString t = field.isEmpty() ? QStringLiteral("0") : field;
    t = withoutFirst(withoutFirst(t, QLatin1Char('.')), QLatin1Char(','));
    qint64 v = 0;
    // One more than INT_MAX so that -2147483648 reads.
    if (!parseSignedDigits(t, qint64(std::numeric_limits<qint32>::max()) + 1, &v)) return false;
    // A positive 2147483648 passes the scan but is refused here; only the negative reading reaches
    // the lowest 32-bit value.
    if (v > std::numeric_limits<qint32>::max()) return false;
    *out = qint32(v);
    return true;
}

bool price(const QString& field, int div100, qint64* out, QChar systemPoint) {
    QString t = field.isEmpty() ? QStringLiteral("0") : field;
    QChar point = systemPoint;
    // DIV100 0 and 1 drop every separator, so the value is whole, and 1 then divides by 100:
    // "1234" gives 12340000 / 100 = 123400, that is 12.34. DIV100 2 drops commas and reads '.' as
    // the point, 3 does the reverse, and any other value removes nothing and uses systemPoint.
    switch (div100) {
        case 0:
        case 1:
            t.remove(QLatin1Char(','));
            t.remove(QLatin1Char('.'));
            break;
        case 2:
            t.remove(QLatin1Char(','));
            point = QLatin1Char('.');
            break;
        case 3:
            t.remove(QLatin1Char('.'));
            point = QLatin1Char(',');
            break;
        default:
            break;
    }
    qint64 v = 0;
    if (!parseDecimal(t, point, &v)) return false;
    if (div100 == 1) v /= 100;  // whole numbers: exact
    *out = v;
    return true;
}

qint64 newLira(qint64 p) {
    if (p <= 10000 * kScale) return p;
    const qint64 whole = p / (10000 * kScale);  // truncated toward zero
    // A price of 25000000 is 2.5e11 ten-thousandths; whole is 2500, and the result is 250000, that
    // is 25.0000. Anything at or below 10000 is returned unchanged.
    return whole * kScale / 100;
}

bool decimalCode(const QString& field, qint64* out) {
    // An empty field 16 counts as code 0 and is read.
    if (field.isEmpty()) {
        *out = 0;
        return true;
    }
    qint64 v = 0;
    if (!parseSignedDigits(field, std::numeric_limits<qint64>::max(), &v)) return false;
    *out = v;
    return true;
}

QByteArray dosToWindows(const QByteArray& line) {
    // Built once on first call as an identity map, so only the listed bytes change.
    static const struct Table {
        unsigned char map[256];
        Table() {
            for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
            const unsigned char pairs[][2] = {
                {0x80, 0xC7}, {0x81, 0xFC}, {0x87, 0xE7}, {0x8D, 0xFD}, {0x94, 0xF6}, {0x98, 0xDD},
                {0x99, 0xD6}, {0x9A, 0xDC}, {0x9E, 0xDE}, {0x9F, 0xFE}, {0xA6, 0xD0}, {0xA7, 0xF0}};
            for (const auto& p : pairs) map[p[0]] = p[1];
        }
    } table;
    QByteArray r = line;
    for (char& c : r) c = static_cast<char>(table.map[static_cast<unsigned char>(c)]);
    return r;
}

QString decimalText(qint64 v) {
    const bool neg = v < 0;
    // Ten-thousandths of a value near the 64-bit limit: work unsigned.
    const quint64 a = neg ? quint64(0) - quint64(v) : quint64(v);
    // Four digits are always padded: 5 gives "0.0005".
    return QStringLiteral("%1%2.%3")
        .arg(neg ? QStringLiteral("-") : QString())
        .arg(a / quint64(kScale))
        .arg(a % quint64(kScale), 4, 10, QLatin1Char('0'));
}

qint64 fromDouble(double v) {
    const double s = std::round(v * double(kScale));
    // Written as !(x < y) so that NaN, for which every comparison is false, also returns 0, as
    // does any value beyond about 9.2e18 ten-thousandths, which would not fit in qint64.
    if (!(std::fabs(s) < 9.2e18)) return 0;
    return qint64(s);
}

bool fitsSmall(qint64 v) {
    // The range of a signed 16-bit column.
    return v >= -32768 && v <= 32767;
}

bool turkishText(const QByteArray& bytes) {
    const int n = int(bytes.size());
    for (int i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The first listed byte found ends the check.
        switch (b) {
            case 0x81:
            case 0x8D:
            case 0x8E:
            case 0x8F:
            case 0x90:
            case 0x9D:
            case 0x9E:
                return false;
            default:
                break;
        }
        // The i+1 < n test lets a lead byte at the very end pass, since it has no follower.
        if (b >= 0xC3 && b <= 0xC5 && i + 1 < n) {
            const auto next = static_cast<unsigned char>(bytes[i + 1]);
            if (next >= 0x80 && next <= 0xBF) return false;
        }
    }
    return true;
}

}  // namespace importrules
