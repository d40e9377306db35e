/*
 * Parses, normalizes and shapes IPv4 text for the machine dialogs. parse is the only validator:
 * padded and plain rebuild its four numbers and return the text unchanged when it fails.
 * reshapeTyped shapes the text as it is typed.
 */
#include "admin/NetAddress.h"

#include <QStringList>

namespace netaddr {

bool parse(const QString& text, int parts[4]) {
    const QStringList p = text.split(QLatin1Char('.'));
    if (p.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        const QString s = p[i].trimmed();
        // At most three characters per part, so "0255" fails even though its value fits.
        if (s.isEmpty() || s.size() > 3) return false;
        for (QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        // Decimal conversion, so "010" is 10.
        const int n = s.toInt();
        if (n > 255) return false;
        parts[i] = n;
    }
    return true;
}

bool isValid(const QString& text) {
    int p[4];
    return parse(text, p);
}

QString padded(const QString& text) {
    int p[4];
    if (!parse(text, p)) return text;
    QStringList out;
    for (int n : p) out << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    return out.join(QLatin1Char('.'));
}

QString plain(const QString& text) {
    int p[4];
    if (!parse(text, p)) return text;
    QStringList out;
    for (int n : p) out << QString::number(n);
    return out.join(QLatin1Char('.'));
}

bool reshapeTyped(QString* text, int* pos) {
    QString out;
    int groups = 1, digits = 0, cursor = *pos;
    for (int i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        if (c == QLatin1Char('.')) {
            if (++groups > 4) return false;
            digits = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // A fourth digit in a row puts a dot before it, so "1921" becomes "192.1". The cursor
            // moves one place right when the dot goes in before it, for example from 4 to 5.
            if (digits == 3) {
                if (++groups > 4) return false;
                out += QLatin1Char('.');
                if (i < *pos) ++cursor;
                digits = 0;
            }
            ++digits;
        } else {
            return false;
        }
        out += c;
    }
    *text = out;
    *pos = cursor;
    return true;
}

QString invalidMessage(const QString& text) {
    return QStringLiteral(
               "\"%1\" geçerli bir IP adresi değil !\rAdres 0 ile 255 arasında dört "
               "sayıdan oluşmalı (örnek 192.168.001.010).")
        .arg(text);
}

}  // namespace netaddr
