/*
 * Builds AC/BC 3000 record bodies from command rows as fixed-width ASCII fields, wraps them in
 * STX/ETX frames with an exclusive-or check byte, and turns collected report bytes back into
 * lines. PLU names are upper-cased by Turkish rules, cut to 25 characters and mapped through a
 * code table to two characters each. Fields too wide are cut and noted in a RowFit. A PLU number
 * too big is refused there instead, and the caller must not send that body.
 */
#include "seriallink/AcBcProtocol.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "seriallink/ControlChars.h"
#include "seriallink/TextNumbers.h"

namespace {

QString cmd(const QStringList& row, int n) {
    // A missing field reads as an empty string; present fields are trimmed of spaces.
    return n < row.size() ? textnum::trimSpaces(row.at(n)) : QString();
}

// Fields of the records hold no sign: a negative value goes as 0.
long long number(const QString& text) {
    const long long n = textnum::whole(textnum::val(text));
    return n < 0 ? 0 : n;
}

const QHash<QChar, QByteArray>& nameCodes() {
    // Built once, on first use, as a function-local static.
    static const QHash<QChar, QByteArray> codes = [] {
        QHash<QChar, QByteArray> h;
        const char* letters = "ABCDEFGHIJKLMNOP";
        // A to P get their position as two upper-case hex digits: A gives 01, J gives 0A, P gives
        // 10.
        for (int i = 0; letters[i]; ++i)
            h.insert(QLatin1Char(letters[i]),
                     QByteArray::number(i + 1, 16).toUpper().rightJustified(2, '0'));
        h.insert(QChar(0x00C7), "11");  // Ç
        h.insert(QLatin1Char('R'), "12");
        h.insert(QLatin1Char('S'), "13");
        h.insert(QLatin1Char('T'), "14");
        h.insert(QLatin1Char('U'), "15");
        h.insert(QLatin1Char('V'), "16");
        h.insert(QChar(0x011E), "17");  // Ğ
        h.insert(QChar(0x0130), "18");  // İ
        h.insert(QLatin1Char('Y'), "19");
        h.insert(QLatin1Char('Z'), "1A");
        h.insert(QLatin1Char(','), "1B");
        h.insert(QLatin1Char('-'), "1D");
        h.insert(QLatin1Char('('), "1E");
        h.insert(QLatin1Char(')'), "1F");
        h.insert(QLatin1Char('!'), "22");
        h.insert(QLatin1Char('%'), "23");
        h.insert(QLatin1Char('+'), "24");
        h.insert(QLatin1Char('&'), "25");
        h.insert(QLatin1Char('/'), "26");
        h.insert(QLatin1Char('$'), "27");
        h.insert(QLatin1Char(' '), "28");
        // Digits count on from 29 hex: '0' gives 29, '9' gives 32.
        for (int d = 0; d <= 9; ++d)
            h.insert(QLatin1Char(char('0' + d)), QByteArray::number(0x29 + d, 16).toUpper());
        h.insert(QChar(0x00D6), "34");  // Ö
        h.insert(QChar(0x015E), "35");  // Ş
        h.insert(QChar(0x00DC), "36");  // Ü
        return h;
    }();
    return codes;
}

QByteArray latin(const QString& s) {
    return s.toLatin1();
}

}  // namespace

char AcBcProtocol::AcBcBcc(const QByteArray& text) {
    // Example: an empty body checks only ETX, 7F xor 03 giving 7C.
    char bcc = 0x7F;
    for (char c : text) bcc ^= c;
    return bcc;
}

QByteArray AcBcProtocol::frame(const QByteArray& body) {
    QByteArray f;
    // Three bytes beyond the body: STX, ETX and the check byte.
    f.reserve(body.size() + 3);
    f.append(ctl::STX).append(body).append(ctl::ETX);
    f.append(AcBcBcc(body + ctl::ETX));
    return f;
}

QByteArray AcBcProtocol::AcBcNameCodes(const QString& name) {
    QByteArray out;
    const auto& codes = nameCodes();
    // Characters are looked up one by one, and any without an entry add nothing: lower case, Q, W,
    // X and others.
    for (QChar c : name) {
        const auto it = codes.constFind(c);
        if (it != codes.constEnd()) out.append(it.value());
    }
    return out;
}

QString AcBcProtocol::turkishUpper(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        switch (c.unicode()) {
            // Plain i maps to dotted capital İ and dotless ı to plain I, as Turkish upper case
            // needs.
            case u'i':
                out += QChar(0x0130);
                break;
            case 0x0131:  // dotless i
                out += QLatin1Char('I');
                break;
            case 0x00E7:
                out += QChar(0x00C7);
                break;
            case 0x011F:
                out += QChar(0x011E);
                break;
            case 0x00F6:
                out += QChar(0x00D6);
                break;
            case 0x015F:
                out += QChar(0x015E);
                break;
            case 0x00FC:
                out += QChar(0x00DC);
                break;
            default:
                // Other ASCII lower-case letters shift by 32; any other character is kept as it
                // is, and AcBcNameCodes later drops it if it has no code.
                out +=
                    (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
        }
    }
    return out;
}

