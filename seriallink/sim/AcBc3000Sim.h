#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>

#include "seriallink/sim/SimScale.h"

// A simulated AC/BC 3000: answers ENQ with ACK, acknowledges frames, and sends the reports of
// the request codes it knows, one block per ACK, then EOT. Configure before start().
class AcBc3000Sim : public SimScale {
public:
    // The reply bytes for frame number `index` (0-based) with `body`.
    using FrameReply = std::function<QByteArray(int index, const QByteArray& body)>;

    ~AcBc3000Sim() override { stop(); }

    void setHandshakeAnswered(bool answered) { answerHandshake_ = answered; }
    void setFrameReply(FrameReply reply) { frameReply_ = std::move(reply); }
    // The blocks sent for a report request ("11", "12", "14"); unknown codes get no ENQ.
    void setReport(const QByteArray& code, const QList<QByteArray>& blocks) {
        reports_[code] = blocks;
    }
    // False: the report's EOT never comes, and the scale stays deaf after its last block.
    void setReportEnds(bool ends) { reportEnds_ = ends; }

    // Frame bodies in the order received.
    QList<QByteArray> bodies() const;
    // What arrived, one entry per item: "ENQ", "ACK", "EOT", "FRAME <body>", "BADBCC <body>", "BYTE
    // xx".
    QStringList log() const;

protected:
    int consume(const QByteArray& pending) override;

private:
    std::atomic<bool> answerHandshake_{true};
    bool reportEnds_ = true;
    FrameReply frameReply_;
    QMap<QByteArray, QList<QByteArray>> reports_;

    QList<QByteArray> bodies_;
    QStringList log_;
    QByteArray reportCode_;  // requested, started by the next EOT
    bool reporting_ = false;
    int block_ = 0;
    qint64 lastSendMs_ = 0;
};
