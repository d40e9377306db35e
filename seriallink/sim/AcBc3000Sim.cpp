/*
 * Plays an AC/BC 3000 scale on the far end of a serial line. consume takes the bytes the program
 * sent, logs each frame or control byte, and answers frames with ACK or a custom reply. After EOT
 * it plays back the canned report blocks that an earlier frame named. The log and the received
 * bodies are guarded by a mutex so other threads can read them.
 */
#include "seriallink/sim/AcBc3000Sim.h"

#include <QDateTime>

namespace {

constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06;

// The check character XORs the body and the ETX into a fixed start value.
char bcc(const QByteArray& bodyAndEtx) {
    char b = 0x7F;
    for (char c : bodyAndEtx) b ^= c;
    return b;
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// A second ACK this soon after a block was sent is the program's own repeat, not a request.
constexpr qint64 kRepeatAckMs = 30;

}  // namespace

QList<QByteArray> AcBc3000Sim::bodies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
}

QStringList AcBc3000Sim::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

int AcBc3000Sim::consume(const QByteArray& p) {
    const char c = p.at(0);
    if (reporting_ && !reportEnds_ && block_ >= reports_[reportCode_].size()) {
        // A scale whose report never ends hears nothing more.
        std::lock_guard<std::mutex> lock(mutex_);
        log_.append(QStringLiteral("IGNORED"));
        return 1;
    }
    if (c == STX) {
        const int etx = p.indexOf(ETX);
        // Returning 0 consumes nothing while the ETX or its check byte has not arrived yet.
        if (etx < 0 || etx + 1 >= p.size()) return 0;
        const QByteArray body = p.mid(1, etx - 1);
        const bool good = bcc(p.mid(1, etx)) == p.at(etx + 1);
        int index = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            index = static_cast<int>(bodies_.size());
            bodies_.append(body);
            log_.append(QString::fromLatin1(good ? "FRAME " : "BADBCC ") +
                        QString::fromLatin1(body));
        }
        // Without frameReply_, every frame gets an ACK, even one with a bad check. An empty custom
        // reply sends nothing.
        const QByteArray reply = frameReply_ ? frameReply_(index, body) : QByteArray(1, ACK);
        if (!reply.isEmpty()) send(reply);
        // A body that names a known report arms the playback that the next EOT starts.
        if (reports_.contains(body)) reportCode_ = body;
        return etx + 2;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.append(c == ENQ   ? QStringLiteral("ENQ")
                    : c == ACK ? QStringLiteral("ACK")
                    : c == EOT ? QStringLiteral("EOT")
                               : QStringLiteral("BYTE %1").arg(static_cast<unsigned char>(c), 2, 16,
                                                               QLatin1Char('0')));
    }
    if (c == ENQ) {
        // ENQ is answered only outside a report, and only when handshake answers are on.
        if (answerHandshake_ && !reporting_) send(QByteArray(1, ACK));
    } else if (c == EOT) {
        if (!reportCode_.isEmpty()) {
            reporting_ = true;
            block_ = 0;
            send(QByteArray(1, ENQ));
            // Zero means no block has gone yet, so the first ACK is never taken for a repeat.
            lastSendMs_ = 0;
        }
    } else if (c == ACK && reporting_) {
        if (lastSendMs_ != 0 && nowMs() - lastSendMs_ < kRepeatAckMs) return 1;
        const QList<QByteArray>& blocks = reports_[reportCode_];
        if (block_ < blocks.size()) {
            send(blocks.at(block_++));
            lastSendMs_ = nowMs();
        } else if (reportEnds_) {
            send(QByteArray(1, EOT));
            reporting_ = false;
            reportCode_.clear();
        }
    }
    // Any single control or other byte is consumed one at a time.
    return 1;
}
