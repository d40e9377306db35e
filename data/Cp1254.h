#pragma once

#include <QByteArray>
#include <QString>

// Windows-1254 (Turkish) is the code page of the database, the exchange files, the logs and every
// text on the wire. Bytes that the code page leaves undefined map to the C1 control of the same
// value so that any byte string survives a round trip.
namespace cp1254 {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// One character; characters the code page cannot hold become '?'.
char encodeChar(QChar c);
QChar decodeChar(unsigned char b);

}  // namespace cp1254
