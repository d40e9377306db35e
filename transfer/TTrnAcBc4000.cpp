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

QString TTrnAcBc4000::currentAddress() const {
    return link_.pool().host(CurrentClient);
}

void TTrnAcBc4000::FormShow() {
    if (settings_.AutoMode) return;
    LogStatus(QString(), QStringLiteral(" "));
    LogStatus(QString(), DateTimeHeader());
    LogStatus(QString(), QString(56, QLatin1Char('-')) + QLatin1Char(' '));
}

// --- the link ---------------------------------------------------------------------------------

bool TTrnAcBc4000::writePlain(QTcpSocket*, const QByteArray& data) {
    QByteArray& buf = buffers_[currentAddress()];
    if (buf.isEmpty()) buf = QByteArray(8, '\0');  // room for the frame header
    buf += data;
    return true;
}

bool TTrnAcBc4000::writeFlush(QTcpSocket* s, const QByteArray& frameType) {
    QByteArray frame = buffers_.take(currentAddress());
    if (frame.isEmpty()) frame = QByteArray(8, '\0');
    frame.replace(0, 8, frameType.left(4) + acbc::Be32(frame.size()));
    // The frame is gone with a failed write too: a later frame must not carry its records again.
    return writeAll(s, frame);
}

bool TTrnAcBc4000::ReadReply() {
    QTcpSocket* s = link_.pool().client(CurrentClient);
    QByteArray reply;
    if (!s || !readExact(s, acbc::kReplySize, &reply)) {
        linkFailure();
        return false;
    }
    const acbc::ReplyCounts c = acbc::ParseReply(reply);
    if (c.present && c.sent > 0) {
        const QString desc = current_.DESCRIPTION;
        const QString d2 = desc.isEmpty() ? QString()
                                          : QStringLiteral(" \"") + desc + QStringLiteral("\"") +
                                                kTab + QStringLiteral(" tanımlı teraziye ");
        ShowError(current_.SUBENO + QStringLiteral(".şube ") + current_.IP + kTab + d2 +
                      QString::number(BatchCounter) + QStringLiteral(" - ") +
                      QString::number(c.sent) + QStringLiteral("  gönderildi , ") +
                      QString::number(c.received) + QStringLiteral(" alındı ! "),
                  c.sent != c.received);
        // A scale that took fewer records than it got stays marked for the resend.
        if (c.sent != c.received && !frameQuiet_) failScale();
    }
    if (endBatchWaiting_ && !failedInRun()) noteBatchAcknowledged();
    link_.pauseAfterReply();
    return true;
}

bool TTrnAcBc4000::flushAndWait(const QByteArray& type) {
    // A frame that did not go out lost its records: the scale did not take them.
    return flush(type) && endBatchWait();
}

// --- RunSend ----------------------------------------------------------------------------------

bool TTrnAcBc4000::RunSend() {
    return sendAllBranches([this](const QString& line) { LogStatus(line, QString()); });
}

void TTrnAcBc4000::sendBranch(bool recordOrder, bool* failed) {
    const QVector<ScaleKey> scales = branchScales(true, false);
    buffers_.clear();
    // Record by record with more than one connection: the scales are served at once.
    const bool together = recordOrder && parallelLimit() > 1;
    int plus = 0;
    if (recordOrder && !together) {
        bool anyOk = false;
        for (const ScaleKey& k : scales)
            if (gotoScale(k) && SendFrame(QByteArray(), FrameKind::Open)) anyOk = true;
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
            scales, plus, deleted, log, [this] { closeScale(); }, failed);
    else
        serveEach(scales, plus, 0, deleted, log, failed, together);
}

void TTrnAcBc4000::sendInRecordOrder(bool anyOk, int plus) {
    if (settings_.SendDeleted) DeleteAllPlus(true);
    if (anyOk) {
        if (plus > 0) SendPluFile(false);
        for (const ScaleKey& k : branchScales(true, true))
            if (gotoScale(k) && !failedInRun()) SendMessagesToScale();
    }
    if (settings_.SendStoreInfo) SendStoreInfoToScales(true);
}

