#pragma once

#include <QList>

#include "tools/scalesim/SimTcpScale.h"

namespace scalesim {

// One PLU's sales totals as the scale keeps them.
struct SimTotals {
    qint64 plu = 0;
    qint64 quantity = 0;
    qint64 weightGrams = 0;
    qint64 amountCents = 0;
};

// A simulated Ishida Astra XT scale. Every unit starts with an 8-byte header (type, 00 00 00,
// little-endian 32-bit length of what follows; the date frame carries 8 bytes though its header
// says 4). It answers open, close, PLU batches, deletions, key layouts and the date with an
// 8-byte header and 8 more bytes whose last four hold the counts sent and received; messages get
// no answer. A totals request ("a") gets the totals reply; clearing ("\x11") empties the totals.
// Line ends between units are skipped.
class SimAstraXT : public SimTcpScale {
public:
    SimAstraXT() = default;
    ~SimAstraXT() override;

    void setTotals(const QList<SimTotals>& totals);
    QList<SimTotals> totals() const;
    int clearCount() const;
    // PLU records received in batches, in order (117 bytes each).
    QList<QByteArray> pluRecords() const;

    static QByteArray Ack(quint8 type, int sent, int received);
    static QByteArray TotalsReply(const QList<SimTotals>& totals);

protected:
    QByteArray handle(Conn& c, bool* drop) override;

private:
    QList<SimTotals> totals_;
    int clears_ = 0;
};

}  // namespace scalesim
