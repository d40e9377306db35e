/*
 * Sends PLUs, deletions, messages, the key layout and the date to Astra XT scales, and reads sales
 * totals from Astra XT and AC/BC 4000 scales into the transaction table. For each branch,
 * sendBranch writes the PLU and deletion staging files and then sends them in one of two ways:
 * record by record, where each record goes to every live scale before the next one, or scale by
 * scale through serveScale. SendPluFile reads fixed-size staged records and groups them into
 * batches, using BatchCounter as the shared position and startBatchIfDue/endBatchWait as the batch
 * boundaries. deletionsServed_ makes sure each scale gets the deletions only once per branch pass,
 * and Closing stops any loop early. GetReport works on its own socket, connecting anew for each
 * command, and ends by committing or rolling back the rows that AddTotals added.
 */
#include "transfer/TTrnAstraXT.h"

#include <QFileInfo>
#include <QTcpSocket>
#include <functional>

#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/ScaleEncoding.h"
#include "transfer/PluRows.h"
#include "transfer/StagingFile.h"
#include "transfer/TotalsReply.h"
#include "transfer/TransferError.h"
#include "ui/Messages.h"

namespace {
// Separates the scale's IP from its description in the report error line.
const QString kTab = QStringLiteral("\t");
}

TTrnAstraXT::TTrnAstraXT(const KoraContext& context, TransferSettings settings, TransferView* view,
                         TransferClock* clock)
    : TTrnBase(Family::AstraXT, context, std::move(settings), view, clock) {}

TTrnAstraXT::~TTrnAstraXT() = default;

// --- RunSend ----------------------------------------------------------------------------------

bool TTrnAstraXT::RunSend() {
    // The lambda passes each branch summary line on to LogSummary.
    return sendAllBranches([this](const QString& line) { LogSummary(line); });
}

void TTrnAstraXT::sendBranch(bool recordOrder, bool* failed) {
    const QVector<ScaleKey> scales = branchScales(true, false);
    // Cleared for each branch so SendDeleteFile reaches every scale of this branch once, even if
    // it runs several times in the pass.
    deletionsServed_.clear();
    // Record by record with more than one connection: the scales are served at once.
    const bool together = recordOrder && parallelLimit() > 1;
    int plus = 0, del = 0;
    // Sequential record order probes every found scale first. The files are written even when no
    // scale answers, so the summary still counts them, but they are only sent when at least one
    // probe succeeded.
    if (recordOrder && !together) {
        bool anyOk = false;
        for (const ScaleKey& k : scales)
            if (findScale(k) && probe(k)) anyOk = true;
        plus = WritePluFile();
        del = WriteDeleteFile();
        if (anyOk) sendFilesInRecordOrder(plus, del);
    } else {
        plus = WritePluFile();
        del = WriteDeleteFile();
    }
    // Summary pass.
    const QString deleted = settings_.SendDeleted ? QStringLiteral("+ ") + QString::number(del) +
                                                        QStringLiteral(" silinen PLU")
                                                  : QString();
    const auto log = [this](const QString& line) { LogSummary(line); };
    // In sequential record order the files have already gone out, so only summaries and closes
    // remain. Otherwise serveEach serves each scale, concurrently when `together` is set.
    if (recordOrder && !together)
        summarizeScales(
            scales, plus, deleted, log, [this](const ScaleKey& k) { closeScale(k); }, failed);
    else
        serveEach(scales, plus, del, deleted, log, failed, together);
}

void TTrnAstraXT::sendFilesInRecordOrder(int plus, int del) {
    // Record by record the PLU file goes to every unmarked scale of the branch.
    if (plus > 0) SendPluFile(ScaleKey(), false);
    // SendDeleteFile chooses its own targets from the branch, skipping scales already served.
    if (del > 0) SendDeleteFile();
    // Every unmarked scale of the branch gets the messages.
    if (settings_.SendMessages)
        for (const ScaleKey& k : branchScales(true, true))
            if (findScale(k) && !failedInRun(k)) SendMessagesToScale(k);
}

