/*
 * Drives scales of the AcBc4000 family over a TCP link. Records written for a client collect in
 * buffers_ under the client's host, and writeFlush sends them as one frame with an 8-byte header.
 * ReadReply then reads a fixed-size reply carrying the sent and received counts. RunSend works
 * branch by branch: sendBranch either opens every scale and then feeds the deletes, PLU file,
 * messages and store texts to all unmarked scales, or hands each scale to serveScale. SendPluFile
 * reads the whole staging file first and flushes the gathered records at batch boundaries,
 * dropping scales that fail. SendKeys and ResendUnsent are one-shot operations that close the
 * transfer when done.
 */
#include "transfer/TTrnAcBc4000.h"

#include <QTcpSocket>

#include "data/DataSet.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "transfer/AcBc4000Records.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/PluRows.h"
#include "transfer/StagingFile.h"
#include "ui/Messages.h"

namespace {
const QString kTab = QStringLiteral("\t");
}

TTrnAcBc4000::TTrnAcBc4000(const KoraContext& context, TransferSettings settings,
                           TransferView* view, TransferClock* clock)
    : TTrnBase(Family::AcBc4000, context, std::move(settings), view, clock) {}

TTrnAcBc4000::~TTrnAcBc4000() = default;

QByteArray TTrnAcBc4000::openFrame() const {
    return acbc::OpenFrame();
}
QByteArray TTrnAcBc4000::closeFrame() const {
    return acbc::OpenFrame();
}

void TTrnAcBc4000::FormShow() {
    if (settings_.AutoMode) return;
    LogStatus(QString(), QStringLiteral(" "));
    LogStatus(QString(), DateTimeHeader());
    LogStatus(QString(), QString(56, QLatin1Char('-')) + QLatin1Char(' '));
}

// --- the link ---------------------------------------------------------------------------------

bool TTrnAcBc4000::writePlain(int client, QTcpSocket*, const QByteArray& data) {
    // Buffers are keyed by host, so clients of the same host share one buffer. The first write
    // reserves the 8 header bytes that writeFlush fills in.
    QByteArray& buf = buffers_[link_.pool().host(client)];
    if (buf.isEmpty()) buf = QByteArray(8, '\0');  // room for the frame header
    buf += data;
    return true;
}

bool TTrnAcBc4000::writeFlush(int client, QTcpSocket* s, const QByteArray& frameType) {
    // take() removes the buffer, so the next frame starts empty. With nothing gathered, the frame
    // is only the header.
    QByteArray frame = buffers_.take(link_.pool().host(client));
    if (frame.isEmpty()) frame = QByteArray(8, '\0');
    // The header is the first four bytes of the frame type followed by Be32 of the whole frame
    // size, header included: 8 bytes plus 100 bytes of records gives 108.
    frame.replace(0, 8, frameType.left(4) + acbc::Be32(frame.size()));
    // The frame is gone with a failed write too: a later frame must not carry its records again.
    return writeAll(s, frame);
}

bool TTrnAcBc4000::ReadReply(const ScaleKey& key, int client) {
    QTcpSocket* s = link_.pool().client(client);
    QByteArray reply;
    // A missing client or a short reply counts as a link failure for the scale.
    if (!s || !readExact(s, acbc::kReplySize, &reply)) {
        linkFailure(key);
        return false;
    }
    const acbc::ReplyCounts c = acbc::ParseReply(reply);
    // Counts are shown only when the reply carries them and some records were sent. A mismatch is
    // shown as an error line.
    if (c.present && c.sent > 0) {
        const ScaleRow scale = scaleRow(key);
        const QString desc = scale.DESCRIPTION;
        const QString d2 = desc.isEmpty() ? QString()
                                          : QStringLiteral(" \"") + desc + QStringLiteral("\"") +
                                                kTab + QStringLiteral(" tanımlı teraziye ");
        ShowError(scale.SUBENO + QStringLiteral(".şube ") + scale.IP + kTab + d2 +
                      QString::number(BatchCounter) + QStringLiteral(" - ") +
                      QString::number(c.sent) + QStringLiteral("  gönderildi , ") +
                      QString::number(c.received) + QStringLiteral(" alındı ! "),
                  c.sent != c.received, key);
        // A scale that took fewer records than it got stays marked for the resend.
        if (c.sent != c.received && !frameQuiet_) failScale(key);
    }
    // When a batch is being waited for, its acknowledgement is noted only for a scale that has not
    // failed in the run.
    if (endBatchWaiting_ && !failedInRun(key)) noteBatchAcknowledged(key);
    link_.pauseAfterReply();
    return true;
}

