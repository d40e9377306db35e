// The AC/BC 4000 reply handling fed with any bytes: the 20-byte reply with its packed counts,
// the frame reader of the simulated scale, and the totals reply; nothing may crash or hang.
#include <cstddef>
#include <cstdint>

#include "transfer/AcBc4000Records.h"
#include "transfer/TotalsReply.h"
#include "transfer/TransferError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    int sum = 0;
    for (int o = 0; o < bytes.size(); o += acbc::kReplySize) {
        const acbc::ReplyCounts c = acbc::ParseReply(bytes.mid(o, acbc::kReplySize));
        if (c.present) sum += c.sent - c.received;
    }
    try {
        totals::ReadAcBc4000Totals(
            totals::BufferReader(bytes),
            [&sum](const totals::TotalsRecord& r) { sum += static_cast<int>(r.plu & 0xFF); });
    } catch (const TransferError&) {
    }
    // The price rule and the records see text from the database, not the scale; they must still
    // take any text.
    (void)acbc::PriceText(QString::fromLatin1(bytes.left(40)));
    (void)acbc::MessageRecord(sum & 0x7F, sum, QString::fromLatin1(bytes));
    return 0;
}
