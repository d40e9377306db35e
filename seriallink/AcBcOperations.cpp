/*
 * Runs the AC/BC 3000 exchange over the session's port, and each frame waits for a single ACK
 * while the view's send and receive lamps follow each step. PLU and preset sends remember whether
 * their last frame was acknowledged, so close can end each kind with EOT. Totals go request by
 * request: frame, ENQ from the scale, ACK, then chunks gathered into report_ until EOT, each
 * followed by a new handshake. The gathered bytes are then written to OLVADO.RAP in the folder.
 */
#include "seriallink/AcBcOperations.h"

#include <QFile>
#include <QSaveFile>

#include "seriallink/AcBcProtocol.h"
#include "seriallink/ControlChars.h"
#include "seriallink/FolderFiles.h"
#include "seriallink/TextNumbers.h"

namespace {

// Strips only ' ' at both ends: "  12 3 " gives "12 3", and all blanks give an empty array.
QByteArray trimSpaces(const QByteArray& b) {
    int from = 0;
    int to = b.size();
    while (from < to && b.at(from) == ' ') ++from;
    while (to > from && b.at(to - 1) == ' ') --to;
    return b.mid(from, to - from);
}

}  // namespace

bool AcBcOperations::Make_AcBc_HandShake() {
    // Retries for as long as the user answers yes; there is no count limit.
    for (;;) {
        s_.port.write(QByteArray(1, ctl::ENQ));
        s_.view.setReceiveLamp(true);
        // Whether the wait ends on the byte or on the time, one byte is read; no byte, or any byte
        // but ACK, counts as no answer.
        s_.waitUntil([this] { return s_.port.bytesAvailable() == 1; }, s_.timings.handshakeMs);
        s_.view.setReceiveLamp(false);
        const QByteArray reply = s_.port.read(1);
        if (reply.size() == 1 && reply.at(0) == ctl::ACK) return true;
        if (!LinkSession::question(
                QStringLiteral("Make_AcBc_HandShake : Terazi isteme cevap vermedi.\n"
                               "El Sıkışmamın tekrar denenmesini ister misiniz?")))
            return false;
    }
}

bool AcBcOperations::AcBcSendFrame(const QByteArray& frame) {
    s_.view.setSendLamp(true);
    s_.view.stepActivity();
    s_.port.write(frame);
    s_.view.setReceiveLamp(true);
    // A reply of more than one byte at once is only read when the wait runs out.
    s_.waitUntil([this] { return s_.port.bytesAvailable() == 1; }, s_.timings.frameAckMs);
    const QByteArray reply = s_.port.read(1);
    s_.view.setReceiveLamp(false);
    s_.view.setSendLamp(false);
    return reply.size() == 1 && reply.at(0) == ctl::ACK;
}

int AcBcOperations::AcBcSendPlu(const QStringList& row, bool urtc, RowFit* fitOut) {
    RowFit local;
    RowFit* fit = fitOut ? fitOut : &local;
    const QByteArray body = AcBcProtocol::pluBody(row, urtc, divisor_, fit);
    // A refused row returns before any byte is written and leaves the PLU flags as they were.
    if (!fit->refused.isEmpty()) return 2;
    const bool ok = AcBcSendFrame(AcBcProtocol::frame(body));
    // Only the last PLU frame's acknowledgement decides close's EOT for PLUs.
    pluSent_ = true;
    pluAcked_ = ok;
    return ok ? 0 : 1;
}

int AcBcOperations::AcBcSendPreset(const QStringList& row) {
    const bool ok = AcBcSendFrame(AcBcProtocol::frame(AcBcProtocol::presetBody(row)));
    presetSent_ = true;
    presetAcked_ = ok;
    return ok ? 0 : 1;
}

void AcBcOperations::close() {
    // Both kinds sent and acknowledged give two EOTs; nothing sent gives none.
    if (pluSent_ && pluAcked_) s_.port.write(QByteArray(1, ctl::EOT));
    if (presetSent_ && presetAcked_) s_.port.write(QByteArray(1, ctl::EOT));
}

bool AcBcOperations::AcBcWaitEnq() {
    s_.view.setReceiveLamp(true);
    s_.waitUntil([this] { return s_.port.bytesAvailable() >= 1; }, s_.timings.reportStartMs);
    s_.view.setReceiveLamp(false);
    const QByteArray b = s_.port.read(1);
    return b.size() == 1 && b.at(0) == ctl::ENQ;
}

void AcBcOperations::AcBcReceiveReport() {
    // lastData moves with every chunk, so the limit is on silence, not on the whole report; a
    // limit of 0 waits for EOT without end.
    qint64 lastData = s_.clock.nowMs();
    for (;;) {
        const QByteArray chunk = s_.port.read(-1);
        if (!chunk.isEmpty()) {
            lastData = s_.clock.nowMs();
            report_ += trimSpaces(chunk);
            // The chunk that starts with EOT is stored before returning.
            if (chunk.at(0) == ctl::EOT) return;
        }
        if (s_.timings.reportIdleLimitMs > 0 &&
            s_.clock.nowMs() - lastData >= s_.timings.reportIdleLimitMs) {
            s_.state.failed = true;
            LinkSession::error(QStringLiteral("Zaman Aşımı : Terazi Rapor Gönderimini Bitirmedi"));
            return;
        }
        // Every pass that neither ends nor times out is acknowledged, whether data came or not.
        s_.port.write(QByteArray(1, ctl::ACK));
        s_.idle(s_.timings.reportPollMs);
    }
}

void AcBcOperations::AcBcGetTotals() {
    report_.clear();
    // The three requests go in this order, and a failure in one does not stop the next.
    static const char* const kCodes[] = {"11", "12", "14"};
    for (const char* code : kCodes) {
        if (AcBcSendFrame(AcBcProtocol::frame(QByteArray(code))))
            s_.port.write(QByteArray(1, ctl::EOT));
        if (AcBcWaitEnq()) {
            s_.port.write(QByteArray(1, ctl::ACK));
            AcBcReceiveReport();
        } else {
            s_.state.failed = true;
            LinkSession::error(QStringLiteral("Zaman Aşımı : Terazi Rapor Gönderimine Başlamadı"));
        }
        Make_AcBc_HandShake();
    }
    // The report is written with whatever was gathered; only a write failure sets failed here.
    if (!WriteReport()) s_.state.failed = true;
}

bool AcBcOperations::WriteReport() {
    // QSaveFile replaces the file only on commit, so a failed write leaves the earlier file in
    // place.
    QSaveFile f(FolderFiles::find(folder_, QStringLiteral("OLVADO.RAP")));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(AcBcProtocol::reportFile(report_));
    return f.commit();
}