bool TTrnAcBc4000::flushAndWait(const ScaleKey& scale, const QByteArray& type) {
    // A frame that did not go out lost its records: the scale did not take them.
    return flush(scale, type) && endBatchWait(scale);
}

// --- RunSend ----------------------------------------------------------------------------------

bool TTrnAcBc4000::RunSend() {
    return sendAllBranches([this](const QString& line) { LogStatus(line, QString()); });
}

void TTrnAcBc4000::sendBranch(bool recordOrder, bool* failed) {
    const QVector<ScaleKey> scales = branchScales(true, false);
    // Buffers left from an earlier branch are dropped, so none of their records reach a scale of
    // this branch.
    buffers_.clear();
    // Record by record with more than one connection: the scales are served at once.
    const bool together = recordOrder && parallelLimit() > 1;
    int plus = 0;
    if (recordOrder && !together) {
        bool anyOk = false;
        for (const ScaleKey& k : scales)
            if (findScale(k) && SendFrame(k, QByteArray(), FrameKind::Open)) anyOk = true;
        plus = WritePluFile();
        sendInRecordOrder(anyOk, plus);
    } else {
        plus = WritePluFile();
    }
    const QString deleted =
        settings_.SendDeleted ? QStringLiteral("+ tüm PLUlar silindi ") : QString();
    const auto log = [this](const QString& line) { LogStatus(line, QString()); };
    if (recordOrder && !together)
        summarizeScales(
            scales, plus, deleted, log, [this](const ScaleKey& k) { closeScale(k); }, failed);
    else
        serveEach(scales, plus, 0, deleted, log, failed, together);
}

void TTrnAcBc4000::sendInRecordOrder(bool anyOk, int plus) {
    // Each step goes to every unmarked scale of the branch.
    if (settings_.SendDeleted) DeleteAllPlus(branchScales(true, true));
    if (anyOk) {
        if (plus > 0) SendPluFile(ScaleKey(), false);
        for (const ScaleKey& k : branchScales(true, true))
            if (findScale(k) && !failedInRun(k)) SendMessagesToScale(k);
    }
    if (settings_.SendStoreInfo) SendStoreInfoToScales(branchScales(true, true));
}

void TTrnAcBc4000::serveInRecordOrder(const ScaleKey& k, int plus, int) {
    if (!findScale(k)) return;
    // The result of the open frame decides whether this worker's scale gets the PLU file and
    // messages.
    sendInRecordOrder(SendFrame(k, QByteArray(), FrameKind::Open), plus);
}

void TTrnAcBc4000::serveScale(const ScaleKey& k, int plus, int) {
    // Each scale in its own turn: delete-all first, then its PLUs, messages, store texts.
    // A scale that failed a step is marked and gets nothing more in this run.
    if (!findScale(k) || failedInRun(k)) return;
    // findScale and failedInRun are checked again before each step, because the step before may
    // have marked the scale.
    if (settings_.SendDeleted) DeleteAllPlus({k});
    if (plus > 0 && findScale(k) && !failedInRun(k)) SendPluFile(k, false);
    if (findScale(k) && !failedInRun(k)) SendMessagesToScale(k);
    if (settings_.SendStoreInfo && findScale(k) && !failedInRun(k)) SendStoreInfoToScales({k});
}

void TTrnAcBc4000::closeScale(const ScaleKey& k) {
    SendFrame(k, QByteArray(), FrameKind::Close);
}

std::unique_ptr<TTrnBase> TTrnAcBc4000::makeWorker(TransferView* view) const {
    return std::make_unique<TTrnAcBc4000>(context_, settings_, view, clock_);
}

