/*
 * Implements the Astra XT exchange on top of the TCP scale base. handle skips line ends, cuts
 * whole units by the little-endian length in the header, records each unit and answers it with Ack
 * or TotalsReply according to its type. The fault decides whether units are answered and what
 * counts appear. The totals and the clear count are shared with callers under mutex_; a clear unit
 * empties the totals. pluRecords reads the recorded batch frames again and splits them into
 * 117-byte records.
 */
#include "tools/scalesim/SimAstraXT.h"

namespace scalesim {

namespace {

// Reads four bytes least significant first; o + 4 must lie within b.
quint32 le32(const QByteArray& b, int o) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[o + i]);
    return v;
}

void putLe(QByteArray& b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes eight decimal digits, two per byte, most significant first: 1250 gives 00 00 12 50.
// Digits beyond eight are lost.
QByteArray bcd4(qint64 v) {
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        const int two = static_cast<int>(v % 100);
        out[i] = static_cast<char>(((two / 10) << 4) | (two % 10));
        v /= 100;
    }
    return out;
}

}  // namespace

SimAstraXT::~SimAstraXT() {
    stop();
}

// Sixteen bytes: the type, three zeros, the length 8 little-endian, four zeros, then sent and
// received as 16-bit little-endian values.
QByteArray SimAstraXT::Ack(quint8 type, int sent, int received) {
    QByteArray r;
    r += static_cast<char>(type);
    r += QByteArray(3, '\0');
    putLe(r, 8, 4);
    r += QByteArray(4, '\0');
    putLe(r, static_cast<quint32>(sent), 2);
    putLe(r, static_cast<quint32>(received), 2);
    return r;
}

// Each entry is 8 zero bytes and four 4-byte packed-decimal fields, 24 bytes in all, so the length
// field is 24 times the number of entries.
QByteArray SimAstraXT::TotalsReply(const QList<SimTotals>& totals) {
    QByteArray r("a\0\0\0", 4);
    putLe(r, static_cast<quint32>(24 * totals.size()), 4);
    for (const SimTotals& t : totals) {
        r += QByteArray(8, '\0');
        r += bcd4(t.plu) + bcd4(t.quantity) + bcd4(t.weightGrams) + bcd4(t.amountCents);
    }
    return r;
}

void SimAstraXT::setTotals(const QList<SimTotals>& totals) {
    QMutexLocker lock(&mutex_);
    totals_ = totals;
}

QList<SimTotals> SimAstraXT::totals() const {
    QMutexLocker lock(&mutex_);
    return totals_;
}

int SimAstraXT::clearCount() const {
    QMutexLocker lock(&mutex_);
    return clears_;
}

QList<QByteArray> SimAstraXT::pluRecords() const {
    QList<QByteArray> out;
    for (const ReceivedFrame& f : frames()) {
        if (f.type != 0x30) continue;
        // Records start after the 8-byte header; a trailing piece shorter than 117 bytes is
        // ignored.
        for (int o = 8; o + 117 <= f.bytes.size(); o += 117) out << f.bytes.mid(o, 117);
    }
    return out;
}

QByteArray SimAstraXT::handle(Conn& c, bool* drop) {
    QByteArray reply;
    const Fault f = fault();
    while (true) {
        int skip = 0;
        // CR and LF between units are dropped first, so they are never read as a type byte.
        while (skip < c.pending.size() && (c.pending[skip] == '\r' || c.pending[skip] == '\n'))
            ++skip;
        c.pending.remove(0, skip);
        if (c.pending.size() < 8) break;
        const quint8 type = static_cast<quint8>(c.pending[0]);
        qint64 length = le32(c.pending, 4);
        if (type == 0x5A) length = 8;  // the date frame's length field says 4
        // The check comes before the batch is complete. Example: with param 2 the connection drops
        // once 8 + 234 = 242 bytes of the batch are buffered.
        if (type == 0x30 && f == Fault::DropMidBatch &&
            c.pending.size() >= 8 + qint64(faultParam()) * 117) {
            *drop = true;
            return reply;
        }
        // The whole unit must be buffered first; otherwise the bytes wait for the next readyRead.
        if (c.pending.size() < 8 + length) break;
        const QByteArray frame = c.pending.left(static_cast<int>(8 + length));
        c.pending.remove(0, frame.size());
        recordFrame(c.index, type, frame);
        // Only the bodiless type 0 is skipped; a type 0 unit with a body reaches the default
        // branch and gets Ack(0, 1, 1).
        if (type == 0x00 && length == 0) continue;   // the eight 00 bytes after a key layout
        if (type == 0x33 || type == 0x34) continue;  // messages are not answered
        if (f == Fault::Silent) continue;
        if (f == Fault::MalformedReply) {
            *drop = true;
            return reply + QByteArray("\x30\x00\x00\x00\x40", 5);
        }
        switch (type) {
            case 0x61: {
                // totals() takes the lock itself, so none is held here.
                reply += TotalsReply(totals());
                break;
            }
            case 0x11: {
                QMutexLocker lock(&mutex_);
                totals_.clear();
                ++clears_;
                reply += Ack(type, 0, 0);
                break;
            }
            case 0x30: {
                // Example: 351 bytes give 3 records; CountMismatch reports 2 as received.
                const int n = static_cast<int>(length / 117);
                reply += Ack(type, n, f == Fault::CountMismatch ? n - 1 : n);
                break;
            }
            case 0x80:
            case 0x81:
                reply += Ack(type, 0, 0);
                break;
            default:
                reply += Ack(type, 1, f == Fault::CountMismatch ? 0 : 1);
        }
    }
    return reply;
}

}  // namespace scalesim
