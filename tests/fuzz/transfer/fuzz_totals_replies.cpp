// The sales totals replies of both scale families and the Astra XT reply header, fed with any
// bytes: a malformed reply may only end in TransferError, never in a crash or a hang.
#include <cstddef>
#include <cstdint>

#include "transfer/ScaleEncoding.h"
#include "transfer/TotalsReply.h"
#include "transfer/TransferError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    qint64 sum = 0;
    auto add = [&sum](const totals::TotalsRecord& r) {
        sum += r.plu + r.quantity + r.weight + r.amount;
        (void)totals::TotalsLine(r);
    };
    try {
        totals::ReadAstraXTTotals(totals::BufferReader(bytes), add);
    } catch (const TransferError&) {
    }
    try {
        totals::ReadAcBc4000Totals(totals::BufferReader(bytes), add);
    } catch (const TransferError&) {
    }
    try {
        (void)totals::ParseNumbers(bytes);
    } catch (const TransferError&) {
    }
    // The reply check reads its length and counts from fixed offsets of what arrived.
    sum += enc::ReadLe32(bytes, 4) + enc::ReadLe16(bytes, 12) + enc::ReadLe16(bytes, 14);
    sum += enc::FromBcd(bytes.left(8));
    (void)enc::ToBcd(bytes);
    return sum == 42 ? 0 : 0;
}
