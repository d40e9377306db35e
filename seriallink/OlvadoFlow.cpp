/*
 * Runs one pass over the scales of NETWORK.DEF. For each scale, runAll takes a port lock, opens
 * the port, reloads Kora.Cmd and sends that scale's rows through the AcBc or Astra operations. All
 * of these share one LinkSession built over the flow's own port, clock, view, timings and run
 * state. RunAllScales wraps the run: it removes the old results file, releases the port locks and
 * writes one results line per scale. The button and timer handlers only change the run state or
 * the pause, and the waits inside the sending loops pick those changes up.
 */
#include "seriallink/OlvadoFlow.h"

#include <QFile>
#include <algorithm>

#include "data/Cp1254.h"
#include "seriallink/AcBcOperations.h"
#include "seriallink/AcBcProtocol.h"
#include "seriallink/AstraOperations.h"
#include "seriallink/FolderFiles.h"
#include "seriallink/NetworkDef.h"
#include "seriallink/OlvadoIni.h"
#include "seriallink/TextNumbers.h"

// session_ is bound to the flow's own members, including its copy of the timings and its state_,
// so flags set through the session are the ones runAll reads.
OlvadoFlow::OlvadoFlow(QString folder, SerialLine& port, Clock& clock, OlvadoView& view,
                       Timings timings)
    : folder_(std::move(folder)),
      port_(port),
      clock_(clock),
      view_(view),
      timings_(timings),
      session_(port_, clock_, view_, timings_, state_) {}

void OlvadoFlow::ReadIniFile() {
    divisor_ = OlvadoIni::ReadIniFile(folder_);
    programFolder_ = OlvadoIni::ReadProgramFolder(folder_);
}

void OlvadoFlow::logStatus(const QStringList& lines) {
    if (programFolder_.isEmpty() || lines.isEmpty()) return;
    QString dir = programFolder_;
    // The folder may be given with backslashes; they become slashes, and a trailing slash is added
    // before the case-blind lookup.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    QFile f(FolderFiles::find(dir, QStringLiteral("Status.log")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    for (const QString& l : lines) f.write(cp1254::encode(l) + "\r\n");
}

void OlvadoFlow::noteFit(const QStringList& row, const RowFit& fit, int result) {
    // Result 2 means the row was refused because its PLU number does not fit. Its PLU goes to
    // leftOut_ and the run counts as failed; cuts from a refused row are not counted.
    if (result == 2) {
        leftOut_ << textnum::trimSpaces(row.value(2));
        state_.failed = true;
        return;
    }
    // Each cut field counts once per row, and the counts add up across the scale's rows.
    for (const QString& field : fit.cut) ++cuts_[field];
}

void OlvadoFlow::reportFit(const ScaleEntry& scale) {
    const QString name =
        QStringLiteral("COM%1 %2").arg(scale.port).arg(textnum::trimSpaces(scale.description));
    QStringList lines;
    for (const QString& plu : leftOut_)
        lines << plu + QStringLiteral(" nolu PLU ") + name +
                     QStringLiteral(" teraziye gönderilmedi: PLUKODU alana sığmıyor !");
    for (auto it = cuts_.constBegin(); it != cuts_.constEnd(); ++it)
        lines << name + QStringLiteral(": ") + it.key() + QStringLiteral(" alanı kesildi ( ") +
                     QString::number(it.value()) + QStringLiteral(" PLU )");
    // Both refused PLUs and cut fields go to Status.log, but only refused PLUs raise a message
    // box.
    logStatus(lines);
    if (!leftOut_.isEmpty())
        LinkSession::error(
            QString::number(leftOut_.size()) + QStringLiteral(" PLU ") + name +
            QStringLiteral(" teraziye gönderilemedi: PLU numarası alana sığmıyor (") +
            leftOut_.join(QStringLiteral(", ")) + QStringLiteral(")."));
    // Clearing here means the next scale starts with no leftover reports.
    leftOut_.clear();
    cuts_.clear();
}

int OlvadoFlow::RunAllScales() {
    outcomes_.clear();
    // A results file of an earlier run must never pass for this one's.
    QFile::remove(FolderFiles::find(folder_, resultsFileName()));
    const int code = runAll();
    // Locks are released and results are written whatever runAll returns, a stop included.
    portLocks_.releaseAll();
    writeResults();
    return code;
}

