#include "transfer/TTrnBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include "data/AppSettings.h"
#include "data/DataSet.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/ScaleEncoding.h"
#include "transfer/StagingFile.h"
#include "transfer/TransferError.h"
#include "ui/Messages.h"

namespace {
const QString kTab = QStringLiteral("\t");
}  // namespace

TTrnBase::TTrnBase(Family family, const KoraContext& context, TransferSettings settings,
                   TransferView* view, TransferClock* clock)
    : family_(family),
      context_(context),
      settings_(std::move(settings)),
      view_(view),
      clock_(clock ? clock : &TransferClock::standard()),
      link_(*clock_),
      scales_(context.KoraDM),
      logs_(app::DBPath(), *clock_) {
    if (!view_) {
        ownView_ = std::make_unique<TransferView>();
        view_ = ownView_.get();
    }
    view_->setCaption(Caption(family));
    const QString folder = app::DBPath() + QStringLiteral("SENDING");
    if (!QDir().mkpath(folder)) throw TransferError(folder);
    const QString own = QFileInfo(PluFileName()).absolutePath();
    if (!QDir().mkpath(own)) throw TransferError(own);
    if (family == Family::AstraXT) ScalePort = astraxt::kPort;
}

TTrnBase::~TTrnBase() = default;

QString TTrnBase::Caption(Family family) {
    switch (family) {
        case Family::AstraXT:
            return QStringLiteral("AstraXT serisi terazilere bilgi gönderimi ");
        case Family::AcBc4000:
            return QStringLiteral("Ac-Bc 4000 serisi terazilere bilgi gönderimi ");
        case Family::AClas:
            return QStringLiteral("AClas serisi terazilere bilgi gönderimi ");
    }
    return QString();
}

static QString branchNumber(int branch) {
    return QStringLiteral("%1").arg(branch, 3, 10, QLatin1Char('0'));
}

QString TTrnBase::PluFileName() const {
    QString folder = QStringLiteral("SENDING/");
    if (family_ == Family::AcBc4000) folder += QStringLiteral("ACBC4000/");
    if (family_ == Family::AClas) folder += QStringLiteral("ACLAS/");
    return app::DBPath() + folder + QStringLiteral("SENDPLU.") + branchNumber(CurrentBranch);
}

QString TTrnBase::DelFileName() const {
    return app::DBPath() + QStringLiteral("SENDING/DELPLU.") + branchNumber(CurrentBranch);
}

void TTrnBase::FormShow() {
    if (settings_.AutoMode) return;
    LogSummary(QStringLiteral(" "));
    LogSummary(DateTimeHeader());
    LogSummary(QString(56, QLatin1Char('-')) + QLatin1Char(' '));
}

void TTrnBase::Close() {
    // Also when the user closed the window before the run ended: what the run marked after that
    // shows as well.
    publishScales();
    if (closed_) return;
    closed_ = true;
    view_->processEvents();
    Closing = true;
    FreeClients();
    if (ErrorFlag && !QuietRun) msg::show(QStringLiteral("Bilgi gönderilemeyen terazi(ler) var ."));
    view_->closeWindow();
}

void TTrnBase::FreeClients() {
    link_.pool().FreeClients();
}

// --- the scale being served -------------------------------------------------------------------

bool TTrnBase::gotoScale(const ScaleKey& key) {
    const ScaleRow* row = scales_.find(key);
    if (!row) return false;
    current_ = *row;
    return true;
}

bool TTrnBase::ServeScale(const ScaleKey& key) {
    scales_.reload();
    return gotoScale(key);
}

QVector<ScaleKey> TTrnBase::branchScales(bool useDepartment, bool unmarkedOnly) {
    QVector<ScaleKey> out;
    for (const ScaleRow& r : scales_.reload()) {
        if (r.key.MAKKODU.toInt() <= 0) continue;
        if (r.key.SUBENO.toInt() != CurrentBranch) continue;
        if (!r.hasMakTipi || !isFamilyType(r.MAKTIPI)) continue;
        if (r.NOTWORK == 1) continue;
        if (r.IP.trimmed().isEmpty()) continue;
        if (useDepartment && settings_.ScaleDepartment != -1 &&
            r.key.DEPKODU.toInt() != settings_.ScaleDepartment)
            continue;
        if (unmarkedOnly && r.NOTSEND == 1) continue;
        out << r.key;
    }
    return out;
}