int TTrnAcBc4000::WritePluFile() {
    // FIATCHANGE and PLUFONT are read once from the parameter table. A null column stays an
    // invalid QVariant.
    VarParam par(dm().IBTblParam);
    acbc::PluExtras x;
    x.fiatChange = par.isNull("FIATCHANGE") ? QVariant() : QVariant(par.asInt("FIATCHANGE"));
    x.pluFont = par.isNull("PLUFONT") ? QVariant() : QVariant(par.asInt("PLUFONT"));
    x.producer = context_.Ac4000_Urt_fl;
    // Every taken row is written as its text line, whatever its length.
    return WritePluFileWith(
        [&x](const PluRow& plu, enc::Fit* fit) {
            // A column the row lacks reads as an invalid QVariant, the same as a null value.
            auto get = [&plu](const char* c) {
                return plu.hasField(QLatin1String(c)) ? plu.value(QLatin1String(c)) : QVariant();
            };
            x.ustLimit = get("USTLIMIT");
            x.altLimit = get("ALTLIMIT");
            x.kasaMiktar = get("KASAMIKTAR");
            x.urunMiktar = get("URUNMIKTAR");
            x.araToplamKodu = get("ARATOPLAMKODU");
            return acbc::PluLine(plu.fields(), x, fit);
        },
        0);
}

void TTrnAcBc4000::SendPluFile(const ScaleKey& scale, bool onlyThis) {
    // Record by record: every unmarked scale of the branch gathers the same records in its own
    // buffer, and every scale's frame goes out at the batch boundaries. A scale that fails drops
    // out (marked) and the others go on.
    const bool recordOrder = recordOrder_ && !onlyThis;
    const QVector<ScaleKey> targets = pluTargets(recordOrder, scale);
    // Ids of the targets, read once: the loops below ask for every record.
    QVector<QString> ids;
    // An unknown scale gets an empty id, so each slot in ids still lines up with the same index in
    // targets.
    for (const ScaleKey& k : targets) ids << (findScale(k) ? k.id() : QString());
    auto alive = [&](const ScaleKey& k) {
        // In record order, a scale whose NOTSEND is 1 is also out of the stream.
        return findScale(k) && !failedInRun(k) && (!recordOrder || notSend(k) != 1);
    };
    // What the scales still in the run did not get keeps them marked.
    auto failAlive = [&]() {
        for (const ScaleKey& k : targets)
            if (alive(k)) failScale(k);
    };
    StagingFile file(PluFileName());
    if (!beginPluFile(file)) {
        failAlive();
        return;
    }
    QList<QByteArray> lines;
    QByteArray line;
    while (file.readLine(&line)) lines << line;
    const bool readFailed = file.error();
    if (readFailed) msg::show(file.fileName() + QStringLiteral(" adlı dosya okunamıyor !"));
    file.close();
    // Every line is held in memory so BatchCounter can index it and max is known for the gauge.
    const int max = lines.size();
    view_->setGaugeMax(max);
    noteToSend(targets, max);
    BatchCounter = 0;
    for (const ScaleKey& k : targets)
        if (findScale(k)) clearPending(k);
    auto flushAll = [&]() {
        bool anyAlive = false;
        for (const ScaleKey& k : targets) {
            if (!alive(k)) continue;
            if (flushAndWait(k, acbc::PluType())) anyAlive = true;
        }
        return anyAlive;
    };
    int progress = 0;
    bool gathered = false, rejected = false;
    while (BatchCounter < max && !Closing) {
        view_->processEvents();
        if (Closing) break;
        if (recordOrder && !awaitRecord(1, BatchCounter + 1)) {
            Closing = true;
            break;
        }
        const QByteArray& rec = lines[BatchCounter];
        if (!acbc::IsPluLine(rec)) {
            // Not a line this family wrote: never sent, and the scale did not get its file.
            LogStatus(QStringLiteral("PLU bilgisinde hata var !") + QString::number(progress + 1),
                      DateTimeHeader());
            rejected = true;
            ++BatchCounter;
            continue;
        }
        // With a batch size of B, frames go out before records B, 2B and so on. gathered prevents
        // an empty flush when every line since the last one was rejected.
        if (BatchCounter % acbc::kBatchSize == 0 && BatchCounter != 0 && gathered) {
            gathered = false;
            if (!flushAll()) break;
        }
        bool appended = false;
        const QByteArray record = acbc::PluRecordFromLine(rec);
        for (int i = 0; i < targets.size(); ++i) {
            // A scale is skipped by its id, read once above, as soon as it is marked during this
            // file.
            if (failedInRun(ids[i])) continue;
            if (recordOrder && !alive(targets[i])) continue;
            if (append(targets[i], record)) {
                noteRecordSent(ids[i]);
                appended = true;
            }
        }
        // If no scale took the record, there is nothing left to send to. The loop ends with
        // BatchCounter short of max, which marks the remaining targets below.
        if (!appended) break;
        gathered = true;
        ++BatchCounter;
        if (BatchCounter == max) {
            // The last batch goes out once every scale has the one before it.
            if (recordOrder && !awaitRecord(1, max + 1)) {
                Closing = true;
                break;
            }
            gathered = false;
            if (!flushAll()) break;
        }
        view_->setProgress(++progress);
        setWorkText(progress, max);
    }
    // Records still gathered (the last lines were rejected) go out too.
    if (gathered && !Closing) flushAll();
    if (recordOrder) leaveRecords(1);
    // A rejected line, a read error or an early stop leaves every target still alive marked for a
    // resend.
    if (rejected || readFailed || BatchCounter < max) failAlive();
}

