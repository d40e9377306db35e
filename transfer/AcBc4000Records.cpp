/*
 * Builds the byte content of the AC/BC 4000 link: type codes, big-endian record and frame
 * wrappers, the comma-separated PLU text line, message, store and key records, and the reading of
 * a scale reply. PluLine produces a text line that is staged and later wrapped into a Record by
 * PluRecordFromLine, and IsPluLine checks a staged line before a resend. Records are joined first,
 * then Frame puts the type and total length in front of them. Field text goes through cp1254
 * encoding, and a Fit object collects the cut and refused fields for the caller.
 */
#include "transfer/AcBc4000Records.h"

#include "data/Cp1254.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/ScaleEncoding.h"

namespace acbc {

namespace {
// A column missing from the data set arrives as an invalid QVariant, so both null and invalid
// count as absent.
bool isNull(const QVariant& v) {
    return v.isNull() || !v.isValid();
}
QByteArray text(const QVariant& v) {
    return cp1254::encode(enc::FieldText(v));
}
QByteArray decimal(const QVariant& v) {
    return cp1254::encode(enc::DecimalText(v));
}
QByteArray orDefault(const QVariant& v, const char* whenNull) {
    return isNull(v) ? QByteArray(whenNull) : text(v);
}
QByteArray decimalOr(const QVariant& v, const char* whenNull) {
    return isNull(v) ? QByteArray(whenNull) : decimal(v);
}
QByteArray type(unsigned char a, unsigned char b) {
    QByteArray t(4, '\0');
    t[0] = static_cast<char>(a);
    t[1] = static_cast<char>(b);
    return t;
}
}  // namespace

QByteArray OpenCloseType() {
    return type(0x10, 0x00);
}
QByteArray PluType() {
    return type(0x10, 0x01);
}
QByteArray DeleteAllType() {
    return type(0x00, 0x01);
}
QByteArray StoreType() {
    return type(0x10, 0x02);
}
// MESAJTIP 2 maps to 10 04 and 3 to 10 05; every other value falls back to 10 03.
QByteArray MessageType(int mesajTip) {
    return type(0x10, mesajTip == 2 ? 0x04 : mesajTip == 3 ? 0x05 : 0x03);
}
QByteArray KeyType() {
    return type(0x10, 0x24);
}

// A negative or oversized value wraps modulo 2^32 through the quint32 cast; 300 gives 0000012c,
// that is the bytes 00 00 01 2C.
QByteArray Be32(qint64 v) {
    // From the value's 8-digit hexadecimal form, two digits per byte.
    return QByteArray::fromHex(
        QByteArray::number(static_cast<quint32>(v), 16).rightJustified(8, '0'));
}

// The length counts only the data, not the 8 bytes of type and length: 10 bytes of data give 00 00
// 00 0A.
QByteArray Record(const QByteArray& t, const QByteArray& data) {
    return t + Be32(data.size()) + data;
}

// Unlike Record, the frame length includes its own 8-byte head: 100 bytes of records give 108 (00
// 00 00 6C).
QByteArray Frame(const QByteArray& t, const QByteArray& records) {
    return t + Be32(8 + records.size()) + records;
}

QByteArray OpenFrame() {
    return QByteArray::fromHex("1000000000000000");
}

// Index 0 of the table is never reached because values below 1 are rejected; null, non-numeric or
// out-of-range fonts give 01, font 4 gives 1B and font 5 gives 0D.
QByteArray FontCode(const QVariant& font) {
    static const char* codes[11] = {"01", "01", "03", "08", "1B", "0D",
                                    "F0", "1D", "F1", "F2", "F3"};
    if (isNull(font)) return "01";
    bool ok = false;
    const int v = font.toInt(&ok);
    if (!ok || v < 1 || v > 10) return "01";
    return codes[v];
}

// The backslashes are literal characters, so font 6 yields the seven text bytes \x0D\xF0, not two
// control bytes.
QByteArray FontPrefix(const QVariant& font) {
    return QByteArray("\\x0D\\x") + FontCode(font);
}

// Only the first comma becomes a point, and three or more decimals, such as 1.234, come back
// unchanged with the point kept.
QByteArray PriceText(const QString& price) {
    QByteArray t = price.toLatin1();
    const int comma = t.indexOf(',');
    if (comma >= 0) t[comma] = '.';
    const int point = t.indexOf('.');
    if (point < 0) return t + "00";
    const int decimals = t.size() - point - 1;
    if (decimals == 1) return t.remove(point, 1) + "0";
    if (decimals == 2) return t.remove(point, 1);
    return t;
}

// With no caller Fit, a local one takes the refusals and cuts, so the checks need no null tests.
// Fields are pushed strictly in record order (the trailing comments give each 1-based position),
// so adding or removing a put shifts every later field the scale reads.
QByteArray PluLine(const PluFields& f, const PluExtras& x, enc::Fit* fitOut) {
    enc::Fit local;
    enc::Fit* fit = fitOut ? fitOut : &local;
    QList<QByteArray> v;
    v.reserve(90);
    auto put = [&v](const QByteArray& s) { v << s; };
    auto empties = [&v](int n) {
        for (int i = 0; i < n; ++i) v << QByteArray();
    };
    put(text(f.PLUKODU));  // 1
    // The item code goes into the scale's barcode: a letter (or a comma) is no digit of it, and
    // zeros in front of it are the host file's padding.
    if (!enc::BcdNumber(text(f.ITEMKOD), false) && !text(f.ITEMKOD).isEmpty())
        fit->refuse(QStringLiteral("ITEMKOD"));
    put(enc::Significant(text(f.ITEMKOD)));                               // 2
    put(text(f.TARIHTIPI));                                               // 3
    put("0"), put(""), put("0"), put(""), put("2"), put("");              // 4-9
    put(decimalOr(f.SHELF_LIFE, "0"));                                    // 10
    put("0"), put("0"), put("0");                                         // 11-13
    empties(4);                                                           // 14-17
    put("0"), put("0");                                                   // 18, 19
    empties(4);                                                           // 20-23
    put("0"), put("0");                                                   // 24, 25
    empties(3);                                                           // 26-28
    put("0");                                                             // 29
    put(orDefault(f.SALESMES1, "0"));                                     // 30
    put(orDefault(f.SALESMES2, "0"));                                     // 31
    put("0");                                                             // 32
    empties(3);                                                           // 33-35
    put("0"), put("0");                                                   // 36, 37
    empties(5);                                                           // 38-42
    put("1");                                                             // 43
    empties(2);                                                           // 44, 45
    // Field 46 is 1 only when FIATCHANGE is present and zero; a null FIATCHANGE gives 0.
    put(!isNull(x.fiatChange) && x.fiatChange.toInt() == 0 ? "1" : "0");  // 46
    put("");                                                              // 47
    put("0");                                                             // 48
    put("");                                                              // 49
    QByteArray name = enc::ToScaleText(cp1254::encode(f.PLUISMI.toString()));
    if (isNull(f.PLUISMI)) name = " ";
    // Font 5 allows 25 name bytes and any other font 46; the cut is noted before truncating, so a
    // 30-byte name under font 5 is reported and sent as its first 25 bytes.
    const bool font5 = !isNull(x.pluFont) && x.pluFont.toInt() == 5;
    const int nameWidth = font5 ? 25 : 46;
    if (name.size() > nameWidth) fit->noteCut(QStringLiteral("PLUISMI"));
    name = name.left(nameWidth);
    put("\"" + FontPrefix(x.pluFont) + name + "\"");  // 50
    put(text(f.WEIGHT_MODE));                         // 51
    // The scale reads the price as hundredths: an empty or negative price, or one with more
    // than two decimals, would reach it as another price.
    const QByteArray priceText = enc::DecimalText(f.PRICE).toLatin1();
    // The refusal is only recorded and the line is still built; the caller decides from fit
    // whether it may go. The same price text fills fields 52 and 53.
    if (isNull(f.PRICE) || !enc::BcdNumber(priceText, true)) fit->refuse(QStringLiteral("PRICE"));
    const QByteArray price = PriceText(enc::DecimalText(f.PRICE));
    put(price), put(price);                                                                // 52, 53
    put("0"), put("0");                                                                    // 54, 55
    put("");                                                                               // 56
    put("1"), put("0");                                                                    // 57, 58
    put(decimalOr(f.FIXWEIGHT, "0"));                                                      // 59
    put(decimal(x.ustLimit));                                                              // 60
    put(decimal(x.altLimit));                                                              // 61
    put(decimalOr(f.TARE, "0"));                                                           // 62
    empties(4);                                                                            // 63-66
    put(orDefault(f.BARTYPE, "0"));                                                        // 67
    // POSCODE goes out one higher than stored: 3 is sent as 4.
    put(isNull(f.POSCODE) ? QByteArray("0") : QByteArray::number(f.POSCODE.toInt() + 1));  // 68
    put("");                                                                               // 69
    put(orDefault(f.POSFLAG, "0"));                                                        // 70
    if (!isNull(f.POSBARKOD) &&
        (text(f.POSBARKOD).size() > 10 || !enc::BcdNumber(text(f.POSBARKOD), false)))
        fit->refuse(QStringLiteral("POSBARKOD"));
    // Left-padded with zeros to ten digits: 12345 becomes 0000012345.
    put(isNull(f.POSBARKOD) ? QByteArray() : ("0000000000" + text(f.POSBARKOD)).right(10));  // 71
    put("0"), put(""), put("0"), put(""), put("0"), put("0"), put(""), put("0");  // 72-79
    empties(6);                                                                   // 80-85
    // A producer line has 90 fields, otherwise 85, the minimum IsPluLine demands.
    if (x.producer) {
        put(""), put("");                   // 86, 87
        put(orDefault(x.kasaMiktar, "0"));  // 88
        put(orDefault(x.urunMiktar, "0"));  // 89
        put(text(x.araToplamKodu));         // 90
    }
    QByteArray line;
    // Every field, the last included, is followed by a comma, so an 85-field line holds 85 commas
    // and ends with one.
    for (const QByteArray& s : v) line += s + ',';
    // Replacing after the join turns a line break in any field, the quoted name included, into a
    // space, keeping the staged line on one text line.
    line.replace('\r', ' ');
    line.replace('\n', ' ');
    return line;
}

QByteArray PluRecordFromLine(const QByteArray& line) {
    return Record(PluType(), line);
}

bool IsPluLine(const QByteArray& line) {
    return line.endsWith(',') && line.count(',') >= 85 && !line.contains('\r') &&
           !line.contains('\n');
}

QByteArray DeleteAllRecord() {
    return Record(DeleteAllType(), "0,");
}

// Only CR LF pairs become the font prefix; a lone CR or LF stays. Kodu 7, a null font and A CR LF
// B give 7,"\x0D\x01A\x0D\x01B  ",
QByteArray MessageRecord(int kodu, const QVariant& font, const QString& msg) {
    const QByteArray prefix = FontPrefix(font);
    QByteArray body = cp1254::encode(msg);
    body.replace("\r\n", prefix);
    return QByteArray::number(kodu) + ",\"" + prefix + body + "  \",";
}

// Each text is cut to 45 characters before encoding, and both quoted fields start with the same
// font prefix.
QByteArray StoreRecord(const QVariant& font, const QString& name, const QString& address) {
    const QByteArray prefix = FontPrefix(font);
    return "1,\"" + prefix + enc::ToScaleText(cp1254::encode(name.left(45))) + "\",\"" + prefix +
           enc::ToScaleText(cp1254::encode(address.left(45))) + "\",";
}

// The thresholds compare the already shifted code, so code numbers are skipped: on type 0, key 12
// becomes 14, key 23 becomes 26, key 33 stays 36 and key 34 becomes 39, leaving codes 12, 13, 25,
// 37 and 38 unused.
int KeyCode(int i, bool typeZero) {
    const int a = typeZero ? 11 : 10, b = typeZero ? 24 : 22, c = typeZero ? 36 : 33;
    int code = i;
    if (code > a) code += 2;
    if (code > b) code += 1;
    if (code > c) code += 2;
    return code;
}

// One record per key, joined for a single Frame; a key absent from the map sends PLU 0.
QByteArray KeyRecords(const QMap<int, qint64>& keys, bool typeZero) {
    const int n = typeZero ? 88 : 80;
    QByteArray out;
    for (int i = 1; i <= n; ++i) {
        const QByteArray data = QByteArray::number(KeyCode(i, typeZero)) +
                                (typeZero ? ",1," : ",1,1,") +
                                QByteArray::number(keys.value(i, 0)) + ",";
        out += Record(KeyType(), data);
    }
    return out;
}

// A reply shorter than 20 bytes, or one whose word at 6 is zero or negative, leaves present false
// and both counts 0.
ReplyCounts ParseReply(const QByteArray& r) {
    ReplyCounts c;
    if (r.size() < kReplySize) return c;
    if (enc::ReadLe16(r, 6) <= 0) return c;
    // The words hold BCD digits; this turns two of them into their decimal value, e.g. 0x25 = 37
    // gives 37 - 12 = 25.
    auto conv = [](int v) { return v - 6 * (v / 16); };
    c.present = true;
    c.sent = conv(enc::ReadLe16(r, 13));
    c.received = conv(enc::ReadLe16(r, 15));
    return c;
}

}  // namespace acbc
