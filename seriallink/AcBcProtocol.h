#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "seriallink/RowFit.h"

// Frames and bodies of the AC/BC 3000 serial protocol; no port involved.
class AcBcProtocol {
public:
    // 7Fh exclusive-or every byte of `text`.
    static char AcBcBcc(const QByteArray& text);
    // STX, body, ETX, BCC over body and ETX.
    static QByteArray frame(const QByteArray& body);
    // Two-character code per name character; characters without a code are dropped.
    static QByteArray AcBcNameCodes(const QString& name);
    // The highest PLU number the record's four-digit field holds.
    static constexpr long long kMaxPlu = 9999;
    // PLU record body from a command row (field n = cmd n). `urtc` drops the label format.
    // fit (optional): fields cut by the protocol's rules; a PLU number above kMaxPlu is
    // refused there (the body is not to be sent: a cut number is another article).
    static QByteArray pluBody(const QStringList& row, bool urtc, int divisor,
                              RowFit* fit = nullptr);
    // Turkish upper case of a name: i to İ, ı to I, ç ğ ö ş ü to Ç Ğ Ö Ş Ü, a-z to A-Z.
    static QString turkishUpper(const QString& name);
    // Preset key body from a PDU row.
    static QByteArray presetBody(const QStringList& row);
    // OLVADO.RAP lines from the collected report bytes: STX starts a new line, digits are kept,
    // everything else is dropped.
    static QStringList reportLines(const QByteArray& buffer);
    // The file bytes of those lines, each ended by CR LF.
    static QByteArray reportFile(const QByteArray& buffer);
};
