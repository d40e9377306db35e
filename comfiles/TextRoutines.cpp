#include <QtMath>
#include <algorithm>

#include "comfiles/TextRoutines.h"

namespace {

// Keeps the digits of `formatted`; anywhere else puts "0" where the mask has '0'. A number wider
// than the mask has the mask under its right end, so its point never meets a '0' of the mask.
QString applyMask(const QString& mask, const QString& formatted) {
    const int shift = std::max(0, static_cast<int>(formatted.size() - mask.size()));
    QString out;
    for (int i = 0; i < formatted.size(); ++i) {
        const QChar c = formatted.at(i);
        const int m = i - shift;
        if (c.isDigit() && c.unicode() < 128)
            out += c;
        else if (m >= 0 && mask.at(m) == QLatin1Char('0'))
            out += QLatin1Char('0');
    }
    return out;
}

}  // namespace

QString MaskNum(const QString& mask, qint64 value) {
    if (mask.contains(QLatin1Char('.'))) return MaskNum(mask, static_cast<double>(value));
    return applyMask(mask, QStringLiteral("%1").arg(value, mask.size()));
}

QString MaskNum(const QString& mask, int value) {
    return MaskNum(mask, static_cast<qint64>(value));
}

QString MaskNum(const QString& mask, double value) {
    if (!mask.contains(QLatin1Char('.'))) return MaskNum(mask, qRound64(value));
    return applyMask(mask, QStringLiteral("%1").arg(value, mask.size(), 'f', 2));
}

QString CleanText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(',') && c != QLatin1Char('*') && c != QLatin1Char(';') &&
            c != QLatin1Char('!'))
            out += c;
    return out;
}

QString UpperAZ(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return out;
}
