/*
 * Converts between text and numbers for the command files and the scale list. val reads the
 * leading number, whole rounds it to an integer, and the other functions format or trim text.
 */
#include "seriallink/TextNumbers.h"

#include <cmath>

namespace textnum {

double val(const QString& text) {
    QString num;
    bool point = false;
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Whitespace is skipped anywhere, even between digits, so "1 2.5" reads as 12.5.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            continue;
        // A sign counts only before any other character, so "--5" stops after the first "-" and
        // gives 0.
        if (!any && num.isEmpty() && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            num += c;
            continue;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            num += c;
            any = true;
            continue;
        }
        // Only the first point is taken, so "1.2.3" reads as 1.2.
        if (c == QLatin1Char('.') && !point) {
            num += c;
            point = true;
            continue;
        }
        break;
    }
    if (!any) return 0.0;
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

long long whole(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::round(value);
    // Values at or beyond about 9.2e18 give 0 rather than overflow the cast.
    if (r >= 9.2e18 || r <= -9.2e18) return 0;
    return static_cast<long long>(r);
}

QString leadingDigits(const QString& text) {
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) ++i;
    QString d;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        d += text.at(i);
    while (d.size() > 1 && d.startsWith(QLatin1Char('0'))) d.remove(0, 1);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

QString digits(long long value, int width) {
    // The sign goes before the padding, so -5 with width 3 gives "-005".
    const QString d =
        QString::number(value < 0 ? -value : value).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + d : d;
}

QString str(long long value) {
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

QString trimSpaces(const QString& text) {
    int b = 0;
    int e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' ')) --e;
    return text.mid(b, e - b);
}

}  // namespace textnum
