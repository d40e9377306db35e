#pragma once

#include <QDateTime>

class DataSet;

// The date button of the scale tree (BtnDateSendClick): the date and time to an Astra XT scale,
// the Turkish fonts to an ACLAS scale, nothing for other types. netparam is positioned on the
// machine of the node first.
namespace datesend {

enum class Outcome { NotMachine, Disabled, Declined, Sent, Failed, Nothing };
Outcome BtnDateSendClick(DataSet& netparam, int nodeNumber, const QDateTime& when);

}  // namespace datesend
