#pragma once

#include <QString>
#include <QVariant>

// The sales-report range of VARPARAM (RAP_ILK, RAP_SON) is kept in 16-bit columns: a PLU number
// that does not fit is refused, never wrapped.
namespace reportrange {

constexpr int kLargest = 32767;

// Empty when `plu` (a PLU number, or null for none) can be stored; else the message to show.
QString refusal(const QString& caption, const QVariant& plu);

}  // namespace reportrange
