#pragma once

#include <QList>

#include "tools/scalesim/SimAstraXT.h"
#include "tools/scalesim/SimTcpScale.h"

namespace scalesim {

// A simulated Ishida AC/BC 4000 scale. A unit is a 4-byte type and the big-endian 32-bit length
// of the whole unit. Every unit but a message frame (10 03/04/05 00 00) and a totals
// acknowledgement gets a 20-byte reply; a frame of records reports their count (packed in
// bytes 13-14 and 15-16). A totals request (20 31 ...) gets the totals reply: an 8-byte header
// with the total length in bytes 6-7, then one block of comma-terminated numbers.
class SimAcBc4000 : public SimTcpScale {
public:
    SimAcBc4000() = default;
    ~SimAcBc4000() override;

    void setTotals(const QList<SimTotals>& totals);
    int acknowledgements() const;
    // The records of the frames received, as (record type, data), in order.
    QList<QPair<QByteArray, QByteArray>> records() const;

    static QByteArray Reply(int count);
    static QByteArray TotalsReply(const QList<SimTotals>& totals);

protected:
    QByteArray handle(Conn& c, bool* drop) override;

private:
    QList<SimTotals> totals_;
    int acks_ = 0;
};

}  // namespace scalesim
