/*
 * Converts serial line settings to and from their stored text. text() joins the baud text, parity
 * letter, data bits and stop bits with commas. read() takes each part from a fixed position and
 * keeps the current value of any part it cannot match.
 */
#include "admin/SerialSettings.h"

const QStringList& SerialSettings::baudTexts() {
    static const QStringList t = {"1200 ", "2400 ", "4800 ", "9600 ", "14400",
                                  "19200", "28800", "38400", "57600"};
    return t;
}

const QStringList& SerialSettings::parityLetters() {
    static const QStringList t = {"N", "O", "E"};
    return t;
}

void SerialSettings::applyAstraPreset() {
    // There are nine entries, so size() - 2 is index 7, "38400"; stop bits are left as they were.
    baudIndex = baudTexts().size() - 2;
    dataBits = 8;
    parity = 0;
}

QString SerialSettings::text() const {
    // QStringList::value gives an empty text for an index out of range, so a bad baudIndex or
    // parity leaves its part empty instead of failing.
    return baudTexts().value(baudIndex) + QLatin1Char(',') + parityLetters().value(parity) +
           QLatin1Char(',') + QString::number(dataBits) + QLatin1Char(',') +
           QString::number(stopBits);
}

bool SerialSettings::read(const QString& s, QString* error) {
    QStringList bad;
    // Positions are fixed: baud in characters 0 to 4, parity at 6, data bits at 8, stop bits at
    // 10. For "2400 ,E,7,1" this gives "2400 " (index 1), "E" (2), 7 and 1.
    const int b = baudTexts().indexOf(s.left(5));
    if (b >= 0)
        baudIndex = b;
    else
        bad << QStringLiteral("baud");
    const int p = parityLetters().indexOf(s.mid(6, 1));
    if (p >= 0)
        parity = p;
    else
        bad << QStringLiteral("parity");
    // A text too short gives a null QChar, which fails the range check and is reported.
    const QChar d = s.size() > 8 ? s.at(8) : QChar();
    if (d >= QLatin1Char('5') && d <= QLatin1Char('8'))
        dataBits = d.digitValue();
    else
        bad << QStringLiteral("data bits");
    const QChar st = s.size() > 10 ? s.at(10) : QChar();
    if (st == QLatin1Char('1') || st == QLatin1Char('2'))
        stopBits = st.digitValue();
    else
        bad << QStringLiteral("stop bits");
    if (bad.isEmpty()) return true;
    if (error)
        *error = QStringLiteral(
                     "\"%1\" seri hat ayarı okunamadı (%2); okunamayan kısımlar "
                     "öndeğerinde kaldı.")
                     .arg(s, bad.join(QStringLiteral(", ")));
    return false;
}