void TTrnAstraXT::serveInRecordOrder(const ScaleKey& k, int plus, int del) {
    if (findScale(k) && probe(k)) sendFilesInRecordOrder(plus, del);
}

// Each later step checks findScale and failedInRun again, because a failed PLU send marks the
// scale and it must not get the deletions or messages.
void TTrnAstraXT::serveScale(const ScaleKey& k, int plus, int del) {
    if (!findScale(k) || !probe(k)) return;
    if (plus > 0) SendPluFile(k, false);
    // The deletion file goes to every not-yet-served scale of the branch, not only to k.
    if (del > 0 && findScale(k) && !failedInRun(k)) SendDeleteFile();
    if (findScale(k) && !failedInRun(k)) SendMessagesToScale(k);
}

void TTrnAstraXT::closeScale(const ScaleKey& k) {
    SendFrame(k, QByteArray(), FrameKind::Close);
}

std::unique_ptr<TTrnBase> TTrnAstraXT::makeWorker(TransferView* view) const {
    // Builds a fresh instance with the same context, settings (copied by value) and clock,
    // reporting to `view`.
    return std::make_unique<TTrnAstraXT>(context_, settings_, view, clock_);
}

// --- staging files ------------------------------------------------------------------------------

int TTrnAstraXT::WritePluFile() {
    VarParam par(dm().IBTblParam);
    // A null FIATCHANGE becomes an invalid QVariant, so PluRecord receives no value; otherwise it
    // receives the stored int.
    const QVariant fiat = par.isNull("FIATCHANGE") ? QVariant() : QVariant(par.asInt("FIATCHANGE"));
    return WritePluFileWith(
        [&fiat](const PluRow& plu, enc::Fit* fit) {
            return astraxt::PluRecord(plu.fields(), fiat, fit);
        },
        astraxt::kPluRecordSize);
}

int TTrnAstraXT::WriteDeleteFile() {
    // Returning 0 here, or after a creation or write failure, makes sendBranch skip
    // SendDeleteFile.
    if (!settings_.SendDeleted) return 0;
    StagingFile file(DelFileName());
    if (!file.openRewrite()) {
        msg::show(file.fileName() + QStringLiteral(" adlı dosya yaratılamıyor !"));
        return 0;
    }
    // The branch's deletions by a query of their own (SUBENO leads the table's key), in the
    // order of the deletion list.
    DataSet del(QStringLiteral("SendDEL"), QStringLiteral("DELETEDPLU"),
                dm().transParamConnection(), {"PLUNO"});
    del.setFilter(QStringLiteral("SUBENO = %1").arg(CurrentBranch));
    del.setFiltered(true);
    del.open();
    const int max = del.recordCount();
    view_->setGauge(max, TransferView::GaugeColor::Aqua);
    view_->setMessage(QStringLiteral("Silinen Plu bilgileri hazırlanıyor !"),
                      TransferView::MessageColor::Blue);
    int count = 0, position = 0;
    // The first failed write sets the count to 0 and stops, so a partly written file is never
    // sent.
    for (del.first(); !del.eof(); del.next()) {
        if (!file.writeLine(astraxt::DeleteFrame(del.asString("PLUNO")))) {
            msg::show(file.fileName() + QStringLiteral(" adlı dosyaya bilgi yazılamıyor !"));
            count = 0;
            break;
        }
        ++count;
        view_->setProgress(++position);
    }
    // A failed close only matters when lines were written; with count 0 the result is 0 either
    // way.
    if (!file.close() && count > 0) {
        msg::show(file.fileName() + QStringLiteral(" adlı dosyaya bilgi yazılamıyor !"));
        count = 0;
    }
    return count;
}

// --- sending files ------------------------------------------------------------------------------