bool TTrnBase::hasScalesIn(int branch) {
    for (const ScaleRow& r : scales_.reload())
        if (r.key.MAKKODU.toInt() > 0 && r.key.SUBENO.toInt() == branch && r.hasMakTipi &&
            isFamilyType(r.MAKTIPI) && r.NOTWORK != 1 && !r.IP.trimmed().isEmpty())
            return true;
    return false;
}

QVector<ScaleKey> TTrnBase::unsentScales() {
    QVector<ScaleKey> out;
    for (const ScaleRow& r : scales_.reload()) {
        if (r.key.MAKKODU.toInt() <= 0 || !r.hasMakTipi || !isFamilyType(r.MAKTIPI)) continue;
        if (r.NOTWORK == 1 || r.NOTSEND != 1) continue;
        if (r.IP.trimmed().isEmpty()) continue;
        out << r.key;
    }
    return out;
}

void TTrnBase::failScale() {
    if (current_.key.MAKKODU.isNull()) return;
    results_.fail(scaleId());
    if (notSend() != 1) setNotSend(1);
}

bool TTrnBase::failedInRun() const {
    return results_.failed(scaleId());
}

void TTrnBase::noteRecordSent(int n) {
    results_.noteSent(scaleId(), n);
}

bool TTrnBase::reportFit() {
    const QString scale = current_.IP + QStringLiteral(" ") + current_.DESCRIPTION;
    for (const auto& [plu, fields] : leftOut_)
        ShowError(plu + QStringLiteral(" nolu PLU ") + scale + kTab +
                      QStringLiteral(" teraziye gönderilmedi: ") +
                      fields.join(QStringLiteral(", ")) + QStringLiteral(" alana sığmıyor !"),
                  true);
    for (auto it = cutCounts_.constBegin(); it != cutCounts_.constEnd(); ++it)
        LogStatus(scaleLinePrefix() + QStringLiteral(" ") + it.key() +
                      QStringLiteral(" alanı kesildi ( ") + QString::number(it.value()) +
                      QStringLiteral(" PLU )"),
                  QString());
    return !leftOut_.isEmpty();
}

void TTrnBase::logTaken(const std::function<void(const QString&)>& log, int plus) {
    log(scaleSummaryName() + QStringLiteral(" teraziye ") + QString::number(plus) +
        QStringLiteral(" PLU'nun ") + QString::number(recordsTaken()) +
        QStringLiteral(" tanesi ulaştı !"));
}

void TTrnBase::summarizeScales(const QVector<ScaleKey>& scales, int plus, const QString& deleted,
                               const std::function<void(const QString&)>& log,
                               const std::function<void()>& closeScale, bool* failed) {
    for (const ScaleKey& k : scales) {
        if (!gotoScale(k)) continue;
        results_.serve(scaleId());
        results_.setToSend(scaleId(), plus);
        const bool leftOut = reportFit();
        if (gotoScale(k) && notSend() == 1) {
            *failed = true;
            log(scaleSummaryName() + QStringLiteral(" teraziye bilgi gönderilemedi !"));
            if (plus > 0) logTaken(log, plus);
            continue;
        }
        closeScale();
        if (gotoScale(k) && notSend() == 1) {
            *failed = true;
            log(scaleSummaryName() + QStringLiteral(" teraziye bilgi gönderilemedi !"));
            continue;
        }
        log(scaleSummaryName() + QStringLiteral(" teraziye ( ") + QString::number(plus) +
            QStringLiteral(" PLU ") + deleted + QStringLiteral(") bilgisi gönderildi !"));
        // PLUs of the branch that could not go keep the scale marked, so the shortfall shows.
        if (leftOut) {
            failScale();
            *failed = true;
        }
    }
}

