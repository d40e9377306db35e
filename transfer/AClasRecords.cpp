/*
 * Builds the byte units sent to ACLAS scales: command headers, padded datagrams, PLU records,
 * message texts and key blocks. Access codes come from the ACLAS section of the ini file and feed
 * Command as a and b. Field encoding goes through enc, and its problems are reported to a Fit.
 */
#include "transfer/AClasRecords.h"

#include <QMutex>
#include <QSet>

#include "data/AppSettings.h"
#include "data/Cp1254.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/ScaleEncoding.h"
#include "ui/Messages.h"

namespace aclas {

namespace {
// An invalid QVariant counts as empty as well as a null one.
bool isNull(const QVariant& v) {
    return v.isNull() || !v.isValid();
}
// Each int is cast to one char, so bytes({0x0E, 0x01}) is two bytes.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list) b += static_cast<char>(v);
    return b;
}
}  // namespace

QByteArray ParseAccessCode(const QString& hex) {
    const QString t = hex.trimmed();
    // Any input that is not exactly eight hex digits after trimming gives four zero bytes.
    static const QByteArray zero(4, '\0');
    if (t.size() != 8) return zero;
    for (QChar c : t)
        if (!c.isDigit() && !(c.toLower() >= 'a' && c.toLower() <= 'f')) return zero;
    // Eight hex digits become four bytes; for example, "0A1B2C3D" gives 0x0A 0x1B 0x2C 0x3D.
    return QByteArray::fromHex(t.toLatin1());
}

namespace {
// A code that is not eight hexadecimal digits is told once per run and value; the scales then
// get 00000000, the code they leave the factory with.
QByteArray accessCode(const QString& key) {
    const QString value = app::iniValue(QStringLiteral("ACLAS/") + key).trimmed();
    // An unset or blank key gives no warning.
    if (value.isEmpty()) return ParseAccessCode(QStringLiteral("00000000"));
    const QByteArray code = ParseAccessCode(value);
    bool hex = value.size() == 8;
    for (QChar c : value)
        if (!((c >= '0' && c <= '9') || (c.toLower() >= 'a' && c.toLower() <= 'f'))) hex = false;
    // The warning is shown once per key=value pair for the whole process, and the static mutex
    // keeps the told set consistent between threads.
    if (!hex) {
        static QMutex mutex;
        static QSet<QString> told;
        QMutexLocker lock(&mutex);
        if (!told.contains(key + '=' + value)) {
            told.insert(key + '=' + value);
            msg::warning(QStringLiteral("%1: [ACLAS] %2=%3 geçerli değil (sekiz onaltılık hane "
                                        "olmalı); 00000000 kullanılıyor.")
                             .arg(app::iniFileName(), key, value));
        }
    }
    return code;
}
}  // namespace

QByteArray AccessCodeA() {
    return accessCode(QStringLiteral("AccessCodeA"));
}
QByteArray AccessCodeB() {
    return accessCode(QStringLiteral("AccessCodeB"));
}

// Accepts 0 to 19, 23 and 30 to 38. Of these, 14 and 16 give an empty command from Command.
bool IsCommand(int i) {
    return (i >= 0 && i <= 19) || i == 23 || (i >= 30 && i <= 38);
}

