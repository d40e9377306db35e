#pragma once

#include <QString>

// Number reading and writing the way the command files and the scale list expect them: a value
// is the number at the start of a text (blanks skipped, junk after it ignored, no number = 0).
namespace textnum {

double val(const QString& text);
// Whole number, rounded half away from zero (beyond the 64-bit range: 0).
long long whole(double value);
// The digits of the whole number at the start of a text (blanks skipped, a sign dropped),
// without leading zeros; "0" when there is none. Exact for any length, unlike val().
QString leadingDigits(const QString& text);
// Zero-padded to at least `digits` digits; a negative number keeps its sign in front.
QString digits(long long value, int digits);
// Number to text with the leading blank that positive numbers get (" 201", "-3").
QString str(long long value);
// Spaces (only spaces) removed at both ends.
QString trimSpaces(const QString& text);

}  // namespace textnum
