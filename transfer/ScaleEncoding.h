#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// Byte-level helpers shared by the record formats of the network scales. All texts are
// Windows-1254 bytes.
namespace enc {

// The host to connect to for a stored scale address. The administration program stores an
// address as its field gives it, every part three digits ("192.168.001.010"); socket libraries
// would read a part with a leading zero as octal (010 = 8). A text of four dot-separated decimal
// parts comes back without the leading zeros ("192.168.1.10"); any other text only trimmed.
QString ScaleHost(const QString& ip);

// Packed BCD, two digits per byte, most significant first. A decimal separator ("," first, else
// ".") is removed, with a "0" appended when exactly one digit follows it; an odd length gets a
// leading "0"; a character that is not a digit counts as 0. An empty text gives no bytes.
QByteArray ToBcd(const QByteArray& text);
inline QByteArray ToBcd(const QString& text) {
    return ToBcd(text.toLatin1());
}

// Fills in front (PadLeft) or behind (PadRight) up to width; a longer value keeps its first
// width bytes.
QByteArray PadLeft(const QByteArray& bytes, char fill, int width);
QByteArray PadRight(const QByteArray& bytes, char fill, int width);

// Turkish upper case of Windows-1254 bytes (dotless i stays as it is).
QByteArray ToScaleText(const QByteArray& bytes);

// One BCD byte of a small number: value + 6 * (value div 10), kept to 8 bits.
char BcdByte(int value);

// Value of packed BCD bytes: each byte b is worth b - 6 * (b div 16), weighted by 100 to the
// power of the bytes after it.
qint64 FromBcd(const QByteArray& bytes);

QByteArray Le16(int v);
QByteArray Le32(qint64 v);
int ReadLe16(const QByteArray& b, int offset);     // 0 when out of range
qint64 ReadLe32(const QByteArray& b, int offset);  // signed; 0 when out of range

// What building one record did with values wider than their fields. A text the format cuts to
// its width by its own rule (a name) is listed under `cut`; a value the format cannot carry as it
// is stored (a number with more digits or decimals than its field, a sign, a letter in a code, a
// price left empty, a number above what one raw or BCD byte holds) is listed under `refused`,
// and the record must not be sent: the scale would get another number.
struct Fit {
    QStringList cut;
    QStringList refused;
    bool ok() const { return refused.isEmpty(); }
    void noteCut(const QString& field) {
        if (!cut.contains(field)) cut << field;
    }
    void refuse(const QString& field) {
        if (!refused.contains(field)) refused << field;
    }
};

// Whether `text` is a plain number the BCD fields carry unchanged: digits, and when `decimal`
// is set at most one "," or "." followed by at most two digits.
bool BcdNumber(const QByteArray& text, bool decimal);

// The text of a number without the zeros that pad it in front ("0000027000001" gives
// "27000001", "000,50" gives "0,50", "0000" gives "0"); any other text comes back as it is.
// Fixed-width host exports pad numeric fields with zeros: they are no digits of the number.
QByteArray Significant(const QByteArray& text);

// BCD of `text` filled with 00 in front to `width` bytes. A text that is not a plain number
// (BcdNumber) or whose significant digits do not fit the width is refused (and written as 00
// bytes).
QByteArray FitBcd(const QByteArray& text, int width, const QString& field, Fit* fit,
                  bool decimal = false);
inline QByteArray FitBcd(const QString& text, int width, const QString& field, Fit* fit,
                         bool decimal = false) {
    return FitBcd(text.toLatin1(), width, field, fit, decimal);
}
// One raw byte of 0 to 255; anything else is refused (and written as 00).
char FitRawByte(const QVariant& v, const QString& field, Fit* fit);
// One BCD byte of 0 to 99; anything else is refused (and written as 00).
char FitBcdByte(qint64 v, const QString& field, Fit* fit);
// Text filled with `fill` behind to `width` bytes; a longer text keeps its first width bytes
// (noted as a cut).
QByteArray FitRight(const QByteArray& bytes, char fill, int width, const QString& field, Fit* fit);

// A column's value as text in the program's number format: integers in decimal, decimals with
// "," and without trailing zeros (12,5; 0,5; 12), texts as they are; null gives "".
QString FieldText(const QVariant& v);
// The same for a decimal column whose value may come back as text ("12.5000" gives 12,5).
QString DecimalText(const QVariant& v);

}  // namespace enc