// a is used by cases 0 and 13, b by cases 30 and 38, and only the low byte of block by cases 33 to
// 37. For example, block 300 gives nn 0x2C.
QByteArray Command(int i, const QByteArray& a, const QByteArray& b, const QDateTime& now,
                   int block) {
    const char nn = static_cast<char>(block & 0xFF);
    switch (i) {
        case 0: {
            QByteArray c = bytes({0x0E, 0x01, 0x00}) + a;
            const QDate d = now.date();
            const QTime t = now.time();
            // The year is taken minus 2000, so each of the six values goes through enc::BcdByte as
            // a two-digit number.
            for (int v : {d.year() - 2000, d.month(), d.day(), t.hour(), t.minute(), t.second()})
                c += enc::BcdByte(v);
            return c;
        }
        case 1:
            return bytes({0x0E, 0x03, 0x00, 0xFF, 0x0F});
        case 2:
            return bytes({0x0E, 0x04, 0x00, 0x00, 0x04, 0xFF, 0x07});
        case 3:
            return bytes({0x0E, 0x04, 0x00, 0x00, 0x02, 0xFF, 0x02});
        case 4:
            return bytes({0x0E, 0x04, 0x00, 0x30, 0x03, 0xF4, 0x03});
        case 5:
            return bytes({0x77});
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            // Cases 6 to 10 give 0x77 followed by i-5; for example, i=7 gives 0x77 0x02.
            return bytes({0x77, i - 5});
        case 11:
            return bytes({0x02, 0xF6, 0x03});
        case 12:
            return bytes({0x02, 0xF7, 0x03, 0xFF});
        case 13:
            return bytes({0x0E, 0x02, 0x00}) + a;
        case 15:
            return bytes({0x0B, 0x00, 0x00});
        case 17:
            return bytes({0x02, 0xF8, 0x03});
        case 18:
            return bytes({0x02, 0xF9, 0x03});
        case 19:
            return bytes({0x02, 0xFA, 0x03});
        case 23:
            return bytes({0x02, 0xF7, 0x03});
        case 30:
            return bytes({0x0E, 0x01, 0x00}) + b + bytes({0x10, 0x10, 0x11, 0x15, 0x50, 0x06});
        case 31:
            return bytes({0x0E, 0x03, 0x00, 0xFF, 0x0F});
        case 32:
            return bytes({0x0E, 0x10, 0x00, 0xFF, 0x0F});
        case 33:
            return QByteArray(1, 0x03) + nn + char(0x01);
        case 34:
            return QByteArray(1, 0x04) + nn + char(0x01);
        case 35:
            return QByteArray(1, 0x05) + nn + char(0x03);
        case 36:
            return QByteArray(1, 0x06) + nn + char(0x00);
        case 37:
            return QByteArray(1, char(0x95)) + nn + char(0x00);
        case 38:
            return bytes({0x0E, 0x02, 0x00}) + b;
        default:
            return QByteArray();  // 14, 16: only data
    }
}

QByteArray Datagram(const QByteArray& command, const QByteArray& data) {
    // The data follows the command directly, and the whole unit is padded with zero bytes to
    // kDatagramSize.
    return enc::PadRight(command + data, '\0', kDatagramSize);
}

