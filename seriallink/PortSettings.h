#pragma once

#include <QString>

// A settings text of the scale list: baud rate, parity, data bits, stop bits ("9600,N,8,1").
struct PortSettings {
    int baud = 9600;
    char parity = 'N';  // N, E, O, M or S
    int dataBits = 8;
    int stopBits = 10;  // tenths: 10, 15 or 20

    // False when the text does not hold a usable setting.
    static bool parse(const QString& text, PortSettings& out);
};
