#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Frames and bodies of the AC/BC 3000 serial protocol; no port involved.
class AcBcProtocol {
public:
    // 7Fh exclusive-or every byte of `text`.
    static char AcBcBcc(const QByteArray& text);
    // STX, body, ETX, BCC over body and ETX.
    static QByteArray frame(const QByteArray& body);
    // Two-character code per name character; characters without a code are dropped.
    static QByteArray AcBcNameCodes(const QString& name);
    // PLU record body from a command row (field n = cmd n). `urtc` drops the label format.
    static QByteArray pluBody(const QStringList& row, bool urtc, int divisor);
    // Preset key body from a PDU row.
    static QByteArray presetBody(const QStringList& row);
    // OLVADO.RAP lines from the collected report bytes: STX starts a new line, digits are kept,
    // everything else is dropped.
    static QStringList reportLines(const QByteArray& buffer);
    // The file bytes of those lines, each ended by CR LF.
    static QByteArray reportFile(const QByteArray& buffer);
};
