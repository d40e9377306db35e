/*
 * Parses a four-part "baud,parity,bits,stop" text into PortSettings. `out` is written only when
 * every part is valid.
 */
#include "seriallink/PortSettings.h"

#include <QStringList>

bool PortSettings::parse(const QString& text, PortSettings& out) {
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    if (parts.size() != 4) return false;
    PortSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0) return false;
    const QString p = parts[1].trimmed().toUpper();
    // Parity is one letter in any case, so "n" becomes 'N'.
    if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p)) return false;
    s.parity = p.at(0).toLatin1();
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8) return false;
    const QString stop = parts[3].trimmed();
    // Stop bits are kept in tenths, so "1.5" gives 15. Any other spelling, such as "1.0", is
    // refused.
    if (stop == QLatin1String("1"))
        s.stopBits = 10;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = 15;
    else if (stop == QLatin1String("2"))
        s.stopBits = 20;
    else
        return false;
    out = s;
    return true;
}
