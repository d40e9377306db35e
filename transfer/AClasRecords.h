#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

struct PluFields;
namespace enc {
struct Fit;
}

// Datagrams and records of the ACLAS link: every exchange is one datagram of exactly 259 bytes,
// the command bytes, the data, then 00 bytes.
namespace aclas {

constexpr int kDatagramSize = 259;
constexpr int kPluRecordSize = 64;
constexpr quint16 kPort = 5001;

// The access codes of the scales: Tarvik.ini [ACLAS] AccessCodeA= and AccessCodeB=, eight
// hexadecimal digits each; a missing or malformed value gives 00000000.
QByteArray AccessCodeA();
QByteArray AccessCodeB();
QByteArray ParseAccessCode(const QString& hex);

// The bytes of command `index` (empty for the commands that carry only data, and for indexes
// the table does not hold). Command 0 carries the moment of sending; font commands 33-37 carry
// the block number.
QByteArray Command(int index, const QByteArray& codeA, const QByteArray& codeB,
                   const QDateTime& now = QDateTime(), int block = 0);
bool IsCommand(int index);
QByteArray Datagram(const QByteArray& command, const QByteArray& data);

// The 64-byte PLU record.
// fit (optional) tells what was cut and what cannot be carried (then the record must not go).
QByteArray PluRecord(const PluFields& f, enc::Fit* fit = nullptr);
// Message data of one message (empty text: nothing to send); number is KODU.
QByteArray MessageData(int number, const QString& text);
// Key block j (1..3): the keys (j-1)*84+1 .. j*84, three packed bytes each.
QByteArray KeyBlock(const QMap<int, qint64>& keys, int j);
// First block number of a font file: 16 for 8x24.fnt, 192 for 16x32.fnt, else 0.
int FirstFontBlock(const QString& fileName);

}  // namespace aclas