void TTrnBase::ForEachBranch(const std::function<void(const QString&)>& branchLine,
                             const std::function<void()>& sendBranch) {
    DataSet& sube = dm().IBSube;
    sube.first();
    const int branchNo = sube.isEmpty() ? 0 : settings_.BranchNo;
    auto line = [](const QString& code, const QString& name) {
        return QStringLiteral("Şube : ") + code + QStringLiteral(" / ") + name;
    };
    if (branchNo == -1) {
        // Scales kept under branch 0 (a store that never split its scales by branch) are served
        // even when the branch table has no row for it: single-file imports fill branch 0.
        if (!sube.locate({"SUBEKODU"}, {0}) && hasScalesIn(0)) {
            CurrentBranch = 0;
            branchLine(line(QStringLiteral("0"), QString()));
            sendBranch();
        }
        for (sube.first(); !sube.eof(); sube.next()) {
            CurrentBranch = sube.asInt("SUBEKODU");
            branchLine(line(sube.asString("SUBEKODU"), sube.asString("TANIMI")));
            sendBranch();
            sube.locate({"SUBEKODU"}, {CurrentBranch});
        }
        return;
    }
    QString code, name;
    if (branchNo > 0) {
        CurrentBranch = branchNo;
        code = QString::number(branchNo);
        if (sube.locate({"SUBEKODU"}, {branchNo})) name = sube.asString("TANIMI");
    } else {
        CurrentBranch = sube.isEmpty() ? 0 : sube.asInt("SUBEKODU");
        code = sube.isEmpty() ? QString() : sube.asString("SUBEKODU");
        name = sube.isEmpty() ? QString() : sube.asString("TANIMI");
    }
    branchLine(line(code, name));
    sendBranch();
}

bool TTrnBase::sendAllBranches(const std::function<void(const QString&)>& branchLine) {
    CurrentBranch = -1;
    bool failed = false;
    results_.reset();
    VarParam par(dm().IBTblParam);
    recordOrder_ = par.asInt("XTONEORALL") == 1 && settings_.BranchNo == -1;
    ForEachBranch(branchLine, [this, &failed] { sendBranch(recordOrder_, &failed); });
    Close();
    // A window closed by the user mid-run may have had a frame open a client after that.
    FreeClients();
    return !failed;
}

int TTrnBase::WritePluFileWith(const std::function<QByteArray(const DataSet&, enc::Fit*)>& build,
                               int recordSize) {
    leftOut_.clear();
    cutCounts_.clear();
    StagingFile file(PluFileName());
    // A file that cannot be written whole must not be replayed by a resend, nor may the run
    // count the branch's scales as served.
    auto fileFailed = [this, &file] {
        QFile::remove(file.fileName());
        for (const ScaleKey& k : branchScales(true, false))
            if (gotoScale(k)) failScale();
    };
    if (!file.openRewrite()) {
        msg::show(file.fileName() + QStringLiteral(" adlı dosya yaratılamıyor !"));
        fileFailed();
        return 0;
    }
    DataSet& plu = dm().IBPLU;
    // Screen updates of the PLU list stay off while the table is walked, also on a failure.
    struct UpdatesOff {
        TransferView& view;
        explicit UpdatesOff(TransferView& v) : view(v) { view.setPluUpdates(false); }
        ~UpdatesOff() { view.setPluUpdates(true); }
    } updatesOff(*view_);
    const int max = plu.recordCount();
    view_->setGauge(max, TransferView::GaugeColor::Aqua);
    view_->setMessage(QStringLiteral("Plu bilgileri hazırlanıyor !"),
                      TransferView::MessageColor::Blue);
    int count = 0, position = 0;
    bool writeFailed = false;
    for (plu.first(); !plu.eof(); plu.next()) {
        const bool taken =
            (!settings_.ChangedOnly || plu.asInt("RECCHANGED") == 1) &&
            plu.asInt("SUBENO") == CurrentBranch &&
            (settings_.PluDepartment == -1 || plu.asInt("DEPKODU") == settings_.PluDepartment + 1);
        if (taken) {
            if (plu.isNull("PLUKODU")) {
                ShowError(QStringLiteral(" PLU  kodu girilmemiş !"), false);
            } else if (plu.asLargeInt("PLUKODU") == 0) {
                ShowError(QStringLiteral(" PLU  kodu 0 (sıfır) olamaz !"), false);
            } else if (plu.isNull("ITEMKOD")) {
                ShowError(plu.asString("PLUKODU") + QStringLiteral(" nolu PLU'nun barkodu yok !"),
                          false);
            } else {
                enc::Fit fit;
                const QByteArray rec = build(plu, &fit);
                if (!fit.ok()) {
                    leftOut_.push_back({plu.asString("PLUKODU"), fit.refused});
                } else if (recordSize > 0 && rec.size() != recordSize) {
                    ShowError(plu.asString("PLUKODU") +
                                  QStringLiteral(" nolu PLU bilgisi gönderilemedi !"),
                              false);
                } else if (!file.writeLine(rec)) {
                    writeFailed = true;
                    break;
                } else {
                    for (const QString& field : fit.cut) ++cutCounts_[field];
                    ++count;
                }
            }
        }
        view_->setProgress(++position);
        setWorkText(position, max);
    }
    if (writeFailed) file.discard();
    if (writeFailed || !file.close()) {
        msg::show(file.fileName() + QStringLiteral(" adlı dosyaya bilgi yazılamıyor !"));
        fileFailed();
        leftOut_.clear();
        cutCounts_.clear();
        return 0;
    }
    return count;
}