void OlvadoFlow::writeResults() {
    // No outcomes means NETWORK.DEF was not read or has no non-empty entry; then no results file
    // exists, because the earlier one has already been removed.
    if (outcomes_.isEmpty()) return;
    QFile f(FolderFiles::find(folder_, resultsFileName()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (const ScaleOutcome& o : outcomes_) {
        QString reason = o.ok ? QString() : o.reason;
        // A scale the run stopped at before serving it keeps the reason it was given.
        if (!o.ok && !o.reached && reason.isEmpty())
            reason = QStringLiteral("Terazinin sırası gelmeden işlem durdu.");
        // Semicolons and newlines in the reason are replaced, so each scale stays on one line of
        // five semicolon-separated fields: entry number, ok or failed, rows, taken and reason.
        reason.replace(QLatin1Char(';'), QLatin1Char(','))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        f.write(
            cp1254::encode(QStringLiteral("%1;%2;%3;%4;%5")
                               .arg(QString::number(o.entry),
                                    o.ok ? QStringLiteral("ok") : QStringLiteral("failed"),
                                    QString::number(o.rows), QString::number(o.taken), reason)) +
            "\r\n");
    }
}

int OlvadoFlow::runAll() {
    view_.setLineFrameVisible(true);
    QStringList unserved;
    if (!NetworkDef::ReadNetworkDef(folder_, scales_, &unserved)) {
        LinkSession::error(QStringLiteral("NETWORK.DEF Bulunamadı."));
        return NoNetworkDef;
    }
    // Every scale entry that cannot be served is said, and the run does not count as done.
    for (const QString& line : unserved) {
        state_.failed = true;
        LinkSession::error(QStringLiteral("NETWORK.DEF kaydındaki terazi hizmet dışı kaldı:\n") +
                           line);
    }
    // Outcomes are created in table order for each non-empty entry, and the scale loop below walks
    // the same entries in the same order, so ++outcome always lands on the matching outcome.
    for (int i = 0; i < int(scales_.size()); ++i)
        if (scales_[i].kind != ScaleEntry::Empty) {
            ScaleOutcome o;
            o.entry = i + 1;
            outcomes_.push_back(o);
        }
    int served = 0;
    int outcome = -1;
    try {
        for (const ScaleEntry& scale : scales_) {
            if (scale.kind == ScaleEntry::Empty) continue;
            ScaleOutcome& result = outcomes_[++outcome];
            view_.showScale(scale);
            view_.processEvents();

            QString why;
            const QString device = FolderFiles::portDevice(folder_, scale.port);
            // Another run on this line (another port set, another program) goes first: this run
            // waits for it, boundedly, and never opens the line under it.
            if (!portLocks_.take(
                    device, timings_.portWaitMs, [this] { session_.pump(); }, &why)) {
                LinkSession::error(
                    QStringLiteral("COM%1: (%2) kullanılamadı: %3\nİşlem Durduruluyor...")
                        .arg(scale.port)
                        .arg(device, why));
                result.reason = QStringLiteral("COM%1 kullanılamadı: %2").arg(scale.port).arg(why);
                // Returning here leaves the later scales unreached, and writeResults gives them
                // the not-reached reason.
                return PortNotOpened;
            }
            if (!port_.open(device, scale.settings, &why)) {
                LinkSession::error(
                    QStringLiteral("COM%1: (%2) açılamadı: %3\nİşlem Durduruluyor...")
                        .arg(scale.port)
                        .arg(device, why));
                result.reason = QStringLiteral("COM%1 açılamadı: %2").arg(scale.port).arg(why);
                return PortNotOpened;
            }
            view_.setCtsLamp(port_.cts() == SerialLine::Cts::High);

            // Kora.Cmd is reloaded for every scale and cleared after it, so each scale sees the
            // file as it is when its turn comes.
            if (!CommandTable::LoadCommandFile(folder_, commands_)) {
                port_.close();
                LinkSession::error(
                    QStringLiteral("Komut Dosyası 'Kora.Cmd' Bulunamadı.\nİşlem Durduruluyor..."));
                return NoCommandFile;
            }
            view_.setLoadingVisible(false);

            // The rows meant for this scale: its department's PLUs, its own keys.
            for (int i = 0; i < commands_.rowCount(); ++i) {
                const QStringList& r = commands_.row(i);
                const QString c = r.at(0).toUpper();
                const long long field1 = textnum::whole(textnum::val(r.value(1)));
                if ((c == QLatin1String("APL") && field1 == scale.department) ||
                    (c == QLatin1String("PDU") && field1 == scale.machine))
                    ++result.rows;
            }
            // The run's failure flag is the run's; this scale's part of it is read apart.
            const bool failedBefore = state_.failed;
            const int errorBefore = state_.errorCode;
            state_.failed = false;
            taken_ = 0;
            // -1 marks that no GETTOTALS row has run for this scale.
            totalsRead_ = -1;
            result.reached = true;

            if (scale.kind == ScaleEntry::AcBc3000) {
                AcBcOperations acbc(session_, folder_, divisor_);
                // A failed handshake does not count the scale as served, and none of its rows are
                // sent.
                if (acbc.Make_AcBc_HandShake()) {
                    ++served;
                    SendAcBcCommands(scale);
                } else {
                    state_.failed = true;
                    result.reason = QStringLiteral("Terazi ile HandShake yapılamadı.");
                    LinkSession::error(
                        QStringLiteral("Terazi ile HandShake yapılamadı.\nİşlem bu terazi grubu "
                                       "için sonklandırılıyor."));
                }
            } else {
                ++served;
                SendAstraCommands(scale);
            }
            // Refused PLUs supply the reason only when nothing earlier set one.
            if (!leftOut_.isEmpty() && result.reason.isEmpty())
                result.reason = QString::number(leftOut_.size()) +
                                QStringLiteral(" PLU gönderilemedi: PLU numarası alana sığmıyor.");
            reportFit(scale);
            if (totalsRead_ >= 0) {
                // A totals read: the report lines that came from the scale, every one of them
                // taken; a report that did not come says so.
                result.rows += totalsRead_;
                taken_ += totalsRead_;
                if (state_.failed && result.reason.isEmpty())
                    result.reason = QStringLiteral("Teraziden rapor alınamadı.");
            }
            result.taken = taken_;
            // A scale is ok only when no failure was flagged, the error code did not change and
            // every counted row was taken; for example, 10 rows with 9 taken gives the reason 9 /
            // 10.
            result.ok = !state_.failed && state_.errorCode == errorBefore && taken_ == result.rows;
            if (!result.ok && result.reason.isEmpty())
                result.reason =
                    state_.errorCode != errorBefore
                        ? QStringLiteral("Hata kodu %1: terazi komut tablosunu almadı.")
                              .arg(state_.errorCode)
                        : QStringLiteral("Terazi komut tablosunun hepsini almadı (%1 / %2).")
                              .arg(result.taken)
                              .arg(result.rows);
            // The earlier failure is put back, so one failed scale leaves the whole run
            // NotDelivered.
            state_.failed = state_.failed || failedBefore;

            commands_.clear();
            port_.close();
            view_.setCtsLamp(false);
            view_.setLineFrameVisible(false);
        }
    } catch (const StopRequested&) {
        // A stop from any pump inside the loop lands here: the current scale's port is closed, and
        // the later scales stay unreached.
        port_.close();
        // The scale being served keeps in its results what it took before the stop.
        if (outcome >= 0 && outcomes_[outcome].reached) {
            ScaleOutcome& result = outcomes_[outcome];
            result.taken = taken_;
            result.reason =
                QStringLiteral("İşlem durduruldu (%1 / %2).").arg(taken_).arg(result.rows);
        }
        return NotDelivered;
    }
    // No scale is served when every handshake failed or the table holds no scale.
    if (served == 0) {
        // Work in the command file that no scale took is work not done.
        CommandTable work;
        bool holdsWork = false;
        if (CommandTable::LoadCommandFile(folder_, work))
            for (int i = 0; i < work.rowCount(); ++i) {
                const QString c = work.row(i).at(0).toUpper();
                holdsWork = holdsWork || c == QLatin1String("APL") || c == QLatin1String("PDU") ||
                            c == QLatin1String("GETTOTALS");
            }
        if (holdsWork) {
            state_.failed = true;
            LinkSession::error(
                QStringLiteral("Komut dosyasındaki bilgiler hiçbir teraziye gönderilemedi."));
        }
    }
    // Error codes 0 and 999 raise no box here, yet any nonzero code still makes the run
    // NotDelivered.
    if (state_.errorCode != 0 && state_.errorCode != 999)
        LinkSession::error(QStringLiteral("Program Hata yüzünden sonlandı. Hata Kodu :") +
                           textnum::str(state_.errorCode));
    return state_.failed || state_.errorCode != 0 ? NotDelivered : Delivered;
}

void OlvadoFlow::beginRow(int row) {
    // A paused run holds before each row, and the pump afterwards lets a stop end the run before
    // the row is sent.
    session_.waitWhilePaused();
    view_.setProgress(row, commands_.rowCount());
    session_.pump();
}

void OlvadoFlow::SendAcBcCommands(const ScaleEntry& scale) {
    view_.setButtons(false, true, true);
    AcBcOperations acbc(session_, folder_, divisor_);
    // Passed to AcBcSendPlu as its urtc flag whenever the description begins with URTC.
    const bool urtc = scale.description.startsWith(QLatin1String("URTC"));
    for (int row = 1; row <= commands_.rowCount(); ++row) {
        beginRow(row);
        const QStringList& r = commands_.row(row - 1);
        const QString command = r.at(0).toUpper();
        const long long field1 = textnum::whole(textnum::val(r.at(1)));
        if (command == QLatin1String("APL")) {
            if (field1 != scale.department) continue;
            RowFit fit;
            const int sent = acbc.AcBcSendPlu(r, urtc, &fit);
            noteFit(r, fit, sent);
            // A result of 2 is neither taken nor an error; the row has already been noted as
            // refused.
            if (sent == 2) continue;  // not for this scale's field: said after the table
            if (sent == 0) ++taken_;
            if (sent != 0) {
                // A rejected PLU ends this scale's rows with code 201, and a rejected preset does
                // the same with code 301.
                state_.errorCode = 201;
                state_.failed = true;
                break;
            }
        } else if (command == QLatin1String("PDU")) {
            if (field1 != scale.machine) continue;
            if (acbc.AcBcSendPreset(r) != 0) {
                state_.errorCode = 301;
                state_.failed = true;
                break;
            }
            ++taken_;
        } else if (command == QLatin1String("GETTOTALS")) {
            view_.setProgressFramesVisible(false);
            acbc.AcBcGetTotals();
            int lines = 0;
            for (const QString& l : AcBcProtocol::reportLines(acbc.reportBuffer()))
                if (!l.isEmpty()) ++lines;
            // totalsRead_ starts at -1, and each GETTOTALS row adds its non-empty report lines to
            // at least 0, so two reports of 3 lines each give 6.
            totalsRead_ = std::max(totalsRead_, 0) + lines;
        }
    }
    acbc.close();
}

void OlvadoFlow::SendAstraCommands(const ScaleEntry& scale) {
    view_.setButtons(false, true, true);
    AstraOperations astra(session_, textnum::trimSpaces(scale.description), divisor_);
    enum class Mode { None, Plu, Preset } mode = Mode::None;
    // Starting as true makes a refused 'I' query end the loop at the first PLU row, before any PLU
    // is tried.
    bool pluFailed = true;
    for (int row = 1; row <= commands_.rowCount(); ++row) {
        beginRow(row);
        const QStringList& r = commands_.row(row - 1);
        const QString command = r.at(0).toUpper();
        const long long field1 = textnum::whole(textnum::val(r.at(1)));
        if (command == QLatin1String("APL")) {
            if (field1 != scale.department) continue;
            // Query 'I' is sent whenever mode is not Plu; if it is refused, the row is not sent
            // and pluFailed keeps its last value.
            if (mode != Mode::Plu && astra.AstraQuery('I')) mode = Mode::Plu;
            if (mode == Mode::Plu) {
                RowFit fit;
                const int sent = astra.AstraSendPlu(r, &fit);
                noteFit(r, fit, sent);
                if (sent == 2) continue;  // not for this scale's field: said after the table
                pluFailed = sent != 0;
                if (!pluFailed) ++taken_;
            }
            if (pluFailed) break;
        } else if (command == QLatin1String("PDU")) {
            if (field1 != scale.machine) continue;
            if (mode != Mode::Preset) {
                // The answer to the preset query is not checked; mode switches to Preset either
                // way.
                astra.AstraQuery('P');
                mode = Mode::Preset;
            }
            // A refused preset ends the loop without setting an error code, so the scale fails
            // through taken_ falling short of its rows.
            if (astra.AstraSendPreset(r) != 0) break;
            ++taken_;
        }
    }
    // End of transmission is sent only when some download query was sent.
    if (mode != Mode::None) astra.AstraEndOfTrans();
}

void OlvadoFlow::Command1_Click() {
    session_.resume();
}
void OlvadoFlow::Command2_Click() {
    session_.pause();
}
void OlvadoFlow::Command3_Click() {
    // The stop takes effect at the next pump, which throws StopRequested.
    state_.stop = true;
}
void OlvadoFlow::Command4_Click() {
    state_.cancel = true;
}
void OlvadoFlow::Timer2_Timer() {
    // Each timer tick steps the pause countdown the same way a due tick in pump does.
    session_.countdownTick();
}
