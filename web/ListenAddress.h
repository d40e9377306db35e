#pragma once

#include <QHostAddress>
#include <QString>

// Where the status server listens: "ADDR:PORT", the address an IPv4 address, "localhost" or an
// IPv6 address in brackets ("[::1]:8470"). Port 0 asks the system for a free one.
struct ListenAddress {
    QHostAddress host = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 8470;

    static constexpr const char* kDefault = "127.0.0.1:8470";

    // False and the reason in Turkish for anything else.
    static bool parse(const QString& text, ListenAddress* out, QString* error);
    bool isLoopback() const { return host.isLoopback(); }
    QString toString() const;
};
