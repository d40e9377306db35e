#pragma once

#include <QDateTime>

struct KoraContext;

// The date button of the scale tree (BtnDateSendClick): the date and time to an Astra XT scale,
// the Turkish fonts to an ACLAS scale, nothing for other types. NETPARAM of the context's data
// module is positioned on the machine of the node first.
namespace datesend {

enum class Outcome { NotMachine, Disabled, Declined, Sent, Failed, Nothing };
Outcome BtnDateSendClick(const KoraContext& ctx, int nodeNumber, const QDateTime& when);

}  // namespace datesend
