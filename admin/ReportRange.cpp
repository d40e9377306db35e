/*
 * Gives an empty text for a null PLU number or one from 0 to kLargest; otherwise it gives a
 * message naming the caption, the number and the limit.
 */
#include "admin/ReportRange.h"

namespace reportrange {

QString refusal(const QString& caption, const QVariant& plu) {
    if (plu.isNull()) return QString();
    const qlonglong n = plu.toLongLong();
    if (n >= 0 && n <= kLargest) return QString();
    return QStringLiteral(
               "%1 %2 kaydedilemez: rapor aralığı en çok %3 numaralı PLU'ya kadar "
               "tutulabilir.")
        .arg(caption)
        .arg(n)
        .arg(kLargest);
}

}  // namespace reportrange
