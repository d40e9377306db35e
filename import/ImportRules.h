#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The value rules of the host import, free of the database so that they can be tested and fuzzed
// on their own. Prices and other decimals are held exactly, as ten-thousandths (the columns keep
// four decimals).
namespace importrules {

constexpr qint64 kScale = 10000;

// Number rule: empty is 0; the first '.' and then the first ',' are removed; the rest must be a
// whole, optionally signed 32-bit number. False when it is not.
bool wholeNumber(const QString& field, qint32* out);

// Price rule by DIV100, giving ten-thousandths. Digits beyond the fourth decimal are rounded
// half away from zero. `systemPoint` is the decimal separator used for a DIV100 outside 0-3.
bool price(const QString& field, int div100, qint64* out, QChar systemPoint = QLatin1Char('.'));

// New-lira rule: a price above 10000 becomes the whole part of price/10000, divided by 100.
qint64 newLira(qint64 price);

// Field 16: a whole, optionally signed decimal number; empty is 0.
bool decimalCode(const QString& field, qint64* out);

// The MS-DOS Turkish to Windows Turkish conversion of the twelve letters; other bytes stay.
QByteArray dosToWindows(const QByteArray& line);

// Ten-thousandths as decimal text ("-12.3400"), the form the database reads exactly.
QString decimalText(qint64 tenThousandths);

// A double (a fixed tare of the parameters) rounded to ten-thousandths.
qint64 fromDouble(double v);

bool fitsSmall(qint64 v);

// True when the bytes are Windows Turkish text: no byte the page leaves without a letter, and no
// UTF-8 encoded letter of the Latin pages (a lead byte C3h-C5h followed by 80h-BFh), which as
// Windows Turkish would read as "Ã", "Ä" or "Å" followed by a sign and never occurs in Turkish.
bool turkishText(const QByteArray& bytes);

}  // namespace importrules