void TTrnAcBc4000::DeleteAllPlus(const QVector<ScaleKey>& targets) {
    view_->setGauge(1, TransferView::GaugeColor::Purple);
    view_->setMessage(QStringLiteral("Bütün Plu lar siliniyor !"),
                      TransferView::MessageColor::Blue);
    for (const ScaleKey& k : targets) {
        if (!findScale(k) || failedInRun(k)) continue;
        // The delete-all record goes in its own frame with its own type and waits for the reply
        // before the next scale.
        if (append(k, acbc::DeleteAllRecord())) flushAndWait(k, acbc::DeleteAllType());
    }
}

void TTrnAcBc4000::SendMessagesToScale(const ScaleKey& scale) {
    if (!settings_.SendMessages) return;
    const BranchData& d = branchData();
    for (int tip = 1; tip <= 3; ++tip) {
        const QVariant font = d.extraFont[tip - 1];
        bool any = false, last = false;
        for (const BranchData::Message& m : d.messages) {
            if (m.MESAJTIP != tip) continue;
            const QByteArray data = acbc::MessageRecord(m.KODU, font, m.MESAJ);
            // Only the result of the last append decides whether a frame of this type is flushed.
            last = append(scale, acbc::Record(acbc::MessageType(tip), data));
            any = true;
        }
        // Message frames are flushed without waiting for a batch reply.
        if (any && last) flush(scale, acbc::MessageType(tip));
    }
}

void TTrnAcBc4000::SendStoreInfoToScales(const QVector<ScaleKey>& targets) {
    const BranchData& d = branchData();
    const QByteArray data = acbc::StoreRecord(d.magazaFont, d.magAdi, d.magAdres);
    for (const ScaleKey& k : targets) {
        if (!findScale(k) || failedInRun(k)) continue;
        if (append(k, acbc::Record(acbc::StoreType(), data))) flushAndWait(k, acbc::StoreType());
    }
}

void TTrnAcBc4000::SendKeys(const ScaleKey& scale, bool typeZero) {
    if (settings_.GroupCode == 0 && settings_.MachineCode == 0) {
        Close();
        return;
    }
    view_->setGauge(43, TransferView::GaugeColor::Aqua);
    view_->setMessage(QStringLiteral("Tuş bilgileri gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    const QMap<int, qint64> keys = machineKeys();
    // A type-zero scale takes 88 keys with ",1," after the code; the others take 80 with ",1,1,".
    // A key with no entry is sent as 0.
    const int n = typeZero ? 88 : 80;
    bool ok = true;
    for (int i = 1; i <= n && ok; ++i) {
        const QByteArray data = QByteArray::number(acbc::KeyCode(i, typeZero)) +
                                (typeZero ? ",1," : ",1,1,") +
                                QByteArray::number(keys.value(i, 0)) + ",";
        ok = append(scale, acbc::Record(acbc::KeyType(), data));
        // The gauge stops at 43, the value set above.
        view_->setProgress(qMin(i, 43));
    }
    if (!ok) {
        msg::show(QStringLiteral("Tuş bilgileri gönderilemedi !"));
    } else if (flush(scale, acbc::KeyType()) && !endBatchWait(scale)) {
        msg::show(QStringLiteral("Tuş bilgileri gönderilemedi !"));
    }
    Close();
}

void TTrnAcBc4000::ResendUnsent(const QVector<int>& branches) {
    for (const ScaleKey& k : unsentScales(branches)) {
        if (Closing || !findScale(k)) continue;
        // CurrentBranch is set to the scale's SUBENO before any of its frames go out.
        CurrentBranch = k.SUBENO.toInt();
        // A quiet open sets up the link, and the PLU file then goes to this scale alone, whatever
        // the run's order.
        if (SendFrame(k, QByteArray(), FrameKind::QuietOpen)) SendPluFile(k, true);
    }
    Close();
}
