#pragma once

#include <QString>
#include <QStringList>

// The line settings a serial-link machine keeps in the IP column: the baud rate as five
// characters, ",", the parity letter, ",", the data bits, ",", the stop bits ("2400 ,E,7,1").
struct SerialSettings {
    int baudIndex = 1;  // position in baudTexts(): 2400
    int parity = 2;     // 0 none, 1 odd, 2 even
    int dataBits = 7;   // 5 to 8
    int stopBits = 1;   // 1 or 2

    static const QStringList& baudTexts();      // "1200 " ... "57600", as stored
    static const QStringList& parityLetters();  // "N", "O", "E"
    // The Astra scales' line: 38400 baud, 8 data bits, no parity.
    void applyAstraPreset();

    QString text() const;
    // Reads a stored text. The parts that cannot be read keep this object's values and make the
    // answer false; *error then says which part.
    bool read(const QString& stored, QString* error);
};
