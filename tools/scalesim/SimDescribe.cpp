/*
 * Turns one received unit or datagram into a short line for a log, with one function per scale
 * protocol. Each function reads the type bytes, takes fields at fixed offsets, and falls back to a
 * hex or size line for a kind it does not know. Small helpers decode packed decimal, read 32-bit
 * integers in either byte order, render single-byte text and shorten long lists.
 */
#include "tools/scalesim/SimDescribe.h"

#include <QStringList>

namespace scalesim {

namespace {

// Each byte holds two decimal digits, high nibble first, so the bytes 12 50 give 1250; an empty
// array gives 0.
qint64 bcd(const QByteArray& b) {
    qint64 v = 0;
    for (char c : b) {
        const int x = static_cast<unsigned char>(c);
        v = v * 100 + (x >> 4) * 10 + (x & 0x0F);
    }
    return v;
}

// The caller must keep o + 4 within b.
quint32 le32(const QByteArray& b, int o) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[o + i]);
    return v;
}

// The same read as le32, most significant byte first.
quint32 be32(const QByteArray& b, int o) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[o + i]);
    return v;
}

// Windows-1254 text, readable enough for a log line (the Turkish letters of the scales).
QString text(const QByteArray& b) {
    static const ushort high[] = {0xC7, 0xD0, 0xD6, 0xDC, 0xDD, 0xDE,
                                  0xE7, 0xF0, 0xF6, 0xFC, 0xFD, 0xFE};
    static const ushort uni[] = {0xC7, 0x11E, 0xD6, 0xDC, 0x130, 0x15E,
                                 0xE7, 0x11F, 0xF6, 0xFC, 0x131, 0x15F};
    QString s;
    for (char c : b) {
        const ushort u = static_cast<unsigned char>(c);
        // Bytes below 0x20 show as '.'; the others are taken as their Latin-1 code point unless
        // the table below replaces them.
        QChar out = u < 0x20 ? QChar('.') : QChar(u);
        // The table is searched linearly; a byte not in it keeps its Latin-1 value.
        for (int i = 0; i < 12; ++i)
            if (u == high[i]) out = QChar(uni[i]);
        s += out;
    }
    return s;
}

// Example: ten items with most 8 show the first eight, then ", ... (10 in all)".
QString list(const QStringList& items, int most = 8) {
    QString s = items.mid(0, most).join(QStringLiteral(", "));
    if (items.size() > most) s += QStringLiteral(", ... (%1 in all)").arg(items.size());
    return s;
}

}  // namespace

QString DescribeAstraXT(const QByteArray& u) {
    // Shorter than a header: the bytes are shown as hex.
    if (u.size() < 8) return QStringLiteral("short unit %1").arg(QString::fromLatin1(u.toHex(' ')));
    const quint8 type = static_cast<quint8>(u[0]);
    const QByteArray body = u.mid(8);
    switch (type) {
        case 0x80:
            return QStringLiteral("open");
        case 0x81:
            return QStringLiteral("close");
        case 0x61:
            return QStringLiteral("totals request");
        case 0x11:
            return QStringLiteral("clear totals");
        case 0x00:
            // A 4-byte body holds the packed-decimal PLU to delete; any other body size is named
            // trailer.
            return body.size() == 4 ? QStringLiteral("delete PLU %1").arg(bcd(body))
                                    : QStringLiteral("trailer");
        case 0x30: {
            QStringList plus;
            // In each 117-byte record, the PLU is packed decimal at bytes 8-11 and the name is the
            // 20 bytes at 96.
            for (int o = 0; o + 117 <= body.size(); o += 117)
                plus << QStringLiteral("%1 %2")
                            .arg(bcd(body.mid(o + 8, 4)))
                            .arg(text(body.mid(o + 96, 20)).trimmed());
            return QStringLiteral("PLU batch of %1: %2").arg(plus.size()).arg(list(plus, 4));
        }
        case 0x33:
        case 0x34: {
            // The text length is a 16-bit little-endian value at body bytes 12-13; a body shorter
            // than 14 gives an empty text.
            const int n = body.size() >= 14 ? (static_cast<unsigned char>(body[12]) |
                                               (static_cast<unsigned char>(body[13]) << 8))
                                            : 0;
            // The message number is the packed-decimal byte at 11, and the text starts at 16.
            return QStringLiteral("message type %1 number %2: %3")
                .arg(type == 0x33 ? 2 : 3)
                .arg(bcd(body.mid(11, 1)))
                .arg(text(body.mid(16, n)).trimmed());
        }
        case 0x36: {
            QStringList keys;
            // Each key entry is 14 bytes with six data bytes at offset 8. It is listed only when
            // data byte 1 is 01 and the packed PLU in bytes 3-5 is not zero; byte 0 gives the key
            // number.
            for (int o = 0; o + 14 <= body.size(); o += 14) {
                const QByteArray d = body.mid(o + 8, 6);
                if (d[1] == 0x01 && bcd(d.mid(3, 3)) != 0)
                    keys << QStringLiteral("key %1: PLU %2")
                                .arg(static_cast<unsigned char>(d[0]))
                                .arg(bcd(d.mid(3, 3)));
            }
            return QStringLiteral("key layout, %1")
                .arg(keys.isEmpty() ? QStringLiteral("all empty") : list(keys));
        }
        case 0x5A:
            // The body is read as one 2-byte and four 1-byte packed-decimal fields, the
            // single-byte ones padded to two digits.
            return QStringLiteral("date %1-%2-%3 %4:%5")
                .arg(bcd(body.mid(0, 2)))
                .arg(bcd(body.mid(2, 1)), 2, 10, QLatin1Char('0'))
                .arg(bcd(body.mid(3, 1)), 2, 10, QLatin1Char('0'))
                .arg(bcd(body.mid(4, 1)), 2, 10, QLatin1Char('0'))
                .arg(bcd(body.mid(5, 1)), 2, 10, QLatin1Char('0'));
        default:
            return QStringLiteral("unit type %1, %2 bytes")
                .arg(type, 2, 16, QLatin1Char('0'))
                .arg(le32(u, 4));
    }
}

