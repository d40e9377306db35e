#include "seriallink/AstraProtocol.h"

#include <algorithm>

#include "data/Cp1254.h"
#include "seriallink/ControlChars.h"
#include "seriallink/TextNumbers.h"

namespace {

QString cmd(const QStringList& row, int n) {
    return n < row.size() ? textnum::trimSpaces(row.at(n)) : QString();
}

// Fields of the records hold no sign: a negative value goes as 0.
long long number(const QString& text) {
    const long long n = textnum::whole(textnum::val(text));
    return n < 0 ? 0 : n;
}

// The first `n` characters of a text; noted as a cut when what is dropped is more than blanks.
QString firstChars(const QString& text, int n, const QString& field, RowFit* fit) {
    if (text.size() > n && !text.mid(n).trimmed().isEmpty()) fit->noteCut(field);
    return text.left(n);
}

// The price divided by the divisor, read back from its first 8 characters in decimal.
long long dividedPrice(const QString& price, int divisor, RowFit* fit) {
    const double q = textnum::val(price) / (divisor <= 0 ? 1 : divisor);
    const QString text = QString::number(q, 'f', 6);
    // Only whole digits beyond the eighth character are a cut; decimals always fall off.
    const int point = text.indexOf(QLatin1Char('.'));
    if ((point < 0 ? text.size() : point) > 8) fit->noteCut(QStringLiteral("PRICE"));
    return textnum::whole(textnum::val(text.left(8)));
}

}  // namespace

char AstraProtocol::AstraBcc(const QByteArray& text) {
    char bcc = 0;
    for (char c : text) bcc ^= c;
    return bcc;
}

void AstraProtocol::AstraPackBcd(const QString& digits, QByteArray& out) {
    QString d = digits;
    if (d.size() % 2) d.prepend(QLatin1Char('0'));
    auto nibble = [](QChar c) { return c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : 0; };
    for (int i = 0; i + 1 < d.size(); i += 2)
        out.append(static_cast<char>((nibble(d.at(i)) << 4) | nibble(d.at(i + 1))));
}

QByteArray AstraProtocol::frame(const QByteArray& content) {
    QByteArray f;
    f.reserve(content.size() + 3);
    f.append(ctl::STX).append(content).append(ctl::ETX);
    f.append(AstraBcc(content + ctl::ETX));
    return f;
}

QByteArray AstraProtocol::query(char letter) {
    return QByteArray("1") + letter;
}

QByteArray AstraProtocol::endOfTransmission() {
    return QByteArray("1E");
}

QByteArray AstraProtocol::dataRecord(const QByteArray& data) {
    QByteArray c("1");
    c.append('\0').append(static_cast<char>(data.size() & 0xFF)).append(data);
    return c;
}

QByteArray AstraProtocol::pluData(const QStringList& row, int divisor, RowFit* fitOut) {
    RowFit local;
    RowFit* fit = fitOut ? fitOut : &local;
    QByteArray d;
    d.reserve(55);
    const long long plu = number(cmd(row, 2));
    if (plu > kMaxPlu) fit->refused = QStringLiteral("PLUKODU");
    AstraPackBcd(textnum::digits(plu, 6).left(6), d);
    const bool weighed = cmd(row, 11) == QLatin1String("T");
    d.append(weighed ? '\x00' : '\x01');
    d.append('\x00');
    AstraPackBcd(textnum::digits(dividedPrice(cmd(row, 10), divisor, fit), 8).left(8), d);
    AstraPackBcd(
        textnum::digits(number(firstChars(cmd(row, 6), 5, QStringLiteral("FIXWEIGHT"), fit)), 5),
        d);
    d.append(weighed ? '\x00' : '\x01');
    AstraPackBcd(
        textnum::digits(number(firstChars(cmd(row, 8), 4, QStringLiteral("TARE"), fit)), 4), d);
    d.append('\x00');
    long long shelf = number(cmd(row, 9));
    if (shelf > 999) {
        fit->noteCut(QStringLiteral("SHELF_LIFE"));
        shelf = 999;
    }
    AstraPackBcd(textnum::digits(shelf, 3), d);
    // Item codes are barcodes of up to 13 digits and more: kept as digits, never as a number
    // that could overflow.
    const QString item = textnum::leadingDigits(cmd(row, 4)).rightJustified(8, QLatin1Char('0'));
    if (item.size() > 8) fit->noteCut(QStringLiteral("ITEMKOD"));
    AstraPackBcd(item.left(8), d);
    AstraPackBcd(
        textnum::digits(number(firstChars(cmd(row, 13), 2, QStringLiteral("SALESMES1"), fit)), 2),
        d);
    d.append(QByteArray(6, '\x00'));
    d.append('\x19').append('\x0D').append('\x0D');
    // The name as stored (leading space kept), letters a to z raised.
    QByteArray name = cp1254::encode(
        firstChars(row.size() > 3 ? row.at(3) : QString(), 23, QStringLiteral("PLUISMI"), fit));
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    d.append(name.leftJustified(23, ' ', true));
    return d;
}

QByteArray AstraProtocol::presetData(const QStringList& row) {
    QByteArray d;
    d.append(static_cast<char>(std::clamp<long long>(number(cmd(row, 3)), 0, 255)));
    d.append('\x01');
    AstraPackBcd(textnum::digits(number(cmd(row, 6).left(6)), 6), d);
    return d;
}

AstraProtocol::Reply AstraProtocol::parseReply(const QByteArray& bytes) {
    Reply r;
    if (bytes.size() > 2 && bytes.at(2) == '0') {
        r.accepted = false;
        r.reason = bytes.size() > 3 ? cp1254::decode(bytes.mid(3, 1)) : QString();
    }
    return r;
}