bool TTrnAstraXT::startBatchIfDue(const ScaleKey& scale, int max) {
    // Sends a batch header at each batch boundary and returns true in between. Example with a
    // batch size of 10 and max 25: at counter 0, left is 25 and 25 % 10 = 5 ≠ 25, so the header is
    // for 10. At counters 1–9 nothing is sent. At 10, the previous batch is first closed with
    // endBatchWait, then a header for 10 follows. At 20, left = 5 equals the remainder, so the
    // header is for 5.
    const int left = max - BatchCounter;
    if (BatchCounter % astraxt::kBatchSize != 0 && left != max % astraxt::kBatchSize) return true;
    const int size = left == max % astraxt::kBatchSize ? left : astraxt::kBatchSize;
    if (BatchCounter != 0 && !endBatchWait(scale)) return false;
    return SendFrame(scale, astraxt::BatchHeader(size));
}

void TTrnAstraXT::SendPluFile(const ScaleKey& scale, bool onlyThis) {
    // onlyThis forces scale-by-scale sending even when the run is in record order.
    const bool recordOrder = recordOrder_ && !onlyThis;
    // Record by record: the scales that are still in the run; a scale that fails drops out
    // (marked NOTSEND) and the others keep receiving. Scale by scale: `scale` alone.
    const QVector<ScaleKey> targets = pluTargets(recordOrder, scale);
    auto alive = [&](const ScaleKey& k) { return inRun(k); };
    auto failAlive = [&]() { failInRun(targets); };
    StagingFile file(PluFileName());
    if (!beginPluFile(file)) {
        failAlive();
        return;
    }
    // Each staged line is kPluRecordSize bytes plus two bytes of line end. With a record size of
    // 100, a 2040-byte file gives max = 20.
    const int max = static_cast<int>(file.size() / (astraxt::kPluRecordSize + 2));
    view_->setGaugeMax(max);
    noteToSend(targets, max);
    // The counter is shared by all targets, so in record order every scale is at the same batch
    // position.
    BatchCounter = 0;
    for (const ScaleKey& k : targets)
        if (findScale(k)) clearPending(k);
    const QString scaleId = recordOrder ? QString() : scale.id();
    int progress = 0, turn = 0;
    bool incomplete = false;
    while (!Closing) {
        view_->setMessage(QStringLiteral("Plu bilgileri gönderiliyor !"),
                          TransferView::MessageColor::Blue);
        // Processing events lets the user set Closing, so it is checked again right away.
        view_->processEvents();
        if (Closing) break;
        // Each record takes a stage-1 turn through awaitRecord; if a turn fails, the whole run
        // closes.
        if (recordOrder && !awaitRecord(1, ++turn)) {
            Closing = true;
            break;
        }
        QByteArray line;
        // A false read means either end of file or a read error; only an error makes the send
        // incomplete.
        if (!file.readLine(&line)) {
            if (file.error()) {
                msg::show(file.fileName() + QStringLiteral(" adlı dosya okunamıyor !"));
                incomplete = true;
            }
            break;
        }
        // A line of the wrong length is logged with its position and skipped. It never advances
        // BatchCounter, so the file ends below max and every live target is marked.
        if (line.size() != astraxt::kPluRecordSize) {
            LogStatus(QStringLiteral("PLU bilgisinde hata var !") + QString::number(progress + 1),
                      DateTimeHeader());
            incomplete = true;
            continue;
        }
        const QByteArray wire = astraxt::ToWire(line);
        if (recordOrder) {
            bool any = false;
            for (const ScaleKey& k : targets) {
                if (!alive(k)) continue;
                // A scale that fails is marked once and dropped, while the other targets still
                // receive this record.
                if (!startBatchIfDue(k, max) || !SendFrame(k, wire)) {
                    // A write that failed without a link failure still cost the scale a record.
                    if (findScale(k) && !failedInRun(k)) failScale(k);
                    continue;
                }
                noteRecordSent(k.id());
                // The last batch goes out once every scale has the one before it.
                if (max == BatchCounter + 1 && !awaitRecord(1, ++turn)) {
                    Closing = true;
                    break;
                }
                // A failed batch close leaves `any` unset for this scale, but the scale is not
                // marked here.
                if (max == BatchCounter + 1 && !endBatchWait(k)) continue;
                any = true;
            }
            // Advances once per record, however many scales took it.
            ++BatchCounter;
            // When no scale took a record that is not the last one, the loop stops only if no
            // target is still alive.
            if (!any && max != BatchCounter) {
                bool someAlive = false;
                for (const ScaleKey& k : targets) someAlive = someAlive || alive(k);
                if (!someAlive) break;
            }
        } else {
            // Scale by scale, any failure ends the loop, and the shortfall is caught by the check
            // after the loop.
            if (!startBatchIfDue(scale, max)) break;
            ++BatchCounter;
            if (!SendFrame(scale, wire)) break;
            noteRecordSent(scaleId);
            if (max == BatchCounter && !endBatchWait(scale)) break;
        }
        view_->setProgress(++progress);
        setWorkText(progress, max);
    }
    file.close();
    // Ends stage 1, matching the awaitRecord(1, …) turns above.
    if (recordOrder) leaveRecords(1);
    // A scale still in the run that did not get the whole file stays marked.
    if (incomplete || BatchCounter < max) failAlive();
}