QMap<int, qint64> TTrnBase::machineKeys(int first, int last) {
    QMap<int, qint64> keys;
    DataSet& pre = dm().IBPreDefs;
    for (pre.first(); !pre.eof(); pre.next()) {
        if (pre.asInt("GRUPKODU") != settings_.GroupCode ||
            pre.asInt("MAKKODU") != settings_.MachineCode)
            continue;
        const int num = pre.asInt("KEYNUM");
        if (num >= first && num <= last) keys[num] = pre.asLargeInt("KEYCONT");
    }
    return keys;
}

bool TTrnBase::beginPluFile(StagingFile& file) {
    view_->setGauge(0, TransferView::GaugeColor::Blue);
    view_->setMessage(QStringLiteral("Plu bilgileri gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    if (file.openRead()) return true;
    msg::show(file.fileName() + QStringLiteral(" adlı dosyaya ulaşılamıyor !"));
    return false;
}

QString TTrnBase::scaleSummaryName() const {
    return current_.IP + QStringLiteral(" ") + current_.DESCRIPTION + kTab;
}

void TTrnBase::setNotSend(int value) {
    if (current_.key.MAKKODU.isNull()) return;
    scales_.setNotSend(current_.key, value);
    current_.NOTSEND = value;
}

QString TTrnBase::descriptionPart() const {
    const QString desc = current_.DESCRIPTION;
    if (desc.isEmpty()) return QString();
    if (family_ == Family::AcBc4000)
        return QStringLiteral(" \"") + desc + QStringLiteral("\"") + kTab +
               QStringLiteral(" tanımlı ");
    return QStringLiteral(" ") + desc + kTab + QStringLiteral(" tanımlı ");
}

QString TTrnBase::scaleLinePrefix() const {
    return current_.SUBENO + QStringLiteral(".şube ") + current_.IP + kTab + descriptionPart();
}

void TTrnBase::showCurrentScale() {
    view_->showScale(current_.SUBENO, current_.IP, current_.PORT, current_.DESCRIPTION);
}

void TTrnBase::setWorkText(int position, int max) {
    view_->setWork(QString::number(position) + QStringLiteral(" / ") + QString::number(max));
}

// --- the link ---------------------------------------------------------------------------------

QByteArray TTrnBase::openFrame() const {
    return astraxt::OpenFrame();
}
QByteArray TTrnBase::closeFrame() const {
    return astraxt::CloseFrame();
}

bool TTrnBase::writePlain(QTcpSocket* s, const QByteArray& data) {
    return link_.writeBatched(s, data);
}

bool TTrnBase::writeFlush(QTcpSocket* s, const QByteArray&) {
    return link_.flushOut(s);
}

void TTrnBase::linkFailure() {
    link_.pauseAfterFailure();
    if (!frameQuiet_)
        failScale();
    else if (!current_.key.MAKKODU.isNull())
        results_.miss(scaleId());
    frameResult_ = false;
}

bool TTrnBase::SendFrame(const QByteArray& data, FrameKind kind) {
    const bool open = kind == FrameKind::Open || kind == FrameKind::QuietOpen;
    const bool quiet = kind == FrameKind::QuietOpen;
    const bool close = kind == FrameKind::Close;
    // Every frame with a reply ends a batch: the connection of a family that does not keep it
    // closes after it.
    const bool endBatch = open || close || kind == FrameKind::EndBatch;
    const bool flush = kind == FrameKind::Flush;
    frameResult_ = true;
    frameQuiet_ = quiet;
    if (open) QuietRun = quiet;
    if (!current_.key.MAKKODU.isNull()) results_.serve(scaleId());
    showCurrentScale();
    ScaleClientPool& pool = link_.pool();
    const quint16 port = ScalePort != 0 ? ScalePort : static_cast<quint16>(current_.portNumber);
    CurrentClient = pool.FindOrCreateClient(current_.IP, port);
    pool.beginUse(CurrentClient);
    QTcpSocket* s = link_.connect(CurrentClient, open);
    if (!s) {
        if (!quiet) {
            failScale();
            ShowError(scaleLinePrefix() + QStringLiteral(" teraziye ulaşılamıyor !"), true);
        } else if (!current_.key.MAKKODU.isNull()) {
            results_.noteError(scaleId(),
                               scaleLinePrefix() + QStringLiteral(" teraziye ulaşılamıyor !"));
            results_.miss(scaleId());
        }
        frameResult_ = false;
    } else {
        if (open) {
            if (writeAll(s, openFrame()))
                ReadReply();
            else
                linkFailure();
        } else if (close) {
            if (writeAll(s, closeFrame()))
                ReadReply();
            else
                linkFailure();
        } else if (endBatch) {
            view_->setMessage(QStringLiteral("Terazi PLU bilgilerini alıyor !"),
                              TransferView::MessageColor::Red);
            endBatchWaiting_ = true;
            if (link_.flushOut(s))
                ReadReply();
            else
                linkFailure();
            endBatchWaiting_ = false;
        } else if (flush) {
            if (!writeFlush(s, data)) linkFailure();
        } else if (!writePlain(s, data)) {
            linkFailure();
        }
        if (frameResult_ && notSend() == 1 && !failedInRun()) {
            setNotSend(0);
            if (quiet) ShowError(scaleLinePrefix() + QStringLiteral(" teraziye ulaşıldı !"), true);
        }
        if (endBatch && family_ != Family::AcBc4000) disconnectClient(s);
    }
    pool.endUse();
    if (close) pool.FreeClient(CurrentClient);
    return frameResult_;
}

bool TTrnBase::ReadReply() {
    int sent = 0, received = 0;
    if (!link_.readCountedReply(link_.pool().client(CurrentClient), &sent, &received)) {
        linkFailure();
        return false;
    }
    if (sent != received) {
        const QString desc = current_.DESCRIPTION;
        const QString d2 = desc.isEmpty() ? QString()
                                          : QStringLiteral(" ") + desc + kTab +
                                                QStringLiteral(" tanımlı teraziye ");
        ShowError(current_.SUBENO + QStringLiteral(".şube ") + current_.IP + kTab + d2 +
                      QString::number(BatchCounter) + QStringLiteral(" - ") +
                      QString::number(sent) + QStringLiteral("  gönderildi , ") +
                      QString::number(received) + QStringLiteral(" alındı ! "),
                  true);
        // The scale did not take everything: it stays marked for the resend.
        if (!frameQuiet_) failScale();
    } else if (endBatchWaiting_) {
        noteBatchAcknowledged();
    }
    link_.pauseAfterReply();
    return true;
}

// --- error box ---------------------------------------------------------------------

bool TTrnBase::ShowError(const QString& message, bool isError) {
    if (isError) ErrorFlag = true;
    if (isError && !current_.key.MAKKODU.isNull()) results_.noteError(scaleId(), message);
    QString header;
    bool grow = !view_->errorBoxVisible();
    if (family_ == Family::AstraXT && view_->errorBoxHeight() < 10 && view_->windowHeight() < 300)
        grow = true;
    if (grow) {
        view_->growWindow(115);
        view_->setErrorBoxHeight(110);
        header = DateTimeHeader();
    }
    view_->showErrorBox();
    view_->addErrorLine(message);
    view_->processEvents();
    if (family_ == Family::AcBc4000 && !ErrorFlag) return true;
    return LogStatus(message, header);
}

QVector<ScaleKey> TTrnBase::pluTargets(bool recordOrder) {
    if (recordOrder) return branchScales(true, true);
    return {currentScale()};
}

bool TTrnBase::inRun(const ScaleKey& key) {
    return gotoScale(key) && !failedInRun();
}

void TTrnBase::failInRun(const QVector<ScaleKey>& targets) {
    for (const ScaleKey& k : targets)
        if (inRun(k)) failScale();
}
