/*
 * Builds the Astra XT frames and records from PLUTABLE columns: fromDataSet gathers the columns,
 * PluRecord produces the 117-byte staged record, ToWire turns it into wire bytes, and the other
 * functions build open, close, batch, delete, message, key layout and date frames. Frames begin
 * with FrameHeader (type, three zeros, little-endian 32-bit length of what follows), and records
 * inside them with an 8-byte recordHeader (type, five zeros, little-endian 16-bit length). Numbers
 * go as packed BCD through the enc helpers, and PluRecord reports cut or unusable fields through
 * fit instead of failing.
 */
#include "transfer/AstraXTRecords.h"

#include "data/Cp1254.h"
#include "data/DataSet.h"
#include "transfer/ScaleEncoding.h"

using namespace enc;

// A column the data set lacks is left as an invalid QVariant, which isNull treats like a null
// value.
PluFields PluFields::fromDataSet(const DataSet& d) {
    PluFields f;
    auto get = [&d](const char* c) {
        return d.hasField(QLatin1String(c)) ? d.value(QLatin1String(c)) : QVariant();
    };
    f.PLUKODU = get("PLUKODU");
    f.PLUISMI = get("PLUISMI");
    f.ITEMKOD = get("ITEMKOD");
    f.FIXWEIGHT = get("FIXWEIGHT");
    f.TARE = get("TARE");
    f.SHELF_LIFE = get("SHELF_LIFE");
    f.PRICE = get("PRICE");
    f.WEIGHT_MODE = get("WEIGHT_MODE");
    f.TARIHTIPI = get("TARIHTIPI");
    f.BARTYPE = get("BARTYPE");
    f.POSBARKOD = get("POSBARKOD");
    f.POSFLAG = get("POSFLAG");
    f.POSCODE = get("POSCODE");
    f.SALESMES1 = get("SALESMES1");
    f.SALESMES2 = get("SALESMES2");
    f.ARTICLEFNT1 = get("ARTICLEFNT1");
    f.FUTPLU_INT1 = get("FUTPLU_INT1");
    return f;
}

