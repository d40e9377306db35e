#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include "transfer/ScaleEncoding.h"

struct PluFields;

// Records and frames of the AC/BC 4000 link. A frame is a 4-byte type, the big-endian 32-bit
// length of the whole frame, then records; a record is a 4-byte type, the big-endian length of
// its data, then the data (comma-terminated text fields).
namespace acbc {

constexpr int kBatchSize = 50;
constexpr int kReplySize = 20;

// Frame and record types.
QByteArray OpenCloseType();            // 10 00 00 00
QByteArray PluType();                  // 10 01 00 00
QByteArray DeleteAllType();            // 00 01 00 00
QByteArray StoreType();                // 10 02 00 00
QByteArray MessageType(int mesajTip);  // 10 03 / 10 04 / 10 05 00 00
QByteArray KeyType();                  // 10 24 00 00

QByteArray Be32(qint64 v);
QByteArray Record(const QByteArray& type, const QByteArray& data);
// A whole frame of records already joined.
QByteArray Frame(const QByteArray& type, const QByteArray& records);
QByteArray OpenFrame();  // 10 00 00 00 00 00 00 00 (also the close frame)

// Two hexadecimal characters of a font setting (PLUFONT, MAGAZAFONT, EXTRAnFONT).
QByteArray FontCode(const QVariant& font);
// "\x0D\x" + font code, as text.
QByteArray FontPrefix(const QVariant& font);

// The price text: "," to "."; one decimal gets a "0" and loses the point, two lose the point,
// more keep it; none gets "00". 12,5 and 12.50 give 1250, 12 gives 1200.
QByteArray PriceText(const QString& price);

struct PluExtras {
    QVariant fiatChange;    // VARPARAM.FIATCHANGE
    QVariant pluFont;       // VARPARAM.PLUFONT
    bool producer = false;  // Ac4000_Urt_fl: fields 86-90
    QVariant ustLimit, altLimit, kasaMiktar, urunMiktar, araToplamKodu;
};

// The PLU record's text line as staged and sent. A line break inside a stored value (which a
// line of the staging file cannot hold, nor a field of the record) goes as a space; every other
// character, "@" included, goes as stored. fit (optional): the fields cut to their width.
QByteArray PluLine(const PluFields& f, const PluExtras& x, enc::Fit* fit = nullptr);
// The staged line as the data of a PLU record.
QByteArray PluRecordFromLine(const QByteArray& line);
// Whether a staged line has the shape of a PLU line of this family (comma-terminated fields,
// at least the 85 of the record): a resend sends nothing else.
bool IsPluLine(const QByteArray& line);

QByteArray DeleteAllRecord();  // 00 01 00 00, length 2, "0,"
// KODU,"\x0D\xFF<text with every CR LF as \x0D\xFF>  ",
QByteArray MessageRecord(int kodu, const QVariant& font, const QString& text);
// 1,"\x0D\xFF<name>","\x0D\xFF<address>",   (first 45 characters each, Turkish upper case)
QByteArray StoreRecord(const QVariant& font, const QString& name, const QString& address);
// Key code of key i (1-based) on machine type 0 (AC) or 1 (BC).
int KeyCode(int i, bool typeZero);
// All key records: N = 88 (type 0) or 80 (type 1), PLU number from keys (0 when missing).
QByteArray KeyRecords(const QMap<int, qint64>& keys, bool typeZero);

// The counts of a 20-byte reply: present when the little-endian value at 6-7 is above 0; sent
// from 13-14 and received from 15-16, each v - 6 * (v div 16).
struct ReplyCounts {
    bool present = false;
    int sent = 0;
    int received = 0;
};
ReplyCounts ParseReply(const QByteArray& reply20);

}  // namespace acbc
