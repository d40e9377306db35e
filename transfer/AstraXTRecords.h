#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

#include "transfer/ScaleEncoding.h"

class DataSet;

// The columns of one PLUTABLE row that the network scale records use; a null column is an
// invalid QVariant.
struct PluFields {
    QVariant PLUKODU, PLUISMI, ITEMKOD, FIXWEIGHT, TARE, SHELF_LIFE, PRICE, WEIGHT_MODE, TARIHTIPI,
        BARTYPE, POSBARKOD, POSFLAG, POSCODE, SALESMES1, SALESMES2, ARTICLEFNT1, FUTPLU_INT1;
    static PluFields fromDataSet(const DataSet& plu);
};

// Records and frames of the Astra XT link. Frames start with an 8-byte header (type, 00 00 00,
// little-endian 32-bit length of what follows).
namespace astraxt {

constexpr int kPluRecordSize = 117;
constexpr int kBatchSize = 50;
constexpr quint16 kPort = 50021;

QByteArray FrameHeader(char type, qint64 length);
QByteArray OpenFrame();   // 80 00 00 00 00 00 00 00
QByteArray CloseFrame();  // 81 00 00 00 00 00 00 00
// Header of a batch of PLU records: 30 00 00 00 and records x 117.
QByteArray BatchHeader(int records);

// Font byte of a PLU name font (null or unknown: 0D) and of a message font (null or unknown: 03).
char PluFontCode(const QVariant& font);
char MessageFontCode(const QVariant& font);

// The 117-byte PLU record as the staging file holds it: "@" where the wire carries 0D
// (offset 93, and offset 94 when the font code is 0D). fiatChange: VARPARAM.FIATCHANGE.
// fit (optional) tells what was cut and what cannot be carried (then the record must not go).
QByteArray PluRecord(const PluFields& f, const QVariant& fiatChange, enc::Fit* fit = nullptr);
// A staged record as it goes on the wire: "@" at offsets 93 and 94 become 0D.
QByteArray ToWire(QByteArray stagedRecord);

// 00 00 00 00 04 00 00 00 and the PLU number as 4 BCD bytes.
QByteArray DeleteFrame(const QString& pluNo);

// Message frame of a MESAJLAR row of type 2 ("3") or 3 ("4"); empty for any other type.
QByteArray MessageFrame(int mesajTip, int kodu, const QVariant& font, const QString& text);

// Key layout frame (1248 bytes) from key position -> PLU number (positions 1..64).
QByteArray KeyLayoutFrame(const QMap<int, qint64>& keys);
// Up to six digits of a PLU number as three packed BCD bytes (123456 -> 12 34 56).
QByteArray KeyPluBcd(qint64 plu);

// Date frame: 5A 00 00 00 04 00 00 00, year (2 BCD bytes), month, day, hour, minute, 00 00.
QByteArray DateFrame(const QDateTime& when);

}  // namespace astraxt
