/*
 * Runs the ASTRA exchanges over the session's port. Each request is framed and sent; its answer is
 * whatever has arrived once six bytes are available, or nothing when the wait runs out. AstraQuery
 * retries until an answer, a cancel or the time limit, while PLU records, preset records and the
 * end of transmission each get one try. Results go into the session's shared state, errorCode and
 * failed, alongside the return values.
 */
#include "seriallink/AstraOperations.h"

#include "seriallink/AstraProtocol.h"

namespace {
// Refusal messages append the reply's reason and a closing parenthesis to this text.
const QString kRefused = QStringLiteral("ASTRA Sorguya OLUMSUZ Yanıt Verdi Kod :(P-");
}

QByteArray AstraOperations::exchange(const QByteArray& content, int ms) {
    s_.view.setSendLamp(true);
    s_.view.stepActivity();
    s_.port.write(AstraProtocol::frame(content));
    s_.view.setReceiveLamp(true);
    // Fewer than six bytes by the deadline counts as no reply and gives an empty array.
    const bool answered = s_.waitUntil([this] { return s_.port.bytesAvailable() >= 6; }, ms);
    s_.view.setReceiveLamp(false);
    s_.view.setSendLamp(false);
    return answered ? s_.port.read(-1) : QByteArray();
}

bool AstraOperations::AstraQuery(char letter) {
    // The dialog stays up across retries and is hidden after the loop, whatever ended it.
    s_.view.showDownloadDialog(description_);
    const qint64 started = s_.clock.nowMs();
    bool result = false;
    for (;;) {
        // Cleared before each try, so only a cancel during this exchange counts.
        s_.state.cancel = false;
        const QByteArray reply = exchange(AstraProtocol::query(letter), s_.timings.queryMs);
        if (s_.state.cancel) {
            s_.state.errorCode = 999;
            s_.state.failed = true;
            break;
        }
        if (reply.isEmpty()) {
            s_.state.errorCode = 501;
            // Nobody can set the scale to DOWNLOAD in a headless run: give up after the limit.
            if (s_.timings.queryLimitMs > 0 &&
                s_.clock.nowMs() - started >= s_.timings.queryLimitMs) {
                s_.state.failed = true;
                break;
            }
            continue;
        }
        const AstraProtocol::Reply r = AstraProtocol::parseReply(reply);
        if (!r.accepted) {
            LinkSession::error(QStringLiteral("502-") + kRefused + r.reason + QLatin1Char(')'));
            s_.state.errorCode = 502;
            s_.state.failed = true;
        } else {
            s_.state.errorCode = 0;
            result = true;
        }
        break;
    }
    s_.view.hideDownloadDialog();
    return result;
}

int AstraOperations::AstraSendPlu(const QStringList& row, RowFit* fitOut) {
    RowFit local;
    RowFit* fit = fitOut ? fitOut : &local;
    const QByteArray data = AstraProtocol::pluData(row, divisor_, fit);
    // A refused row returns 2 with nothing sent and the state untouched.
    if (!fit->refused.isEmpty()) return 2;
    const QByteArray reply = exchange(AstraProtocol::dataRecord(data), s_.timings.recordMs);
    // failed only ever turns true here, so one bad record marks the whole run.
    s_.state.failed =
        s_.state.failed || reply.isEmpty() || !AstraProtocol::parseReply(reply).accepted;
    if (reply.isEmpty()) {
        s_.state.errorCode = 501;
        LinkSession::error(QStringLiteral("511-ASTRA Sorguya Yanıt Vermedi"));
        return 9;
    }
    const AstraProtocol::Reply r = AstraProtocol::parseReply(reply);
    if (!r.accepted) {
        LinkSession::error(QStringLiteral("512-") + kRefused + r.reason + QLatin1Char(')'));
        s_.state.errorCode = 512;
        return 9;
    }
    s_.state.errorCode = 0;
    return 0;
}

// Preset failures use their own error codes, 601 and 612, next to the PLU path's.
int AstraOperations::AstraSendPreset(const QStringList& row) {
    const QByteArray reply =
        exchange(AstraProtocol::dataRecord(AstraProtocol::presetData(row)), s_.timings.recordMs);
    if (reply.isEmpty()) {
        s_.state.failed = true;
        s_.state.errorCode = 601;
        LinkSession::error(QStringLiteral("511-ASTRA Sorguya Yanıt Vermedi"));
        return 9;
    }
    const AstraProtocol::Reply r = AstraProtocol::parseReply(reply);
    if (!r.accepted) {
        s_.state.failed = true;
        LinkSession::error(QStringLiteral("612-") + kRefused + r.reason + QLatin1Char(')'));
        s_.state.errorCode = 612;
        return 9;
    }
    s_.state.errorCode = 0;
    return 0;
}

void AstraOperations::AstraEndOfTrans() {
    const QByteArray reply = exchange(AstraProtocol::endOfTransmission(), s_.timings.recordMs);
    if (reply.isEmpty()) {
        s_.state.failed = true;
        s_.state.errorCode = 501;
        LinkSession::error(QStringLiteral("503-ASTRA Sorguya (End Of Trans.) Yanıt Vermedi"));
        return;
    }
    const AstraProtocol::Reply r = AstraProtocol::parseReply(reply);
    // A refusal marks failed but leaves errorCode as it was.
    if (!r.accepted) {
        s_.state.failed = true;
        LinkSession::error(
            QStringLiteral("504-ASTRA Sorguya (End Of Trans.) OLUMSUZ Yanıt Verdi Kod :(P-") +
            r.reason + QLatin1Char(')'));
    }
}