void TTrnAstraXT::SendDeleteFile() {
    StagingFile file(DelFileName());
    if (!file.openRead()) {
        msg::show(file.fileName() + QStringLiteral(" adlı dosyaya ulaşılamıyor !"));
        return;
    }
    // All lines are read and the file is closed before sending, so the file is not held open
    // through the pauses below.
    QList<QByteArray> lines;
    QByteArray line;
    bool readFailed = false;
    while (file.readLine(&line)) lines << line;
    readFailed = file.error();
    file.close();
    view_->setGauge(lines.size(), TransferView::GaugeColor::Purple);
    setWorkText(0, lines.size());
    view_->setMessage(QStringLiteral("Silinen Plu lar gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    // Each scale of the branch gets the deletions once, also when a scale reached again later in
    // the run comes here a second time.
    QVector<ScaleKey> targets;
    for (const ScaleKey& k : branchScales(true, true))
        if (!deletionsServed_.contains(k)) targets << k;
    deletionsServed_ += targets;
    // Stage 2 is left even when there is nothing to send.
    if (targets.isEmpty()) {
        leaveRecords(2);
        return;
    }
    const int pauseMs = branchData().deletionPauseMs;
    int position = 0;
    for (const QByteArray& rec : lines) {
        // Pauses for the branch's deletionPauseMs before each deletion record.
        clock_->pause(pauseMs);
        view_->processEvents();
        if (Closing) break;
        if (!awaitRecord(2, position + 1)) {
            Closing = true;
            break;
        }
        for (const ScaleKey& k : targets) {
            // Scales with notSend = 1 are skipped. For the others, each deletion is its own
            // exchange: probe, frame, then endBatchWait. A failure on one scale does not affect
            // the rest.
            if (!findScale(k) || notSend(k) == 1) continue;
            if (probe(k) && SendFrame(k, rec)) endBatchWait(k);
        }
        view_->setProgress(++position);
        setWorkText(position, lines.size());
    }
    leaveRecords(2);
    // A read error is reported after the lines that were read have been sent.
    if (readFailed) msg::show(file.fileName() + QStringLiteral(" adlı dosya okunamıyor !"));
}

bool TTrnAstraXT::SendMessagesToScale(const ScaleKey& scale) {
    // With messages disabled this counts as success.
    if (!settings_.SendMessages) return true;
    bool result = true;
    const QString ip = scaleRow(scale).IP;
    for (const BranchData::Message& m : branchData().messages) {
        const int tip = m.MESAJTIP;
        // Only message types 2 and 3 are sent to this family.
        if (tip != 2 && tip != 3) continue;
        const QByteArray frame = astraxt::MessageFrame(tip, m.KODU, m.MSGFONT, m.MESAJ);
        // After the loop, result reflects only the last message sent.
        result = SendFrame(scale, frame);
        // Each message on a connection of its own.
        disconnectClient(link_.pool().client(link_.pool().find(ip)));
    }
    return result;
}

// --- keys, date, resend -----------------------------------------------------------------------

void TTrnAstraXT::SendKeys(const ScaleKey& scale) {
    // Without a group or machine code, or when the probe fails, only Close runs.
    if ((settings_.GroupCode == 0 && settings_.MachineCode == 0) || !probe(scale)) {
        Close();
        return;
    }
    view_->setGauge(44, TransferView::GaugeColor::Aqua);
    view_->setMessage(QStringLiteral("Tuş bilgileri gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    const QMap<int, qint64> keys = machineKeys(1, 64);
    // The gauge runs to 44 at once; all keys then go out in a single frame.
    for (int k = 1; k <= 44; ++k) view_->setProgress(k);
    const QByteArray frame = astraxt::KeyLayoutFrame(keys);
    if (!SendFrame(scale, frame) || !endBatchWait(scale))
        msg::show(QStringLiteral("Tuş bilgileri gönderilemedi !"));
    else
        SendFrame(scale, QByteArray(), FrameKind::Close);
    Close();
}

void TTrnAstraXT::SendDate(const ScaleKey& scale) {
    // The date is sent only when a group or machine code is set and the probe answers; a failure
    // shows no message.
    if ((settings_.GroupCode != 0 || settings_.MachineCode != 0) && probe(scale)) {
        if (SendFrame(scale, astraxt::DateFrame(settings_.DateToSend))) endBatchWait(scale);
    }
    Close();
}

void TTrnAstraXT::ResendUnsent(const QVector<int>& branches) {
    for (const ScaleKey& k : unsentScales(branches)) {
        if (Closing || !findScale(k)) continue;
        // CurrentBranch follows each scale's SUBENO before its PLU file is resent to that scale
        // alone, after a quiet probe.
        CurrentBranch = k.SUBENO.toInt();
        if (probe(k, true)) SendPluFile(k, true);
    }
    Close();
}

// --- sales totals -----------------------------------------------------------------------------

namespace {
const QByteArray kLineEnds("\r\n\r\n", 4);
// Builds the frame header, then `length` zero bytes, then two CR LF pairs. For xtCommand(0x61, 4)
// that is the header, 4 zero bytes and 4 line-end bytes.
QByteArray xtCommand(char type, int length) {
    QByteArray c = astraxt::FrameHeader(type, length);
    c += QByteArray(length, '\0');
    return c + kLineEnds;
}
}  // namespace

bool TTrnAstraXT::reportExchange(const ScaleRow& scale, QTcpSocket& s, const QByteArray& command,
                                 bool first, const std::function<void()>& readReply) {
    // An already connected socket is reused. Otherwise it is aborted and reconnected, with the
    // probe timeout for the first command and the normal timeout after that.
    if (s.state() != QAbstractSocket::ConnectedState) {
        s.abort();
        if (!link_.connectSocket(&s, enc::ScaleHost(scale.IP),
                                 static_cast<quint16>(scale.portNumber),
                                 first ? clock_->probeConnectMs : clock_->connectMs)) {
            s.abort();
            ShowError(scale.IP + kTab + descriptionPart(scale) +
                          QStringLiteral(" terazisinden rapor alınamıyor !"),
                      true, scale.key);
            return false;
        }
        // Lets these short commands leave without waiting to coalesce (Nagle's algorithm off).
        s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    // The guard disconnects on every exit after connecting, including a throw from writeAll or
    // readReply, so the next command connects again.
    struct Disconnect {
        QTcpSocket& s;
        ~Disconnect() {
            if (s.state() != QAbstractSocket::UnconnectedState) s.disconnectFromHost();
            if (s.state() != QAbstractSocket::UnconnectedState) s.abort();
        }
    } disconnect{s};
    if (!writeAll(&s, command))
        throw TransferError(QStringLiteral("Socket Error # 10054\nConnection reset by peer."));
    if (readReply) readReply();
    return true;
}

bool TTrnAstraXT::GetReport(const ScaleKey& key, int machineType) {
    TKoraDM* const KoraDM = context_.KoraDM;
    const ScaleRow scale = scaleRow(key);
    // The commits reopen the tables: the caller's NETPARAM row is found again after each.
    const ScaleKey callerRow = ScaleKey::of(KoraDM->IBTblDefs);
    // Only the totals of this read may be pending when it ends: a read that fails takes back
    // every row it added, so the totals still on the scale are not counted twice.
    {
        // Other windows' posted edits are saved along only when the user agrees.
        if (!KoraDM->commitPoint(QStringLiteral("Satis toplamlari"))) return false;
        backTo(callerRow);
    }
    showScale(scale);
    view_->setPluUpdates(false);
    QString failure;
    {
        QTcpSocket s;
        // Negative lengths are rejected before any read.
        const totals::ReadExact read = [this, &s](int n, QByteArray* out) {
            return n >= 0 && readExact(&s, n, out);
        };
        // Every record is shown, but only those with plu > 0 are added. Amount 1250 becomes 12.50
        // and weight 1500 becomes 1.5.
        const totals::OnRecord onRecord = [this, &key](const totals::TotalsRecord& r) {
            if (r.plu > 0)
                AddTotals(r.plu, r.amount / 100.0, r.weight / 1000.0,
                          static_cast<double>(r.quantity));
            ShowError(totals::TotalsLine(r), true, key);
        };
        try {
            if (isFamilyType(machineType)) {
                // Command order: 0x80, then 0x61 with the read. Only after a positive read: 0x81,
                // a pause, 0x80, then 0x11, whose success sets `cleared`. A final 0x81 is sent in
                // every case.
                if (reportExchange(scale, s, xtCommand(static_cast<char>(0x80), 0), true, {})) {
                    bool positive = false;
                    const bool requested = reportExchange(scale, s, xtCommand(0x61, 4), false, [&] {
                        clock_->pause(clock_->reportReadMs);
                        positive = totals::ReadAstraXTTotals(read, onRecord);
                    });
                    bool cleared = false;
                    if (requested && positive) {
                        reportExchange(scale, s, xtCommand(static_cast<char>(0x81), 0), false, {});
                        clock_->pause(clock_->reportGapMs);
                        if (reportExchange(scale, s, xtCommand(static_cast<char>(0x80), 0), false,
                                           {}))
                            cleared = reportExchange(scale, s, xtCommand(0x11, 4), false, {});
                    }
                    reportExchange(scale, s, xtCommand(static_cast<char>(0x81), 0), false, {});
                    // Totals kept on the scale are read again next time: not counted now.
                    if (requested && positive && !cleared)
                        failure = scale.IP + QStringLiteral(" terazisinin toplamları silinemedi !");
                }
            } else if (machinetypes::isFamily(machineType, machinetypes::Family::AcBc4000)) {
                static const QByteArray request(
                    "\x20\x31\x00\x00\x00\x00\x00\x12\x20\x31\x00\x00\x00\x00\x00\x02\x30\x2C", 18);
                static const QByteArray ack(
                    "\x00\x31\x00\x00\x00\x00\x00\x12\x00\x31\x00\x00\x00\x00\x00\x02\x30\x2C", 18);
                // The fixed ack is written after the gap only when the read returned true; a write
                // failure becomes the failure message.
                reportExchange(scale, s, request, true, [&] {
                    clock_->pause(clock_->reportReadMs);
                    if (totals::ReadAcBc4000Totals(read, onRecord)) {
                        clock_->pause(clock_->reportGapMs);
                        if (!writeAll(&s, ack))
                            throw TransferError(QStringLiteral("Connection reset by peer."));
                    }
                });
            }
        } catch (const TransferError& e) {
            failure = e.message();
        } catch (const DbError& e) {
            failure = e.message();
        }
    }
    // Also after a failure: the PLU list as it was, and the totals made durable.
    DataSet& plu = KoraDM->IBPLU;
    plu.setFiltered(false);
    KoraDM->IBTrans.setFiltered(false);
    // The rollback removes every row AddTotals added during this read; the commit makes them
    // durable.
    if (failure.isEmpty())
        KoraDM->commit();
    else
        KoraDM->rollback();
    backTo(callerRow);
    view_->setPluUpdates(true);
    if (!failure.isEmpty()) {
        msg::error(failure);
        return false;
    }
    return true;
}

void TTrnAstraXT::backTo(const ScaleKey& row) {
    DataSet& d = dm().IBTblDefs;
    // Skipped when the saved row has no MAKKODU or the data set is closed.
    if (!row.MAKKODU.isNull() && d.active())
        d.locate({"SUBENO", "DEPKODU", "GRUPKODU", "MAKKODU"},
                 {row.SUBENO, row.DEPKODU, row.GRUPKODU, row.MAKKODU});
}

void TTrnAstraXT::AddTotals(qint64 plu, double amount, double weight, double quantity) {
    DataSet& trans = dm().IBTrans;
    // Drops any pending edit before the data set is filtered again.
    trans.cancel();
    const QString pluText = QString::number(plu);
    // Dates go to the filter in ISO form, which the database reads whatever the locale.
    const QDate today = clock_->now().date();
    trans.setFilter(QStringLiteral("TRNDATE = '") + today.toString(Qt::ISODate) +
                    QStringLiteral("' AND ") + QStringLiteral(" MAKNUM = ") +
                    QString::number(settings_.MachineCode) + QStringLiteral(" AND PLUKODU = ") +
                    pluText);
    if (trans.filtered())
        trans.refresh();
    else
        trans.setFiltered(true);
    trans.first();
    // An existing row for today, this machine and this PLU is added to in place. For example,
    // WEIGHT 2.0 plus 1.5 gives 3.5.
    if (!trans.isEmpty() && trans.asString("PLUKODU").trimmed() == pluText) {
        trans.edit();
        trans.setValue("WEIGHT", trans.asFloat("WEIGHT") + weight);
        trans.setValue("QUANTITY", trans.asFloat("QUANTITY") + quantity);
        trans.setValue("PRICE", trans.asFloat("PRICE") + amount);
        trans.post();
        return;
    }
    // A new row is stamped at midnight today with DEPKODU 1, TRNSET and OPRKODU 0, and a blank
    // INFO until the name is found.
    trans.append();
    trans.setValue("TRNDATE", QDateTime(today, QTime(0, 0)));
    trans.setValue("MAKNUM", settings_.MachineCode);
    trans.setValue("DEPKODU", 1);
    trans.setValue("PLUKODU", pluText);
    trans.setValue("WEIGHT", weight);
    trans.setValue("QUANTITY", quantity);
    trans.setValue("PRICE", amount);
    trans.setValue("INFO", QStringLiteral(" "));
    trans.setValue("TRNSET", 0);
    trans.setValue("OPRKODU", 0);
    try {
        DataSet& p = dm().IBPLU;
        // The name is looked up in branch 0, department 1. A DbError is swallowed, so the row is
        // still posted with a blank INFO.
        p.setFilter(QStringLiteral("SUBENO = 0 AND DEPKODU = 1 AND PLUKODU = ") + pluText);
        if (p.filtered())
            p.refresh();
        else
            p.setFiltered(true);
        p.first();
        // INFO holds 25 characters; a longer name is cut rather than failing the post.
        if (!p.isEmpty() && p.asString("PLUKODU") == pluText)
            trans.setValue("INFO", p.asString("PLUISMI").left(25));
    } catch (const DbError&) {
    }
    trans.post();
}