QString DescribeAcBc4000(const QByteArray& u) {
    if (u.size() < 8) return QStringLiteral("short unit");
    // The first two bytes as uppercase hex choose the kind, for example "1001".
    const QByteArray t = u.left(2).toHex().toUpper();
    QStringList records;
    // Records are split for every kind before the kind is chosen. A PLU frame keeps the first
    // comma-separated field of each record, and other kinds keep the first three.
    for (int o = 8; o + 8 <= u.size();) {
        const int len = static_cast<int>(be32(u, o + 4));
        const QList<QByteArray> fields = u.mid(o + 8, len).split(',');
        records << text(fields.mid(0, t == "1001" ? 1 : 3).join(','));
        o += 8 + len;
    }
    if (t == "1000") return QStringLiteral("open or close");
    if (t == "1001")
        return QStringLiteral("PLU frame of %1: PLU %2").arg(records.size()).arg(list(records));
    if (t == "0001") return QStringLiteral("delete all PLUs");
    if (t == "1002") return QStringLiteral("store name and address: %1").arg(list(records));
    if (t == "1003" || t == "1004" || t == "1005")
        return QStringLiteral("messages of type %1: %2").arg(t.at(3) - '2').arg(list(records));
    if (t == "1024") return QStringLiteral("key layout of %1 keys").arg(records.size());
    if (t == "2031") return QStringLiteral("totals request");
    if (t == "0031") return QStringLiteral("totals acknowledged");
    return QStringLiteral("frame type %1, %2 bytes")
        .arg(QString::fromLatin1(u.left(4).toHex(' ')))
        .arg(u.size());
}

QString DescribeAClas(const QByteArray& d) {
    if (d.isEmpty()) return QStringLiteral("empty datagram");
    // The first three bytes as uppercase hex choose the kind. The clear-all prefix is tested
    // before the general 0E0400 step, which would otherwise match it.
    const QByteArray h = d.left(3).toHex().toUpper();
    const quint8 b0 = static_cast<quint8>(d[0]);
    if (h == "0E0100")
        return QStringLiteral("open (access code %1)")
            .arg(QString::fromLatin1(d.mid(3, 4).toHex()));
    if (h == "0E0200")
        return QStringLiteral("end (access code %1)").arg(QString::fromLatin1(d.mid(3, 4).toHex()));
    if (h == "0E0300") return QStringLiteral("second opening command");
    if (h == "0E1000") return QStringLiteral("third font command");
    // fromHex skips the space, so the prefix is the seven bytes 0E 04 00 00 04 FF 07.
    if (d.startsWith(QByteArray::fromHex("0E040000 04FF07")))
        return QStringLiteral("clear all PLUs");
    if (h == "0E0400")
        return QStringLiteral("fixed step %1").arg(QString::fromLatin1(d.mid(3, 4).toHex()));
    if (b0 == 0x77)
        return QStringLiteral("fixed step 77 %1").arg(static_cast<int>(d.size() > 1 ? d[1] : 0));
    if (h == "0B0000") {
        QStringList plus;
        // Records are 64 bytes each after a 3-byte header, and all-zero records are left out. The
        // name is the first 36 bytes, and the packed PLU is the 3 bytes after it.
        for (int o = 3; o + 64 <= d.size(); o += 64)
            if (d.mid(o, 64) != QByteArray(64, '\0'))
                plus << QStringLiteral("%1 %2")
                            .arg(bcd(d.mid(o + 36, 3)))
                            .arg(text(d.mid(o, 36)).trimmed());
        return QStringLiteral("PLU datagram of %1: %2").arg(plus.size()).arg(list(plus, 4));
    }
    // Shows one more than the packed byte at 1.
    if (b0 == 0x62) return QStringLiteral("message number %1").arg(bcd(d.mid(1, 1)) + 1);
    if (h == "02F603")
        return QStringLiteral("store address: %1")
            .arg(text(d.mid(10)).remove(QChar('.')).trimmed());
    // FF in byte 3 marks a key sequence step; it must be tested before the store-name rule that
    // shares the prefix.
    if (h == "02F703" && static_cast<quint8>(d[3]) == 0xFF)
        return QStringLiteral("key sequence step");
    if (h == "02F703")
        return QStringLiteral("store name: %1").arg(text(d.mid(10)).remove(QChar('.')).trimmed());
    if (h == "02F803" || h == "02F903" || h == "02FA03")
        return QStringLiteral("key block %1").arg(static_cast<quint8>(d[1]) - 0xF7);
    if (b0 == 0x03 || b0 == 0x04 || b0 == 0x05 || b0 == 0x06 || b0 == 0x95)
        return QStringLiteral("font block %1")
            .arg(static_cast<quint8>(d[1]), 2, 16, QLatin1Char('0'));
    return QStringLiteral("datagram %1 ...").arg(QString::fromLatin1(d.left(8).toHex(' ')));
}

}  // namespace scalesim
