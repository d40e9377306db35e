#include "transfer/TTrnBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTcpSocket>
#include <cerrno>

#include "data/AppSettings.h"
#include "data/Cp1254.h"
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

// Appends lines to a log file, opened for this write only.
class LogAppender {
public:
    explicit LogAppender(const QString& path) : file_(path) {}
    bool open(int* code) {
        errno = 0;
        if (file_.open(QIODevice::WriteOnly | QIODevice::Append)) return true;
        *code = errno != 0 ? errno : static_cast<int>(file_.error());
        return false;
    }
    bool line(const QString& text) {
        const QByteArray bytes = cp1254::encode(text) + "\r\n";
        return file_.write(bytes) == bytes.size();
    }
    bool finish() {
        const bool ok = file_.flush();
        file_.close();
        return ok;
    }

private:
    QFile file_;
};

}  // namespace

bool TTrnBase::ScaleKey::operator==(const ScaleKey& o) const {
    return subeno == o.subeno && depkodu == o.depkodu && grupkodu == o.grupkodu &&
           makkodu == o.makkodu;
}

TTrnBase::TTrnBase(Family family, TransferView* view, TransferClock* clock)
    : family_(family), view_(view), clock_(clock ? clock : &TransferClock::standard()) {
    if (!view_) {
        ownView_ = std::make_unique<TransferView>();
        view_ = ownView_.get();
    }
    view_->setCaption(Caption(family));
    const QString folder = app::DBPath() + QStringLiteral("SENDING");
    if (!QDir().mkpath(folder)) throw TransferError(folder);
    const QString own = QFileInfo(PluFileName()).absolutePath();
    if (!QDir().mkpath(own)) throw TransferError(own);
    statusLog_ = app::DBPath() + QStringLiteral("Status.log");
    summaryLog_ = app::DBPath() + QStringLiteral("TStatus.log");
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

DataSet& TTrnBase::defs() {
    return KoraDM->IBTblDefs;
}

QString TTrnBase::DateTimeHeader() const {
    const QDateTime now = clock_->now();
    return QStringLiteral("Tarih : ") +
           QLocale::system().toString(now.date(), QLocale::ShortFormat) +
           QStringLiteral(" Saat : ") + now.time().toString(QStringLiteral("HH:mm:ss"));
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
    if (AutoMode) return;
    LogSummary(QStringLiteral(" "));
    LogSummary(DateTimeHeader());
    LogSummary(QString(56, QLatin1Char('-')) + QLatin1Char(' '));
}

void TTrnBase::Close() {
    if (closed_) return;
    closed_ = true;
    view_->processEvents();
    Closing = true;
    FreeClients();
    if (ErrorFlag && !QuietRun) msg::show(QStringLiteral("Bilgi gönderilemeyen terazi(ler) var ."));
    view_->closeWindow();
}

void TTrnBase::FreeClients() {
    pool_.FreeClients();
}

// --- the current scale ----------------------------------------------------------------------

TTrnBase::ScaleKey TTrnBase::currentScale() const {
    const DataSet& d = defs();
    return {d.value("SUBENO"), d.value("DEPKODU"), d.value("GRUPKODU"), d.value("MAKKODU")};
}

bool TTrnBase::gotoScale(const ScaleKey& k) {
    return defs().locate({"SUBENO", "DEPKODU", "GRUPKODU", "MAKKODU"},
                         {k.subeno, k.depkodu, k.grupkodu, k.makkodu});
}

QVector<TTrnBase::ScaleKey> TTrnBase::branchScales(bool useDepartment, bool unmarkedOnly) {
    QVector<ScaleKey> out;
    DataSet& d = defs();
    // The table is walked again and again: keep its rows instead of reading them each time.
    d.last();
    for (d.first(); !d.eof(); d.next()) {
        if (d.asInt("MAKKODU") <= 0) continue;
        if (d.asInt("SUBENO") != CurrentBranch) continue;
        if (d.isNull("MAKTIPI") || !isFamilyType(d.asInt("MAKTIPI"))) continue;
        if (d.asInt("NOTWORK") == 1) continue;
        if (d.asString("IP").trimmed().isEmpty()) continue;
        if (useDepartment && ScaleDepartment != -1 && d.asInt("DEPKODU") != ScaleDepartment)
            continue;
        if (unmarkedOnly && d.asInt("NOTSEND") == 1) continue;
        out << currentScale();
    }
    return out;
}

QVector<TTrnBase::ScaleKey> TTrnBase::unsentScales() {
    QVector<ScaleKey> out;
    DataSet& d = defs();
    for (d.first(); !d.eof(); d.next()) {
        if (d.asInt("MAKKODU") <= 0 || d.isNull("MAKTIPI") || !isFamilyType(d.asInt("MAKTIPI")))
            continue;
        if (d.asInt("NOTWORK") == 1 || d.asInt("NOTSEND") != 1) continue;
        if (d.asString("IP").trimmed().isEmpty()) continue;
        out << currentScale();
    }
    return out;
}

QString TTrnBase::scaleId() const {
    const DataSet& d = defs();
    return d.asString("GRUPKODU") + QLatin1Char('/') + d.asString("MAKKODU") + QLatin1Char('/') +
           d.asString("SUBENO") + QLatin1Char('/') + d.asString("DEPKODU");
}

void TTrnBase::failScale() {
    if (defs().eof() || defs().isEmpty()) return;
    const QString id = scaleId();
    if (!failedInRun_.contains(id)) failedInRun_ << id;
    pending_.remove(id);
    if (notSend() != 1) setNotSend(1);
}

bool TTrnBase::failedInRun() const {
    return failedInRun_.contains(scaleId());
}

void TTrnBase::noteRecordSent(int n) {
    pending_[scaleId()] += n;
}

void TTrnBase::noteBatchAcknowledged() {
    const QString id = scaleId();
    taken_[id] += pending_.take(id);
}

void TTrnBase::clearPending() {
    pending_.remove(scaleId());
}

bool TTrnBase::reportFit() {
    const DataSet& d = defs();
    const QString scale = d.asString("IP") + QStringLiteral(" ") + d.asString("DESCRIPTION");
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

void TTrnBase::ForEachBranch(const std::function<void(const QString&)>& branchLine,
                             const std::function<void()>& sendBranch) {
    DataSet& sube = KoraDM->IBSube;
    sube.first();
    if (sube.isEmpty()) BranchNo = 0;
    auto line = [](const QString& code, const QString& name) {
        return QStringLiteral("Şube : ") + code + QStringLiteral(" / ") + name;
    };
    if (BranchNo == -1) {
        for (sube.first(); !sube.eof(); sube.next()) {
            CurrentBranch = sube.asInt("SUBEKODU");
            branchLine(line(sube.asString("SUBEKODU"), sube.asString("TANIMI")));
            sendBranch();
            sube.locate({"SUBEKODU"}, {CurrentBranch});
        }
        return;
    }
    QString code, name;
    if (BranchNo > 0) {
        CurrentBranch = BranchNo;
        code = QString::number(BranchNo);
        if (sube.locate({"SUBEKODU"}, {BranchNo})) name = sube.asString("TANIMI");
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
    failedInRun_.clear();
    pending_.clear();
    taken_.clear();
    VarParam par(KoraDM->IBTblParam);
    recordOrder_ = par.asInt("XTONEORALL") == 1 && BranchNo == -1;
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
    DataSet& plu = KoraDM->IBPLU;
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
        const bool taken = (!ChangedOnly || plu.asInt("RECCHANGED") == 1) &&
                           plu.asInt("SUBENO") == CurrentBranch &&
                           (PluDepartment == -1 || plu.asInt("DEPKODU") == PluDepartment + 1);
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
    DataSet& pre = KoraDM->IBPreDefs;
    for (pre.first(); !pre.eof(); pre.next()) {
        if (pre.asInt("GRUPKODU") != GroupCode || pre.asInt("MAKKODU") != MachineCode) continue;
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
    return defs().asString("IP") + QStringLiteral(" ") + defs().asString("DESCRIPTION") + kTab;
}

int TTrnBase::notSend() const {
    return defs().asInt("NOTSEND");
}

void TTrnBase::setNotSend(int value) {
    DataSet& d = defs();
    if (d.eof() || d.isEmpty()) return;
    d.edit();
    d.setValue("NOTSEND", value);
    d.post();
}

QString TTrnBase::descriptionPart() const {
    const QString desc = defs().asString("DESCRIPTION");
    if (desc.isEmpty()) return QString();
    if (family_ == Family::AcBc4000)
        return QStringLiteral(" \"") + desc + QStringLiteral("\"") + kTab +
               QStringLiteral(" tanımlı ");
    return QStringLiteral(" ") + desc + kTab + QStringLiteral(" tanımlı ");
}

QString TTrnBase::scaleLinePrefix() const {
    const DataSet& d = defs();
    return d.asString("SUBENO") + QStringLiteral(".şube ") + d.asString("IP") + kTab +
           descriptionPart();
}

void TTrnBase::showCurrentScale() {
    const DataSet& d = defs();
    view_->showScale(d.asString("SUBENO"), d.asString("IP"), d.asString("PORT"),
                     d.asString("DESCRIPTION"));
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

bool TTrnBase::writeAll(QTcpSocket* s, const QByteArray& data) {
    if (!data.isEmpty() && s->write(data) != data.size()) return false;
    // Hand the bytes to the system at once; wait only when it cannot take them all.
    s->flush();
    while (s->bytesToWrite() > 0)
        if (!s->waitForBytesWritten(clock_->readTimeoutMs)) return false;
    return s->state() == QAbstractSocket::ConnectedState;
}

// The records of a batch gather in the client's buffer and go out together before the reply is
// awaited (or when 64 KB have gathered): the scale sees the same byte stream, and the link pays
// one system call per batch instead of one per record.
bool TTrnBase::writePlain(QTcpSocket* s, const QByteArray& data) {
    if (s->write(data) != data.size()) return false;
    if (s->bytesToWrite() >= 65536) return writeAll(s, QByteArray());
    return s->state() == QAbstractSocket::ConnectedState;
}

bool TTrnBase::writeFlush(QTcpSocket* s, const QByteArray&) {
    return flushOut(s);
}

bool TTrnBase::flushOut(QTcpSocket* s) {
    return writeAll(s, QByteArray());
}

void TTrnBase::disconnectClient(QTcpSocket* s) {
    if (!s || s->state() == QAbstractSocket::UnconnectedState) return;
    flushOut(s);
    s->disconnectFromHost();
    if (s->state() != QAbstractSocket::UnconnectedState) s->abort();
}

bool TTrnBase::readExact(QTcpSocket* s, int n, QByteArray* out) {
    while (s->bytesAvailable() < n) {
        if (!s->waitForReadyRead(clock_->readTimeoutMs)) return false;
    }
    *out = s->read(n);
    return out->size() == n;
}

void TTrnBase::linkFailure() {
    clock_->pause(clock_->afterFailureMs);
    if (!frameQuiet_) failScale();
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
    showCurrentScale();
    const DataSet& d = defs();
    const quint16 port = ScalePort != 0 ? ScalePort : static_cast<quint16>(d.asInt("PORT"));
    CurrentClient = pool_.FindOrCreateClient(d.asString("IP"), port);
    pool_.beginUse(CurrentClient);
    QTcpSocket* s = pool_.client(CurrentClient);

    if (!s || s->state() != QAbstractSocket::ConnectedState) {
        bool connected = false;
        if (s) {
            s->abort();
            s->connectToHost(enc::ScaleHost(pool_.host(CurrentClient)), pool_.port(CurrentClient));
            connected = s->waitForConnected(open ? clock_->probeConnectMs : clock_->connectMs);
            if (connected)
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            else
                s->abort();
        }
        if (!connected) {
            clock_->pause(clock_->afterFailureMs);
            if (!quiet) {
                failScale();
                ShowError(scaleLinePrefix() + QStringLiteral(" teraziye ulaşılamıyor !"), true);
            }
            frameResult_ = false;
        }
    }

    if (s && s->state() == QAbstractSocket::ConnectedState) {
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
            if (flushOut(s))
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
    pool_.endUse();
    if (close) pool_.FreeClient(CurrentClient);
    return frameResult_;
}

bool TTrnBase::ReadReply() {
    QTcpSocket* s = pool_.client(CurrentClient);
    QByteArray head;
    if (!s || !readExact(s, 8, &head)) {
        linkFailure();
        return false;
    }
    QByteArray reply = head;
    const qint64 length = enc::ReadLe32(head, 4);
    if (length > 0) {
        QByteArray body;
        if (length > (1 << 24) || !readExact(s, static_cast<int>(length), &body)) {
            linkFailure();
            return false;
        }
        reply += body;
    }
    const int sent = enc::ReadLe16(reply, 12);
    const int received = enc::ReadLe16(reply, 14);
    if (sent != received) {
        const DataSet& d = defs();
        const QString desc = d.asString("DESCRIPTION");
        const QString d2 = desc.isEmpty() ? QString()
                                          : QStringLiteral(" ") + desc + kTab +
                                                QStringLiteral(" tanımlı teraziye ");
        ShowError(d.asString("SUBENO") + QStringLiteral(".şube ") + d.asString("IP") + kTab + d2 +
                      QString::number(BatchCounter) + QStringLiteral(" - ") +
                      QString::number(sent) + QStringLiteral("  gönderildi , ") +
                      QString::number(received) + QStringLiteral(" alındı ! "),
                  true);
        // The scale did not take everything: it stays marked for the resend.
        if (!frameQuiet_) failScale();
    } else if (endBatchWaiting_) {
        noteBatchAcknowledged();
    }
    clock_->pause(clock_->afterReplyMs);
    return true;
}

// --- error box and logs ---------------------------------------------------------------------

bool TTrnBase::ShowError(const QString& message, bool isError) {
    if (isError) ErrorFlag = true;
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

bool TTrnBase::LogStatus(const QString& message, const QString& header) {
    LogAppender log(statusLog_);
    int code = 0;
    if (!log.open(&code)) {
        msg::show(QString::number(code) +
                  QStringLiteral(" Hata dosyası (Status.Log) yaratılamıyor !"));
        return false;
    }
    bool ok = true;
    if (!header.isEmpty()) {
        if (!log.line(QStringLiteral(" "))) {
            msg::show(QStringLiteral("Hata dosyasına mesaj yazılamıyor !"));
            ok = false;
        }
        log.line(header);
        log.line(QString(72, QLatin1Char('-')));
    }
    if (!log.line(message)) {
        msg::show(QStringLiteral("Hata dosyasına mesaj yazılamıyor !"));
        ok = false;
    }
    if (!log.finish()) ok = false;
    return ok;
}

bool TTrnBase::LogSummary(const QString& line) {
    LogAppender log(summaryLog_);
    int code = 0;
    if (!log.open(&code)) {
        msg::show(QString::number(code) +
                  QStringLiteral("Hata dosyası (TStatus.Log) yaratılamıyor !"));
        return false;
    }
    bool ok = true;
    if (!log.line(line)) {
        msg::show(QStringLiteral("Hata dosyasına mesaj yazılamıyor !"));
        ok = false;
    }
    if (!log.finish()) ok = false;
    return ok;
}

QVector<TTrnBase::ScaleKey> TTrnBase::pluTargets(bool recordOrder) {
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