void TTrnAcBc4000::serveInRecordOrder(const ScaleKey& k, int plus, int) {
    if (!gotoScale(k)) return;
    sendInRecordOrder(SendFrame(QByteArray(), FrameKind::Open), plus);
}

void TTrnAcBc4000::serveScale(const ScaleKey& k, int plus, int) {
    // Each scale in its own turn: delete-all first, then its PLUs, messages, store texts.
    // A scale that failed a step is marked and gets nothing more in this run.
    if (!gotoScale(k) || failedInRun()) return;
    if (settings_.SendDeleted) DeleteAllPlus(false);
    if (plus > 0 && gotoScale(k) && !failedInRun()) SendPluFile(false);
    if (gotoScale(k) && !failedInRun()) SendMessagesToScale();
    if (settings_.SendStoreInfo && gotoScale(k) && !failedInRun()) SendStoreInfoToScales(false);
}

void TTrnAcBc4000::closeScale() {
    SendFrame(QByteArray(), FrameKind::Close);
}

std::unique_ptr<TTrnBase> TTrnAcBc4000::makeWorker(TransferView* view) const {
    return std::make_unique<TTrnAcBc4000>(context_, settings_, view, clock_);
}

int TTrnAcBc4000::WritePluFile() {
    VarParam par(dm().IBTblParam);
    acbc::PluExtras x;
    x.fiatChange = par.isNull("FIATCHANGE") ? QVariant() : QVariant(par.asInt("FIATCHANGE"));
    x.pluFont = par.isNull("PLUFONT") ? QVariant() : QVariant(par.asInt("PLUFONT"));
    x.producer = context_.Ac4000_Urt_fl;
    // Every taken row is written as its text line, whatever its length.
    return WritePluFileWith(
        [&x](const PluRow& plu, enc::Fit* fit) {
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

void TTrnAcBc4000::SendPluFile(bool onlyCurrent) {
    // Record by record: every unmarked scale of the branch gathers the same records in its own
    // buffer, and every scale's frame goes out at the batch boundaries. A scale that fails drops
    // out (marked) and the others go on.
    const bool recordOrder = recordOrder_ && !onlyCurrent;
    const QVector<ScaleKey> targets = pluTargets(recordOrder);
    // Ids of the targets, read once: the loops below ask for every record.
    QVector<QString> ids;
    for (const ScaleKey& k : targets) ids << (gotoScale(k) ? scaleId() : QString());
    auto alive = [&](const ScaleKey& k) {
        return gotoScale(k) && !failedInRun() && (!recordOrder || notSend() != 1);
    };
    // What the scales still in the run did not get keeps them marked.
    auto failAlive = [&]() {
        for (const ScaleKey& k : targets)
            if (alive(k)) failScale();
    };
    auto backToCurrent = [&]() {
        if (!recordOrder && !targets.isEmpty()) gotoScale(targets.first());
    };
    StagingFile file(PluFileName());
    if (!beginPluFile(file)) {
        failAlive();
        backToCurrent();
        return;
    }
    QList<QByteArray> lines;
    QByteArray line;
    while (file.readLine(&line)) lines << line;
    const bool readFailed = file.error();
    if (readFailed) msg::show(file.fileName() + QStringLiteral(" adlı dosya okunamıyor !"));
    file.close();
    const int max = lines.size();
    view_->setGaugeMax(max);
    noteToSend(targets, max);
    BatchCounter = 0;
    for (const ScaleKey& k : targets)
        if (gotoScale(k)) clearPending();
    auto flushAll = [&]() {
        bool anyAlive = false;
        for (const ScaleKey& k : targets) {
            if (!alive(k)) continue;
            if (flushAndWait(acbc::PluType())) anyAlive = true;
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
        if (BatchCounter % acbc::kBatchSize == 0 && BatchCounter != 0 && gathered) {
            gathered = false;
            if (!flushAll()) break;
        }
        bool appended = false;
        const QByteArray record = acbc::PluRecordFromLine(rec);
        for (int i = 0; i < targets.size(); ++i) {
            if (failedInRun(ids[i])) continue;
            // Scale by scale the one scale is served throughout; record by record each in turn.
            if (recordOrder && !alive(targets[i])) continue;
            if (append(record)) {
                noteRecordSent(ids[i]);
                appended = true;
            }
        }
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
    if (rejected || readFailed || BatchCounter < max) failAlive();
    backToCurrent();
}

void TTrnAcBc4000::DeleteAllPlus(bool allUnmarked) {
    view_->setGauge(1, TransferView::GaugeColor::Purple);
    view_->setMessage(QStringLiteral("Bütün Plu lar siliniyor !"),
                      TransferView::MessageColor::Blue);
    const QVector<ScaleKey> targets =
        allUnmarked ? branchScales(true, true) : QVector<ScaleKey>{currentScale()};
    // A scale that fails is marked; the others still get theirs.
    for (const ScaleKey& k : targets) {
        if (!gotoScale(k) || failedInRun()) continue;
        if (append(acbc::DeleteAllRecord())) flushAndWait(acbc::DeleteAllType());
    }
}

void TTrnAcBc4000::SendMessagesToScale() {
    if (!settings_.SendMessages) return;
    const BranchData& d = branchData();
    const ScaleKey scale = currentScale();
    for (int tip = 1; tip <= 3; ++tip) {
        const QVariant font = d.extraFont[tip - 1];
        bool any = false, last = false;
        for (const BranchData::Message& m : d.messages) {
            if (m.MESAJTIP != tip) continue;
            const QByteArray data = acbc::MessageRecord(m.KODU, font, m.MESAJ);
            gotoScale(scale);
            last = append(acbc::Record(acbc::MessageType(tip), data));
            any = true;
        }
        if (any && last) {
            gotoScale(scale);
            flush(acbc::MessageType(tip));
        }
    }
    gotoScale(scale);
}

void TTrnAcBc4000::SendStoreInfoToScales(bool allUnmarked) {
    const BranchData& d = branchData();
    const QByteArray data = acbc::StoreRecord(d.magazaFont, d.magAdi, d.magAdres);
    const QVector<ScaleKey> targets =
        allUnmarked ? branchScales(true, true) : QVector<ScaleKey>{currentScale()};
    for (const ScaleKey& k : targets) {
        if (!gotoScale(k) || failedInRun()) continue;
        if (append(acbc::Record(acbc::StoreType(), data))) flushAndWait(acbc::StoreType());
    }
}

void TTrnAcBc4000::SendKeys(bool typeZero) {
    if (settings_.GroupCode == 0 && settings_.MachineCode == 0) {
        Close();
        return;
    }
    view_->setGauge(43, TransferView::GaugeColor::Aqua);
    view_->setMessage(QStringLiteral("Tuş bilgileri gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    const QMap<int, qint64> keys = machineKeys();
    const int n = typeZero ? 88 : 80;
    const ScaleKey scale = currentScale();
    bool ok = true;
    for (int i = 1; i <= n && ok; ++i) {
        const QByteArray data = QByteArray::number(acbc::KeyCode(i, typeZero)) +
                                (typeZero ? ",1," : ",1,1,") +
                                QByteArray::number(keys.value(i, 0)) + ",";
        gotoScale(scale);
        ok = append(acbc::Record(acbc::KeyType(), data));
        view_->setProgress(qMin(i, 43));
    }
    if (!ok) {
        msg::show(QStringLiteral("Tuş bilgileri gönderilemedi !"));
    } else if (flush(acbc::KeyType()) && !endBatchWait()) {
        msg::show(QStringLiteral("Tuş bilgileri gönderilemedi !"));
    }
    Close();
}

void TTrnAcBc4000::ResendUnsent(const QVector<int>& branches) {
    for (const ScaleKey& k : unsentScales(branches)) {
        if (Closing || !gotoScale(k)) continue;
        CurrentBranch = k.SUBENO.toInt();
        if (SendFrame(QByteArray(), FrameKind::QuietOpen)) SendPluFile(true);
    }
    Close();
}
