/*
 * Parses and prints the status server's listen address. parse() splits the text into host and port
 * by its brackets or its single colon. It accepts only a plain decimal port up to 65535, and as
 * host only "localhost", a dotted IPv4 address with four parts, or a bracketed IPv6 address.
 * toString() writes the same form back, with brackets for IPv6.
 */
#include "web/ListenAddress.h"

namespace {

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool ListenAddress::parse(const QString& text, ListenAddress* out, QString* error) {
    const QString bad = QStringLiteral(
                            "Dinleme adresi \"%1\" geçersiz: ADRES:PORT bekleniyor "
                            "(ör. 127.0.0.1:8470 ya da [::1]:8470).")
                            .arg(text);
    QString hostText;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QStringLiteral("]:"));
        if (close < 0) return fail(error, bad);
        hostText = text.mid(1, close - 1);
        portText = text.mid(close + 2);
        if (!hostText.contains(QLatin1Char(':'))) return fail(error, bad);
    } else {
        const int colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0 || text.indexOf(QLatin1Char(':')) != colon) return fail(error, bad);
        hostText = text.left(colon);
        portText = text.mid(colon + 1);
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok, 10);
    // The first character must be a digit, which refuses forms such as "+80" that toUInt could
    // still read as a number.
    if (!ok || port > 65535 || portText.isEmpty() || !portText.at(0).isDigit())
        return fail(error, bad);

    QHostAddress host;
    // "localhost" in any case becomes the IPv4 loopback address and skips the dot count below.
    if (hostText.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        host = QHostAddress(QHostAddress::LocalHost);
    } else if (!host.setAddress(hostText) ||
               host.protocol() == QAbstractSocket::UnknownNetworkLayerProtocol) {
        return fail(error, bad);
    }
    // Dotted forms such as "127.1" are accepted by the system's parser; only full forms here, so
    // that what the log says is what was typed.
    if (host.protocol() == QAbstractSocket::IPv4Protocol && hostText.count(QLatin1Char('.')) != 3 &&
        hostText.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return fail(error, bad);
    out->host = host;
    out->port = static_cast<quint16>(port);
    return true;
}

QString ListenAddress::toString() const {
    if (host.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("[%1]:%2").arg(host.toString()).arg(port);
    return QStringLiteral("%1:%2").arg(host.toString()).arg(port);
}
