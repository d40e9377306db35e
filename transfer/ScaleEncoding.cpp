/*
 * Turns column values into the bytes of the scale records: packed BCD with its checks, padding,
 * upper-casing of Windows-1254 text, little-endian integers, and the program's decimal-comma text
 * of a QVariant. The Fit helpers never throw. An unfit value is noted in the Fit and replaced by
 * zero bytes of the right width, so a record keeps its length whatever it holds.
 */
#include "transfer/ScaleEncoding.h"

#include <QStringList>

namespace enc {

QByteArray ToBcd(const QByteArray& in) {
    QByteArray t = in;
    int sep = t.indexOf(',');
    if (sep < 0) sep = t.indexOf('.');
    if (sep >= 0) {
        // "12,5" becomes "12,50" and then "1250", giving bytes 0x12 0x50; "7" becomes "07" and
        // gives 0x07.
        if (t.size() - sep - 1 == 1) t.append('0');
        t.remove(sep, 1);
    }
    if (t.size() % 2 == 1) t.prepend('0');
    QByteArray out;
    out.reserve(t.size() / 2);
    auto digit = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; };
    for (int i = 0; i + 1 < t.size(); i += 2)
        out.append(static_cast<char>(16 * digit(t[i]) + digit(t[i + 1])));
    return out;
}

QByteArray PadLeft(const QByteArray& bytes, char fill, int width) {
    if (bytes.size() < width) return QByteArray(width - bytes.size(), fill) + bytes;
    return bytes.left(width);
}

QByteArray PadRight(const QByteArray& bytes, char fill, int width) {
    if (bytes.size() < width) return bytes + QByteArray(width - bytes.size(), fill);
    return bytes.left(width);
}

QByteArray ToScaleText(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (char& c : out) {
        const unsigned char b = static_cast<unsigned char>(c);
        switch (b) {
            // The listed bytes map to fixed bytes before the default rule is tried, so 'i' never
            // takes the plain a-to-z shift.
            case 0x69:
                c = static_cast<char>(0xDD);
                break;  // i -> dotted capital I
            case 0xE7:
                c = static_cast<char>(0xC7);
                break;
            case 0xF0:
                c = static_cast<char>(0xD0);
                break;
            case 0xF6:
                c = static_cast<char>(0xD6);
                break;
            case 0xFC:
                c = static_cast<char>(0xDC);
                break;
            case 0xFE:
                c = static_cast<char>(0xDE);
                break;
            default:
                if (b >= 'a' && b <= 'z') c = static_cast<char>(b - 'a' + 'A');
        }
    }
    return out;
}

bool BcdNumber(const QByteArray& text, bool decimal) {
    int seps = 0, after = 0;
    for (char c : text) {
        if (c == ',' || c == '.') {
            if (!decimal || ++seps > 1) return false;
        } else if (c < '0' || c > '9') {
            return false;
        } else if (seps) {
            ++after;
        }
    }
    return after <= 2;
}

QByteArray Significant(const QByteArray& text) {
    if (text.isEmpty()) return text;
    for (char c : text)
        if ((c < '0' || c > '9') && c != ',' && c != '.') return text;
    int i = 0;
    // A zero stays where a separator or the end follows it.
    while (i + 1 < text.size() && text[i] == '0' && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
    return text.mid(i);
}

QByteArray FitBcd(const QByteArray& text, int width, const QString& field, Fit* fit, bool decimal) {
    const QByteArray b = ToBcd(Significant(text));
    // With width 2, "0012345" passes BcdNumber, but its significant part "12345" packs to three
    // bytes, so it is refused and written as two zero bytes.
    if (!BcdNumber(text, decimal) || b.size() > width) {
        fit->refuse(field);
        return QByteArray(width, '\0');
    }
    return PadLeft(b, 0, width);
}

char FitRawByte(const QVariant& v, const QString& field, Fit* fit) {
    bool ok = true;
    // Null or invalid counts as 0 and fits; a text that is not an integer, or the number 300, is
    // refused.
    const qint64 n = v.isNull() || !v.isValid() ? 0 : v.toLongLong(&ok);
    if (!ok || n < 0 || n > 255) {
        fit->refuse(field);
        return 0;
    }
    return static_cast<char>(n);
}

char FitBcdByte(qint64 v, const QString& field, Fit* fit) {
    if (v < 0 || v > 99) {
        fit->refuse(field);
        return 0;
    }
    return BcdByte(static_cast<int>(v));
}

QByteArray FitRight(const QByteArray& bytes, char fill, int width, const QString& field, Fit* fit) {
    if (bytes.size() > width) fit->noteCut(field);
    return PadRight(bytes, fill, width);
}

char BcdByte(int value) {
    // 42 gives 42 + 24 = 66, which is 0x42, so each decimal digit lands in its own nibble; this
    // holds only up to 99.
    return static_cast<char>((value + 6 * (value / 10)) & 0xFF);
}

qint64 FromBcd(const QByteArray& bytes) {
    qint64 v = 0;
    for (char c : bytes) {
        const int b = static_cast<unsigned char>(c);
        // 0x12 0x50 gives 12 * 100 + 50 = 1250.
        v = v * 100 + (b - 6 * (b / 16));
    }
    return v;
}

QByteArray Le16(int v) {
    QByteArray b(2, 0);
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>((v >> 8) & 0xFF);
    return b;
}

QByteArray Le32(qint64 v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

int ReadLe16(const QByteArray& b, int o) {
    if (o < 0 || o + 2 > b.size()) return 0;
    return static_cast<unsigned char>(b[o]) | (static_cast<unsigned char>(b[o + 1]) << 8);
}

qint64 ReadLe32(const QByteArray& b, int o) {
    if (o < 0 || o + 4 > b.size()) return 0;
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[o + i]);
    // The bytes are assembled from the highest offset down and then read as signed, so FF FF FF FF
    // gives -1.
    return static_cast<qint32>(v);
}

namespace {
QString trimDecimal(QString s) {
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s.replace('.', ',');
}
}  // namespace

QString FieldText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            // The number is formatted with four decimals before trimming, so finer digits are
            // rounded away; 0.5 goes through "0.5000" to "0,5".
            return trimDecimal(QString::number(v.toDouble(), 'f', 4));
        default:
            return v.toString();
    }
}

QString DecimalText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    if (v.typeId() == QMetaType::QString) {
        // A decimal handed back as text ("12.5000").
        const QString s = v.toString().trimmed();
        bool ok = false;
        s.toDouble(&ok);
        // A text in exponent form parses as a number but is handed back unchanged, as is any text
        // that does not parse.
        if (ok && !s.contains('e', Qt::CaseInsensitive)) return trimDecimal(s);
        return v.toString();
    }
    return FieldText(v);
}

QString ScaleHost(const QString& ip) {
    const QString t = ip.trimmed();
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() != 4) return t;
    QStringList out;
    for (const QString& p : parts) {
        bool ok = false;
        // toInt would accept a sign, so signs are checked apart; any failing part returns the
        // trimmed text as it was.
        const int n = p.toInt(&ok, 10);
        if (!ok || p.isEmpty() || p.size() > 3 || p.startsWith(QLatin1Char('+')) ||
            p.startsWith(QLatin1Char('-')) || n > 255)
            return t;
        out << QString::number(n);
    }
    return out.join(QLatin1Char('.'));
}

}  // namespace enc