QByteArray PluRecord(const PluFields& f, enc::Fit* fitOut) {
    enc::Fit local;
    // When the caller passes no Fit, reports go to a local one and are lost on return.
    enc::Fit* fit = fitOut ? fitOut : &local;
    QByteArray r;
    r.reserve(kPluRecordSize);
    r += enc::FitRight(enc::ToScaleText(cp1254::encode(f.PLUISMI.toString())), ' ', 36,
                       QStringLiteral("PLUISMI"), fit);
    // A PLU number is never cut: a cut one would be another article on the scale.
    r += enc::FitBcd(enc::FieldText(f.PLUKODU), 3, QStringLiteral("PLUKODU"), fit);
    r += char(0x40);
    r += char(0x00);
    r += isNull(f.POSFLAG)
             ? char(0)
             : enc::FitBcdByte(f.POSFLAG.toLongLong(), QStringLiteral("POSFLAG"), fit);
    // A nonzero WEIGHT_MODE picks 0x09 (unless FUTPLU_INT1 is set) and later 0x8A; zero picks 0x07
    // and 0x04.
    const bool counted = f.WEIGHT_MODE.toInt() != 0;
    if (!isNull(f.FUTPLU_INT1) && f.FUTPLU_INT1.toLongLong() != 0)
        r += enc::FitRawByte(f.FUTPLU_INT1, QStringLiteral("FUTPLU_INT1"), fit);
    else
        r += counted ? char(0x09) : char(0x07);
    // An empty price is no price: it must not go out as 0,00.
    if (isNull(f.PRICE)) fit->refuse(QStringLiteral("PRICE"));
    // The price is still encoded after the refusal.
    QString price = enc::DecimalText(f.PRICE);
    // A price without a separator gets ".00"; for example, "12" becomes "12.00" before it is put
    // into four bytes.
    if (!price.contains(',') && !price.contains('.')) price += QStringLiteral(".00");
    r += enc::FitBcd(price, 4, QStringLiteral("PRICE"), fit, true);
    r += counted ? char(0x8A) : char(0x04);
    if (isNull(f.SHELF_LIFE)) {
        r += QByteArray(2, '\0');
    } else {
        const double value = f.SHELF_LIFE.toDouble();
        qint64 days = static_cast<qint64>(value);
        // A shelf life of exactly 10 goes out as 11. The range and fraction test below still
        // applies, so 10.5 is refused and sent as 0.
        if (days == 10) days = 11;
        // Two bytes hold 0 to 65535 whole days; anything else would reach the scale as another
        // shelf life.
        if (days < 0 || days > 0xFFFF || value != static_cast<double>(static_cast<qint64>(value))) {
            fit->refuse(QStringLiteral("SHELF_LIFE"));
            days = 0;
        }
        r += enc::Le16(static_cast<int>(days));
    }
    // A null or zero SALESMES1 is sent as 0x01.
    if (!isNull(f.SALESMES1) && f.SALESMES1.toInt() != 0)
        r += enc::FitBcd(enc::FieldText(f.SALESMES1), 1, QStringLiteral("SALESMES1"), fit);
    else
        r += char(0x01);
    r += QByteArray(2, '\0');
    r += isNull(f.FIXWEIGHT) ? QByteArray(2, '\0')
                             : enc::FitBcd(enc::DecimalText(f.FIXWEIGHT), 2,
                                           QStringLiteral("FIXWEIGHT"), fit, true);
    r += QByteArray(2, '\0');
    r += isNull(f.TARE)
             ? QByteArray(2, '\0')
             : enc::FitBcd(enc::DecimalText(f.TARE), 2, QStringLiteral("TARE"), fit, true);
    r += enc::FitBcd(cp1254::encode(enc::FieldText(f.ITEMKOD)), 5, QStringLiteral("ITEMKOD"), fit);
    // The record is padded with zero bytes to kPluRecordSize through enc::PadLeft.
    return enc::PadLeft(r, 0, kPluRecordSize);
}

QByteArray MessageData(int number, const QString& text) {
    // An empty text gives no data at all.
    if (text.isEmpty()) return QByteArray();
    const QByteArray raw = cp1254::encode(text);
    QByteArray d;
    d += char(0x62);
    d += enc::BcdByte(number - 1);
    d += char(0x00);
    int breaks = 0;
    // The header holds 0x62, number-1 and 0x00, followed by at most seven line-break offsets, and
    // is then padded to 10 bytes. For "AB\r\nCD" the CR is at i=2, so the offset byte is 11.
    // Offsets above 255 wrap.
    for (int i = 0; i + 1 < raw.size() && breaks < 7; ++i) {
        if (raw[i] == '\r' && raw[i + 1] == '\n') {
            d += static_cast<char>((i + 1 + 8) & 0xFF);
            ++breaks;
        }
    }
    d = enc::PadRight(d, '\0', 10);
    QByteArray body = raw;
    // Each CRLF becomes 0xFF 0xFF, which keeps the body the same length, so the offsets still
    // match. The whole unit is then cut to 254 bytes.
    body.replace("\r\n", QByteArray("\xFF\xFF", 2));
    d += body;
    return d.left(254);
}

QByteArray KeyBlock(const QMap<int, qint64>& keys, int j) {
    QByteArray b;
    // Block j covers keys (j-1)*84+1 to j*84; for example, j=2 covers 85 to 168. A missing key is
    // encoded as 0.
    for (int k = (j - 1) * 84 + 1; k <= j * 84; ++k) b += astraxt::KeyPluBcd(keys.value(k, 0));
    return b;
}

// Only the two named font files have a first block; the names are compared without regard to case,
// and any other name gives 0.
int FirstFontBlock(const QString& fileName) {
    if (fileName.compare(QLatin1String("8x24.fnt"), Qt::CaseInsensitive) == 0) return 16;
    if (fileName.compare(QLatin1String("16x32.fnt"), Qt::CaseInsensitive) == 0) return 192;
    return 0;
}

}  // namespace aclas