namespace {

// The first `n` characters of a text; noted as a cut when what is dropped is more than blanks.
QString firstChars(const QString& text, int n, const QString& field, RowFit* fit) {
    // "AB  " cut to 2 notes nothing, while "ABC" cut to 2 notes a cut.
    if (text.size() > n && !text.mid(n).trimmed().isEmpty()) fit->noteCut(field);
    return text.left(n);
}

// A code of digits wider than its field loses the zeros in front of it, as far as the field
// needs: they pad the number in a fixed-width export and are no digits of it.
QString paddingDropped(QString text, int width) {
    // Any non-digit leaves the text as it is. "0012345" at width 6 gives "012345", while "1234567"
    // stays and is cut later.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return text;
    while (text.size() > width && text.startsWith(QLatin1Char('0'))) text.remove(0, 1);
    return text;
}

}  // namespace

QByteArray AcBcProtocol::pluBody(const QStringList& row, bool urtc, int divisor, RowFit* fitOut) {
    RowFit local;
    RowFit* fit = fitOut ? fitOut : &local;
    // A divisor of 0 or less is taken as 1, so the price division never divides by zero.
    if (divisor <= 0) divisor = 1;
    QByteArray b("3700");
    const long long plu = number(cmd(row, 2));
    // The body is still built; fit->refused is what keeps AcBcSendPlu from sending it.
    if (plu > kMaxPlu) fit->refused = QStringLiteral("PLUKODU");
    b += latin(textnum::digits(plu, 4).left(4).leftJustified(4, QLatin1Char('0')));
    b += "00";
    // The item code is padded on the right with zeros: "123" gives "123000".
    b += latin((firstChars(paddingDropped(cmd(row, 4), 6), 6, QStringLiteral("ITEMKOD"), fit) +
                QStringLiteral("000000000"))
                   .left(6));
    // A field 11 of "T" marks a weighed article: flag 0 and the price in the first slot. Otherwise
    // the flag is 1 and the price goes in the second slot; the other slot is zeros.
    const bool weighed = cmd(row, 11) == QLatin1String("T");
    b += weighed ? "0" : "1";
    // The price is floored after division: 1250 with divisor 100 gives 12, and a negative result
    // goes as 0.
    const double quotient = std::floor(textnum::val(cmd(row, 10)) / divisor);
    const long long price = quotient < 0 ? 0 : textnum::whole(quotient);
    const QByteArray priceText = latin(textnum::digits(price, 5));
    b += weighed ? priceText : QByteArray("00000");
    b += latin(
        textnum::digits(number(firstChars(cmd(row, 6), 5, QStringLiteral("FIXWEIGHT"), fit)), 5));
    b += weighed ? QByteArray("00000") : priceText;
    b += latin(textnum::digits(number(firstChars(cmd(row, 8), 2, QStringLiteral("TARE"), fit)), 2));
    long long shelf = number(cmd(row, 9));
    // A shelf life above 121 is capped and noted, and the value goes as two hex digits: 121 gives
    // 79, 10 gives 0A.
    if (shelf > 121) {
        fit->noteCut(QStringLiteral("SHELF_LIFE"));
        shelf = 121;
    }
    b += QByteArray::number(shelf, 16).toUpper().rightJustified(2, '0');
    if (!urtc)
        b += latin(textnum::digits(
            number(firstChars(cmd(row, 12), 2, QStringLiteral("LABELFORMAT"), fit)), 2));
    b += "0";
    // The name goes as stored, leading space included, in upper case by the Turkish rules;
    // only what has no code then is dropped.
    const QString name = row.size() > 3 ? row.at(3) : QString();
    // The cut to 25 characters comes before coding, so the name takes at most 50 bytes.
    b += AcBcNameCodes(turkishUpper(firstChars(name, 25, QStringLiteral("PLUISMI"), fit)));
    return b;
}

QByteArray AcBcProtocol::presetBody(const QStringList& row) {
    QByteArray b("3902");
    b += latin(textnum::digits(number(cmd(row, 2)), 2));
    // A key above 88 sets the flag to 1 and goes as key minus 88: 90 gives 1 and 02, while 88
    // gives 0 and 88.
    long long key = number(cmd(row, 3));
    b += key > 88 ? "1" : "0";
    if (key > 88) key -= 88;
    b += latin(textnum::digits(key, 2));
    const long long function = number(cmd(row, 4));
    // Function 0 and 300 give 1, 301 gives 6 and 302 gives 8; any other value adds no character to
    // the body.
    if (function == 0 || function == 300)
        b += "1";
    else if (function == 301)
        b += "6";
    else if (function == 302)
        b += "8";
    b += latin(textnum::digits(number(cmd(row, 5)), 6));
    return b;
}

QStringList AcBcProtocol::reportLines(const QByteArray& buffer) {
    QStringList lines;
    QString current;
    for (char c : buffer) {
        // Each STX closes the current line, empty or not. STX, "12 3", STX, "45" gives "", "123"
        // and "45", and an empty buffer gives one empty line.
        if (c == ctl::STX) {
            lines.append(current);
            current.clear();
        } else if (c >= '0' && c <= '9') {
            current.append(QLatin1Char(c));
        }
    }
    lines.append(current);
    return lines;
}

QByteArray AcBcProtocol::reportFile(const QByteArray& buffer) {
    QByteArray out;
    // Every line, the last one included, ends with CR LF.
    for (const QString& l : reportLines(buffer)) out += l.toLatin1() + "\r\n";
    return out;
}
