#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The sales totals replies of the Astra XT and AC/BC 4000 scales. Both are read piece by piece
// from a source that hands out exactly n bytes or fails; a failed read or a malformed number
// throws TransferError.
namespace totals {

struct TotalsRecord {
    qint64 plu = 0;
    qint64 quantity = 0;
    qint64 weight = 0;  // grams
    qint64 amount = 0;  // hundredths
};

// Reads exactly n bytes into out; false on time-out or a broken connection.
using ReadExact = std::function<bool(int n, QByteArray* out)>;
using OnRecord = std::function<void(const TotalsRecord&)>;

// Astra XT: 4 bytes, a little-endian 32-bit length L, then L div 24 records of 24 bytes (8 unused
// bytes, then PLU, quantity, weight, amount as 4-byte packed BCD). Returns true when L > 0.
bool ReadAstraXTTotals(const ReadExact& read, const OnRecord& onRecord);

// AC/BC 4000: an 8-byte header with the total length in bytes 6-7 (big-endian), then blocks of
// an 8-byte header (data length in bytes 6-7) and comma-terminated decimal numbers, four per
// PLU. Returns true when the reply carried data (total length > 8).
bool ReadAcBc4000Totals(const ReadExact& read, const OnRecord& onRecord);

// The numbers of one AC/BC 4000 block text; throws TransferError for a malformed one.
QList<qint64> ParseNumbers(const QByteArray& text);

// The error-box line of one record: the four numbers right-aligned in 8 characters each.
QString TotalsLine(const TotalsRecord& r);

// A source over a byte string, for tests and fuzzing.
ReadExact BufferReader(const QByteArray& bytes);

}  // namespace totals
