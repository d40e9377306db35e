#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "seriallink/RowFit.h"

// Frames, data records and replies of the Astra serial protocol; no port involved.
class AstraProtocol {
public:
    // Exclusive-or of every byte, starting from 0.
    static char AstraBcc(const QByteArray& text);
    // Packed BCD of a digit text (odd length gets a leading 0, non-digits count as 0).
    static void AstraPackBcd(const QString& digits, QByteArray& out);
    // STX, content, ETX, BCC over content and ETX.
    static QByteArray frame(const QByteArray& content);
    // Content of a query: "1I" (PLU download) or "1P" (preset download).
    static QByteArray query(char letter);
    static QByteArray endOfTransmission();
    // Content of a data record: "1", 00h, length, data.
    static QByteArray dataRecord(const QByteArray& data);
    // The highest PLU number the record's three BCD bytes hold.
    static constexpr long long kMaxPlu = 999999;
    // The 55 PLU data bytes of an APL row. fit (optional): fields cut by the protocol's rules;
    // a PLU number above kMaxPlu is refused there (the row is not to be sent).
    static QByteArray pluData(const QStringList& row, int divisor, RowFit* fit = nullptr);
    // The 5 preset data bytes of a PDU row.
    static QByteArray presetData(const QStringList& row);

    struct Reply {
        bool accepted = true;
        QString reason;  // the fourth byte as text
    };
    // Third byte "0" means refused.
    static Reply parseReply(const QByteArray& bytes);
};