namespace astraxt {

namespace {

QByteArray zeros(int n) {
    return QByteArray(n, '\0');
}
bool isNull(const QVariant& v) {
    return v.isNull() || !v.isValid();
}

QByteArray recordHeader(char type, int length) {
    QByteArray h(1, type);
    h += zeros(5);
    h += Le16(length);
    return h;
}

int fontIndex(const QVariant& font) {
    if (isNull(font)) return -1;
    bool ok = false;
    const int v = font.toInt(&ok);
    return ok ? v : -1;
}

// Table index 0 is unreachable; fonts 1-14 map through it (4 gives F0, 8 gives 11), and anything
// else, null or non-numeric included, gives the caller's default.
char fontCode(const QVariant& font, char otherwise) {
    static const unsigned char table[15] = {0,    0x03, 0x08, 0x0D, 0xF0, 0xF1, 0xF2, 0xF3,
                                            0x11, 0x12, 0x13, 0xF4, 0xF5, 0xF6, 0xF7};
    const int v = fontIndex(font);
    if (v >= 1 && v <= 14) return static_cast<char>(table[v]);
    return otherwise;
}

}  // namespace

QByteArray FrameHeader(char type, qint64 length) {
    QByteArray h(1, type);
    h += zeros(3);
    h += Le32(length);
    return h;
}

QByteArray OpenFrame() {
    return FrameHeader(static_cast<char>(0x80), 0);
}
QByteArray CloseFrame() {
    return FrameHeader(static_cast<char>(0x81), 0);
}
// The length counts only the records, not this header: 50 records give 5850.
QByteArray BatchHeader(int records) {
    return FrameHeader(0x30, static_cast<qint64>(records) * kPluRecordSize);
}

char PluFontCode(const QVariant& font) {
    return fontCode(font, 0x0D);
}
char MessageFontCode(const QVariant& font) {
    return fontCode(font, 0x03);
}

// The offsets reach 117 only while each Fit helper returns its stated width: 8 header bytes, then
// the fields up to 18 00 end at offset 92, so the marker sits at 93, the font at 94 and the
// 20-byte name at 96-115. The 109 is 117 minus the header.
QByteArray PluRecord(const PluFields& f, const QVariant& fiatChange, Fit* fitOut) {
    Fit local;
    Fit* fit = fitOut ? fitOut : &local;
    QByteArray r;
    r.reserve(kPluRecordSize);
    r += recordHeader(0x30, 109);
    // A PLU number is never cut: a cut one would be another article on the scale.
    r += FitBcd(FieldText(f.PLUKODU), 4, QStringLiteral("PLUKODU"), fit);
    r += FitRawByte(f.WEIGHT_MODE, QStringLiteral("WEIGHT_MODE"), fit);
    {
        // An empty price is no price: it must not go out as 0,00.
        if (isNull(f.PRICE)) fit->refuse(QStringLiteral("PRICE"));
        QString t = DecimalText(f.PRICE);
        // A whole number gains .00, so 12 reaches FitBcd as 12.00, with two decimals like a priced
        // value.
        if (!t.contains(',') && !t.contains('.')) t += QStringLiteral(".00");
        r += FitBcd(t, 5, QStringLiteral("PRICE"), fit, true);
    }
    r += zeros(6);
    r += FitBcd(isNull(f.FIXWEIGHT) ? QStringLiteral("0") : DecimalText(f.FIXWEIGHT), 3,
                QStringLiteral("FIXWEIGHT"), fit, true);
    r += '\x01';
    r += FitBcd(isNull(f.TARE) ? QStringLiteral("0") : DecimalText(f.TARE), 2,
                QStringLiteral("TARE"), fit, true);
    r += FitRawByte(f.TARIHTIPI, QStringLiteral("TARIHTIPI"), fit);
    r += FitBcd(isNull(f.SHELF_LIFE) ? QStringLiteral("1") : DecimalText(f.SHELF_LIFE), 2,
                QStringLiteral("SHELF_LIFE"), fit, true);
    r += zeros(9);
    r += FitBcd(cp1254::encode(FieldText(f.ITEMKOD)), 4, QStringLiteral("ITEMKOD"), fit);
    // Null defaults differ by field: BARTYPE 01, POSFLAG 00, POSCODE 08, SHELF_LIFE 1, FIXWEIGHT
    // and TARE 0.
    r += isNull(f.BARTYPE) ? '\x01'
                           : FitBcdByte(f.BARTYPE.toLongLong(), QStringLiteral("BARTYPE"), fit);
    const QString pos = FieldText(f.POSBARKOD);
    if (pos.isEmpty() || pos == QLatin1String("0")) {
        r += zeros(5);
    } else {
        // Padded to at least ten digits; a longer code is kept whole by qMax, so its full length
        // reaches FitBcd instead of being truncated here.
        r += FitBcd((QStringLiteral("0000000000") + pos).right(qMax(10, pos.size())), 5,
                    QStringLiteral("POSBARKOD"), fit);
    }
    r += isNull(f.POSFLAG) ? '\0'
                           : FitBcdByte(f.POSFLAG.toLongLong(), QStringLiteral("POSFLAG"), fit);
    // POSCODE goes out one higher than stored: 3 becomes 04.
    r += isNull(f.POSCODE) ? '\x08'
                           : FitBcdByte(f.POSCODE.toLongLong() + 1, QStringLiteral("POSCODE"), fit);
    // A present nonzero FIATCHANGE gives 00; null or zero gives 01.
    r += (!isNull(fiatChange) && fiatChange.toInt() != 0) ? '\0' : '\x01';
    r += zeros(4);
    r += isNull(f.SALESMES1) ? zeros(4)
                             : FitBcd(FieldText(f.SALESMES1), 4, QStringLiteral("SALESMES1"), fit);
    r += isNull(f.SALESMES2) ? zeros(4)
                             : FitBcd(FieldText(f.SALESMES2), 4, QStringLiteral("SALESMES2"), fit);
    r += zeros(24);
    r += QByteArray("\x18\x00", 2);
    r += '@';
    const char font = PluFontCode(f.ARTICLEFNT1);
    // A font code of 0D is staged as @, like the marker before it; ToWire restores both.
    r += font == 0x0D ? '@' : font;
    r += ' ';
    r += FitRight(ToScaleText(cp1254::encode(f.PLUISMI.toString())), ' ', 20,
                  QStringLiteral("PLUISMI"), fit);
    r += ' ';
    return r;
}

// Only offsets 93 and 94 change, so an @ in the name from 96 onwards stays, and the size check
// keeps a short input from being indexed past its end.
QByteArray ToWire(QByteArray staged) {
    for (int i : {93, 94})
        if (i < staged.size() && staged[i] == '@') staged[i] = 0x0D;
    return staged;
}

QByteArray DeleteFrame(const QString& pluNo) {
    return FrameHeader(0x00, 4) + PadLeft(ToBcd(pluNo), 0, 4);
}

// Two nested lengths: the outer counts the 8-byte inner header, 9 fixed bytes and the body (n +
// 17), the inner counts what follows it (n + 9). A 4-byte body gives 21 and 13 and a 29-byte
// frame.
QByteArray MessageFrame(int mesajTip, int kodu, const QVariant& font, const QString& text) {
    char t;
    if (mesajTip == 2)
        t = '3';
    else if (mesajTip == 3)
        t = '4';
    else
        return QByteArray();
    const QByteArray body = ToScaleText(cp1254::encode(text + QStringLiteral("  ")));
    const int n = body.size();
    QByteArray f;
    f.reserve(25 + n);
    f += t;
    f += zeros(3);
    f += Le16(n + 17);
    f += zeros(2);
    f += t;
    f += zeros(5);
    f += Le16(n + 9);
    f += zeros(3);
    f += PadLeft(ToBcd(QString::number(kodu)), 0, 1);
    f += Le16(n);
    f += '\x0D';
    f += MessageFontCode(font);
    f += body;
    f += '\0';
    return f;
}

// A negative number sends 0 and a longer one keeps its last six digits: 1234567 gives 23 45 67.
QByteArray KeyPluBcd(qint64 plu) {
    QByteArray digits = QByteArray::number(plu < 0 ? 0 : plu);
    if (digits.size() > 6) digits = digits.right(6);
    return PadLeft(ToBcd(digits), 0, 3);
}

// Each of the 44 keys is written twice, as numbers k and k + 44, in 14-byte records (8 header,
// number, 5 data): 88 x 14 = 1232, the header's length; the closing 8 zero bytes lie outside it,
// making 1248 in all.
QByteArray KeyLayoutFrame(const QMap<int, qint64>& keys) {
    // Physical keys 1..44 sit on a grid of rows of 13 positions.
    static const int firstKey[5] = {1, 9, 18, 27, 36};
    static const int firstPos[5] = {1, 14, 27, 40, 53};
    QByteArray f = FrameHeader(0x36, 1232);
    for (int k = 1; k <= 44; ++k) {
        int row = 0;
        while (row < 4 && k >= firstKey[row + 1]) ++row;
        const int pos = firstPos[row] + (k - firstKey[row]);
        QByteArray data;
        // Key 17 carries fixed data instead of a PLU, so its position 22 is never looked up.
        if (k == 17) {
            data = QByteArray("\x04\x00\x00\x00\x01", 5);
        } else {
            data = QByteArray("\x01\x00", 2) + KeyPluBcd(keys.value(pos, 0));
        }
        for (int number : {k, k + 44}) {
            f += recordHeader(0x36, 6);
            f += static_cast<char>(number);
            f += data;
        }
    }
    f += zeros(8);
    return f;
}

QByteArray DateFrame(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    QByteArray f = FrameHeader(0x5A, 4);
    f += PadLeft(ToBcd(QString::number(d.year())), 0, 2);
    f += BcdByte(d.month());
    f += BcdByte(d.day());
    f += BcdByte(t.hour());
    f += BcdByte(t.minute());
    f += zeros(2);
    return f;
}

}  // namespace astraxt
