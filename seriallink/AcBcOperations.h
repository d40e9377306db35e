#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "seriallink/LinkSession.h"
#include "seriallink/RowFit.h"

// The AC/BC 3000 exchange on an open port: handshake, acknowledged frames, report requests.
class AcBcOperations {
public:
    AcBcOperations(LinkSession& session, QString folder, int divisor)
        : s_(session), folder_(std::move(folder)), divisor_(divisor) {}

    bool Make_AcBc_HandShake();
    bool AcBcSendFrame(const QByteArray& frame);
    // 0 acknowledged, 1 not acknowledged, 2 not sent (fit->refused names the field).
    int AcBcSendPlu(const QStringList& row, bool urtc, RowFit* fit = nullptr);
    int AcBcSendPreset(const QStringList& row);
    void AcBcGetTotals();
    bool AcBcWaitEnq();
    void AcBcReceiveReport();
    bool WriteReport();

    // EOTs after the table: one per kind whose last frame was acknowledged.
    void close();

    const QByteArray& reportBuffer() const { return report_; }

private:
    LinkSession& s_;
    QString folder_;
    int divisor_;
    QByteArray report_;
    bool pluSent_ = false, pluAcked_ = false;
    bool presetSent_ = false, presetAcked_ = false;
};
