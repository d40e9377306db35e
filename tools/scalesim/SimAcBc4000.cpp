/*
 * Implements the AC/BC 4000 exchange on top of the TCP scale base. handle cuts whole units out of
 * one connection's buffered bytes by the big-endian length in bytes 4-7, records each unit and
 * builds the replies with Reply and TotalsReply. The totals and the acknowledgement count are
 * shared with callers under mutex_; an acknowledgement unit raises the count and empties the
 * totals. records reads the recorded frames again and splits them into records.
 */
#include "tools/scalesim/SimAcBc4000.h"

namespace scalesim {

namespace {
// Reads four bytes most significant first; the caller must keep o + 4 within b.
quint32 be32(const QByteArray& b, int o) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[o + i]);
    return v;
}
// Puts the tens in the high hex digit and the units in the low one: 23 gives 0x23.
int packed(int count) {
    return (count / 10) * 16 + count % 10;
}
}  // namespace

SimAcBc4000::~SimAcBc4000() {
    stop();
}

QByteArray SimAcBc4000::Reply(int count) {
    // Twenty zero bytes; a count of 0 leaves the reply all zero.
    QByteArray r(20, '\0');
    if (count > 0) {
        r[6] = 1;
        const int p = packed(count);
        // Low byte first, written twice, in 13-14 and 15-16. Example: 12 records give packed 0x12,
        // so bytes 13 and 15 are 0x12 and bytes 14 and 16 are 0.
        r[13] = static_cast<char>(p & 0xFF);
        r[14] = static_cast<char>(p >> 8);
        r[15] = static_cast<char>(p & 0xFF);
        r[16] = static_cast<char>(p >> 8);
    }
    return r;
}

QByteArray SimAcBc4000::TotalsReply(const QList<SimTotals>& totals) {
    QByteArray text;
    for (const SimTotals& t : totals)
        text += QByteArray::number(t.plu) + ',' + QByteArray::number(t.quantity) + ',' +
                QByteArray::number(t.weightGrams) + ',' + QByteArray::number(t.amountCents) + ',';
    // With no totals the reply is the header alone, its total length 8.
    if (totals.isEmpty()) return QByteArray::fromHex("2031000000000008");
    // The inner block header repeats the first six bytes and carries the text length big-endian in
    // bytes 6-7. Example: one entry 7,2,500,1250 makes the 13-byte text "7,2,500,1250,", a 21-byte
    // block and a total of 29 in the outer header.
    QByteArray block = QByteArray::fromHex("203100000000");
    block += static_cast<char>(text.size() >> 8);
    block += static_cast<char>(text.size() & 0xFF);
    block += text;
    const int total = 8 + block.size();
    QByteArray r = QByteArray::fromHex("203100000000");
    r += static_cast<char>(total >> 8);
    r += static_cast<char>(total & 0xFF);
    return r + block;
}

void SimAcBc4000::setTotals(const QList<SimTotals>& totals) {
    QMutexLocker lock(&mutex_);
    totals_ = totals;
}

int SimAcBc4000::acknowledgements() const {
    QMutexLocker lock(&mutex_);
    return acks_;
}

QList<QPair<QByteArray, QByteArray>> SimAcBc4000::records() const {
    QList<QPair<QByteArray, QByteArray>> out;
    for (const ReceivedFrame& f : frames()) {
        // Totals requests and acknowledgements carry no records.
        if (f.bytes.startsWith(QByteArray::fromHex("2031")) ||
            f.bytes.startsWith(QByteArray::fromHex("0031")))
            continue;
        // Records follow the 8-byte unit header; each has a 4-byte type, a 4-byte length, then
        // that many data bytes (mid clips a length that runs past the end).
        int o = 8;
        while (o + 8 <= f.bytes.size()) {
            const int len = static_cast<int>(be32(f.bytes, o + 4));
            out << qMakePair(f.bytes.mid(o, 4), f.bytes.mid(o + 8, len));
            o += 8 + len;
        }
    }
    return out;
}

QByteArray SimAcBc4000::handle(Conn& c, bool* drop) {
    QByteArray reply;
    const Fault f = fault();
    // Each pass takes one whole unit; a partial unit stays in c.pending until more bytes come.
    while (c.pending.size() >= 8) {
        // Open and close frames carry 0 in their length field.
        const quint32 length = qMax<quint32>(be32(c.pending, 4), 8);
        const quint8 t0 = static_cast<quint8>(c.pending[0]), t1 = static_cast<quint8>(c.pending[1]);
        // The check runs before the frame is complete. Example with param 3: as soon as the buffer
        // holds three whole records, the connection drops without recording or answering the
        // frame.
        if (t0 == 0x10 && t1 == 0x01 && f == Fault::DropMidBatch) {
            // Count the records that have arrived so far.
            int o = 8, n = 0;
            while (o + 8 <= c.pending.size()) {
                o += 8 + static_cast<int>(be32(c.pending, o + 4));
                if (o <= c.pending.size()) ++n;
            }
            if (n >= faultParam()) {
                *drop = true;
                return reply;
            }
        }
        if (static_cast<quint32>(c.pending.size()) < length) break;
        const QByteArray frame = c.pending.left(static_cast<int>(length));
        c.pending.remove(0, frame.size());
        recordFrame(c.index, t0, frame);
        if (t0 == 0x00 && t1 == 0x31) {  // totals acknowledgement
            QMutexLocker lock(&mutex_);
            ++acks_;
            totals_.clear();
            continue;
        }
        if (t0 == 0x10 && (t1 == 0x03 || t1 == 0x04 || t1 == 0x05)) continue;  // messages
        if (f == Fault::Silent) continue;
        // Sends seven bytes instead of a reply, then closes the connection.
        if (f == Fault::MalformedReply) {
            *drop = true;
            return reply + QByteArray(7, '\x01');
        }
        if (t0 == 0x20 && t1 == 0x31) {
            QMutexLocker lock(&mutex_);
            reply += TotalsReply(totals_);
            continue;
        }
        // An 8-byte open or close frame counts 0 records and gets the all-zero reply.
        int records = 0;
        for (int o = 8; o + 8 <= frame.size(); o += 8 + static_cast<int>(be32(frame, o + 4)))
            ++records;
        const QByteArray r = Reply(records);
        // Only the second copy, bytes 15-16, reports one record fewer.
        if (f == Fault::CountMismatch && records > 0) {
            QByteArray m = r;
            const int p = packed(records - 1);
            m[15] = static_cast<char>(p & 0xFF);
            m[16] = static_cast<char>(p >> 8);
            reply += m;
        } else {
            reply += r;
        }
    }
    return reply;
}

}  // namespace scalesim
