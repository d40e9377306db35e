#pragma once

#include <QString>

// Formats a number against a mask of '0' and '#': right-aligned in a field as wide as the mask
// (with two decimals when the mask holds a '.'), then digits are kept and any other character
// becomes "0" under a mask '0' and nothing otherwise. "00000#" turns 42 into 000042,
// "####0000.00" turns 12.5 into 001250. The sign is lost; a wider value keeps all its digits.
QString MaskNum(const QString& mask, int value);
QString MaskNum(const QString& mask, qint64 value);
QString MaskNum(const QString& mask, double value);  // rounded when the mask has no '.'
// Removes commas, asterisks, semicolons and exclamation marks.
QString CleanText(const QString& text);
// Raises the letters a to z only; every other character stays.
QString UpperAZ(const QString& text);
