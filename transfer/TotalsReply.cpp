/*
 * Decodes the sales totals replies of two scale families from a read-exactly-n source and hands
 * each decoded record to a callback as it is read. Both readers pull fixed headers and bodies
 * through readOrThrow, so a short or failed read ends the parse with TransferError. The AC/BC
 * reader passes each block's text to ParseNumbers. TotalsLine formats a record for display, and
 * BufferReader turns a byte string into the same kind of source.
 */
#include "transfer/TotalsReply.h"

#include <memory>

#include "transfer/ScaleEncoding.h"
#include "transfer/TransferError.h"

namespace totals {

namespace {

// The size check also rejects a source that reports success but hands back more or fewer than n
// bytes.
QByteArray readOrThrow(const ReadExact& read, int n) {
    QByteArray out;
    if (!read(n, &out) || out.size() != n) throw TransferError(QStringLiteral("Read timed out."));
    return out;
}

int be16(const QByteArray& b, int o) {
    return static_cast<unsigned char>(b[o]) * 256 + static_cast<unsigned char>(b[o + 1]);
}

}  // namespace

bool ReadAstraXTTotals(const ReadExact& read, const OnRecord& onRecord) {
    // The first 4 bytes are skipped; only the length that follows drives the loop.
    readOrThrow(read, 4);
    const qint64 length = enc::ReadLe32(readOrThrow(read, 4), 0);
    if (length <= 0) return false;
    // A length of 50 gives 2 records; the remainder under 24 bytes is never read.
    const qint64 count = length / 24;
    for (qint64 i = 0; i < count; ++i) {
        readOrThrow(read, 8);
        const QByteArray nums = readOrThrow(read, 16);
        TotalsRecord r;
        r.plu = enc::FromBcd(nums.mid(0, 4));
        r.quantity = enc::FromBcd(nums.mid(4, 4));
        r.weight = enc::FromBcd(nums.mid(8, 4));
        r.amount = enc::FromBcd(nums.mid(12, 4));
        onRecord(r);
    }
    return true;
}

QList<qint64> ParseNumbers(const QByteArray& text) {
    QList<qint64> out;
    int start = 0;
    while (start < text.size()) {
        const int comma = text.indexOf(',', start);
        // Text after the last comma: blanks are allowed, anything else is a number without end.
        const QByteArray piece = (comma < 0 ? text.mid(start) : text.mid(start, comma - start));
        const QByteArray trimmed = piece.trimmed();
        // Without a comma the piece is the trailing tail: "1,2, " yields 1 and 2, and its blank
        // tail is dropped.
        if (comma < 0) {
            if (!trimmed.isEmpty())
                throw TransferError(QStringLiteral("'%1' is not a valid integer value")
                                        .arg(QString::fromLatin1(trimmed)));
            break;
        }
        bool ok = false;
        const qint64 v = trimmed.toLongLong(&ok);
        if (!ok)
            throw TransferError(QStringLiteral("'%1' is not a valid integer value")
                                    .arg(QString::fromLatin1(trimmed)));
        out << v;
        start = comma + 1;
    }
    return out;
}

bool ReadAcBc4000Totals(const ReadExact& read, const OnRecord& onRecord) {
    const QByteArray header = readOrThrow(read, 8);
    // Total 30 leaves 22 after the header; one 14-byte block (8 + 14) brings it to 0 and the loop
    // stops.
    qint64 total = be16(header, 6);
    if (total <= 8) return false;
    total -= 8;
    while (total > 8) {
        const QByteArray block = readOrThrow(read, 8);
        const int d = be16(block, 6);
        const QByteArray text = readOrThrow(read, d);
        const QList<qint64> nums = ParseNumbers(text);
        int i = 0;
        for (; i + 3 < nums.size(); i += 4) {
            TotalsRecord r;
            r.plu = nums[i];
            r.quantity = nums[i + 1];
            r.weight = nums[i + 2];
            r.amount = nums[i + 3];
            onRecord(r);
        }
        // A group cut short: its missing numbers do not convert.
        if (i < nums.size()) throw TransferError(QStringLiteral("'' is not a valid integer value"));
        total -= d + 8;
    }
    return true;
}

QString TotalsLine(const TotalsRecord& r) {
    QString s;
    for (qint64 v : {r.plu, r.quantity, r.weight, r.amount})
        s += QStringLiteral("%1").arg(v, 8, 10, QLatin1Char(' '));
    return s;
}

ReadExact BufferReader(const QByteArray& bytes) {
    auto pos = std::make_shared<int>(0);
    // pos is shared, so successive calls of the returned reader, and of its copies, advance one
    // cursor.
    return [bytes, pos](int n, QByteArray* out) {
        if (n < 0 || *pos + n > bytes.size()) return false;
        *out = bytes.mid(*pos, n);
        *pos += n;
        return true;
    };
}

}  // namespace totals
