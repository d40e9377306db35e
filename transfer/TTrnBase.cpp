/*
 * Builds a staging file of PLU records for a branch and sends it over TCP to the scales of one
 * family (AstraXT, Ac-Bc 4000 or AClas), tracking each scale's outcome in results_. ForEachBranch
 * sets CurrentBranch before each branch is served, and serveEach sends to the branch's scales one
 * after another or in worker threads, then summarizeScales writes one outcome line per scale. A
 * failed scale is marked with NOTSEND = 1 so a later resend picks it up, and a successful frame
 * clears the mark. A worker is a second TTrnBase made by makeWorker with job_ and actions_ set.
 * Its logs, error lines, boxes and NOTSEND changes are queued as actions, and the main thread
 * replays them in branch order after the workers end. Every frame passes through SendFrame, which
 * takes a pooled client, writes the frame and, for framed kinds, reads a counted reply.
 */
#include "transfer/TTrnBase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTcpSocket>
#include <QThread>

#include "data/AppSettings.h"
#include "data/DataSet.h"
#include "data/IniNumber.h"
#include "data/StopRequest.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/PluRows.h"
#include "transfer/RecordGate.h"
#include "transfer/ScaleEncoding.h"
#include "transfer/StagingFile.h"
#include "transfer/TransferError.h"
#include "ui/Messages.h"

namespace {
// Separates a scale's address and description from the rest of a log line.
const QString kTab = QStringLiteral("\t");

// The view of a worker transfer: no screen; its gauge is the scale's progress, and a stop the
// main thread asked for ends the worker's file loops at the next record.
class WorkerView : public TransferView {
public:
    explicit WorkerView(ScaleJob& job) : job_(job) {}
    // Set by runJob only after the worker exists; until then processEvents changes nothing.
    void setClosing(bool* closing) { closing_ = closing; }
    // Turns the job's stop request into the worker's Closing flag whenever the worker's loops poll
    // for events.
    void processEvents() override {
        if (job_.stop && closing_) *closing_ = true;
    }

private:
    ScaleJob& job_;
    bool* closing_ = nullptr;
};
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
    // Without a given view an owned one is made, so view_ is never null after construction.
    if (!view_) {
        ownView_ = std::make_unique<TransferView>();
        view_ = ownView_.get();
    }
    view_->setCaption(Caption(family));
    // Both the shared SENDING folder and the family's own staging folder must exist; a failure
    // throws TransferError with the folder, and the object is not made.
    const QString folder = app::DBPath() + QStringLiteral("SENDING");
    if (!QDir().mkpath(folder)) throw TransferError(folder);
    const QString own = QFileInfo(PluFileName()).absolutePath();
    if (!QDir().mkpath(own)) throw TransferError(own);
    // Every AstraXT scale is reached on one fixed port; the other families use the port of each
    // scale row (see SendFrame).
    if (family == Family::AstraXT) ScalePort = astraxt::kPort;
    // Lets the link's waits end as soon as a stop is requested.
    link_.setStopCheck([this] { return stopRequested(); });
}

TTrnBase::~TTrnBase() = default;

// Window caption per family; a value outside the three cases gives an empty caption.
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
    // Pads to three digits: branch 7 gives "007", 42 gives "042", 1234 stays "1234".
    return QStringLiteral("%1").arg(branch, 3, 10, QLatin1Char('0'));
}

// For example, AClas and branch 5 give DBPath + "SENDING/ACLAS/SENDPLU.005", while AstraXT writes
// directly under SENDING.
QString TTrnBase::PluFileName() const {
    QString folder = QStringLiteral("SENDING/");
    if (family_ == Family::AcBc4000) folder += QStringLiteral("ACBC4000/");
    if (family_ == Family::AClas) folder += QStringLiteral("ACLAS/");
    return app::DBPath() + folder + QStringLiteral("SENDPLU.") + branchNumber(CurrentBranch);
}

// The deletion file has no family subfolder, so all families of a branch share one name.
QString TTrnBase::DelFileName() const {
    return app::DBPath() + QStringLiteral("SENDING/DELPLU.") + branchNumber(CurrentBranch);
}

void TTrnBase::FormShow() {
    // An automatic run writes no header; otherwise the summary log gets a blank line, a date
    // header and a 56-dash rule.
    if (settings_.AutoMode) return;
    LogSummary(QStringLiteral(" "));
    LogSummary(DateTimeHeader());
    LogSummary(QString(56, QLatin1Char('-')) + QLatin1Char(' '));
}

void TTrnBase::Close() {
    // Also when the user closed the window before the run ended: what the run marked after that
    // shows as well.
    publishScales();
    // Only the first call frees clients, shows the box and closes the window; later calls only
    // publish.
    if (closed_) return;
    closed_ = true;
    view_->processEvents();
    // Set before the clients are freed, so loops that check Closing stop instead of opening new
    // clients.
    Closing = true;
    FreeClients();
    // The closing box appears only when some scale had an error and the last open frame was not a
    // quiet one.
    if (ErrorFlag && !QuietRun) msg::show(QStringLiteral("Bilgi gönderilemeyen terazi(ler) var ."));
    view_->closeWindow();
}

void TTrnBase::FreeClients() {
    link_.pool().FreeClients();
}

// --- the scales ------------------------------------------------------------------------------

const ScaleRow* TTrnBase::findScale(const ScaleKey& key) {
    // A key with a null MAKKODU names no scale, so every caller treats it as unknown.
    if (key.MAKKODU.isNull()) return nullptr;
    // A worker serves its one scale and knows no other.
    if (job_) return key.id() == job_->row.key.id() ? &job_->row : nullptr;
    // Looks the key up in the scales table held by scales_.
    return scales_.find(key);
}

ScaleRow TTrnBase::scaleRow(const ScaleKey& key) {
    const ScaleRow* row = findScale(key);
    // An unknown key gives an empty row; SendFrame uses its null MAKKODU to tell that case apart.
    return row ? *row : ScaleRow();
}

// Reloads the table on each call and keeps scales of CurrentBranch with a positive number, a type
// of this family, an IP address and NOTWORK other than 1. With useDepartment and ScaleDepartment
// 3, a row with DEPKODU 4 is dropped; unmarkedOnly also drops rows with NOTSEND = 1.
QVector<ScaleKey> TTrnBase::branchScales(bool useDepartment, bool unmarkedOnly) {
    QVector<ScaleKey> out;
    if (job_) {
        if (!unmarkedOnly || job_->row.NOTSEND != 1) out << job_->row.key;
        return out;
    }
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

// Uses the same tests as branchScales for any branch number, without the department and NOTSEND
// filters; ForEachBranch uses it to decide whether branch 0 is served.
bool TTrnBase::hasScalesIn(int branch) {
    for (const ScaleRow& r : scales_.reload())
        if (r.key.MAKKODU.toInt() > 0 && r.key.SUBENO.toInt() == branch && r.hasMakTipi &&
            isFamilyType(r.MAKTIPI) && r.NOTWORK != 1 && !r.IP.trimmed().isEmpty())
            return true;
    return false;
}

// Gives the marked scales (NOTSEND = 1) of this family; an empty branch list means every branch.
QVector<ScaleKey> TTrnBase::unsentScales(const QVector<int>& branches) {
    QVector<ScaleKey> out;
    for (const ScaleRow& r : scales_.reload()) {
        if (r.key.MAKKODU.toInt() <= 0 || !r.hasMakTipi || !isFamilyType(r.MAKTIPI)) continue;
        if (r.NOTWORK == 1 || r.NOTSEND != 1) continue;
        if (r.IP.trimmed().isEmpty()) continue;
        if (!branches.isEmpty() && !branches.contains(r.key.SUBENO.toInt())) continue;
        out << r.key;
    }
    return out;
}

void TTrnBase::failScale(const ScaleKey& key) {
    // Unknown keys are ignored.
    const ScaleRow* row = findScale(key);
    if (!row) return;
    results_.fail(key.id());
    // The mark is written only when it changes, so repeated failures of one scale write it once.
    if (row->NOTSEND != 1) setNotSend(key, 1);
}

void TTrnBase::noteRecordSent(const QString& id, int n) {
    results_.noteSent(id, n);
    // A worker also raises its job's live counter, which the main thread shows while the worker
    // runs (lineOf).
    if (job_) job_->sent += n;
}

void TTrnBase::noteToSend(const QVector<ScaleKey>& targets, int n) {
    for (const ScaleKey& k : targets) results_.setToSend(k.id(), n);
    // In a worker only the job's own total is kept, as its one scale.
    if (job_) job_->toSend = n;
}

bool TTrnBase::LogStatus(const QString& message, const QString& header) {
    // In a worker the line is queued as an action that the main thread replays later; it always
    // reports success then.
    if (actions_) {
        ScaleJob::Action a;
        a.kind = ScaleJob::Action::Kind::Status;
        a.text = message;
        a.header = header;
        actions_->push_back(a);
        return true;
    }
    return logs_.LogStatus(message, header);
}

bool TTrnBase::LogSummary(const QString& line) {
    if (actions_) {
        ScaleJob::Action a;
        a.kind = ScaleJob::Action::Kind::Summary;
        a.text = line;
        actions_->push_back(a);
        return true;
    }
    return logs_.LogSummary(line);
}

// For each PLU that did not fit, shows an error against the scale, which records it as the scale's
// reason and sets ErrorFlag. It then logs how many PLUs each cut field touched. Returns true when
// any PLU was left out.
bool TTrnBase::reportFit(const ScaleRow& scale) {
    const QString name = scale.IP + QStringLiteral(" ") + scale.DESCRIPTION;
    for (const auto& [plu, fields] : leftOut_)
        ShowError(plu + QStringLiteral(" nolu PLU ") + name + kTab +
                      QStringLiteral(" teraziye gönderilmedi: ") +
                      fields.join(QStringLiteral(", ")) + QStringLiteral(" alana sığmıyor !"),
                  true, scale.key);
    for (auto it = cutCounts_.constBegin(); it != cutCounts_.constEnd(); ++it)
        LogStatus(scaleLinePrefix(scale) + QStringLiteral(" ") + it.key() +
                      QStringLiteral(" alanı kesildi ( ") + QString::number(it.value()) +
                      QStringLiteral(" PLU )"),
                  QString());
    return !leftOut_.isEmpty();
}

void TTrnBase::logTaken(const ScaleRow& scale, const std::function<void(const QString&)>& log,
                        int plus) {
    // For example, "... teraziye 1200 PLU'nun 980 tanesi ulaştı !", with the second count taken
    // from recordsTaken.
    log(scaleSummaryName(scale) + QStringLiteral(" teraziye ") + QString::number(plus) +
        QStringLiteral(" PLU'nun ") + QString::number(recordsTaken(scale.key)) +
        QStringLiteral(" tanesi ulaştı !"));
}

void TTrnBase::summarizeScales(const QVector<ScaleKey>& scales, int plus, const QString& deleted,
                               const std::function<void(const QString&)>& log,
                               const std::function<void(const ScaleKey&)>& closeScale,
                               bool* failed) {
    // Handles each distinct scale once, even when the list repeats a key; failed must point to a
    // caller's flag and is only ever set to true.
    QStringList done;
    for (const ScaleKey& k : scales) {
        const ScaleRow* row = findScale(k);
        if (!row || done.contains(k.id())) continue;
        done << k.id();
        const ScaleRow scale = *row;
        results_.serve(k.id());
        // The total shown is the larger of the caller's count and the PLUs due in the file: with
        // plus 950 and due_ 1000, the scale is measured against 1000.
        results_.setToSend(k.id(), std::max(plus, due_));
        const bool leftOut = reportFit(scale);
        // A scale already marked before closing is reported as failed without a closing frame;
        // when PLUs were due, the line also tells how many reached it.
        if (notSend(k) == 1) {
            *failed = true;
            log(scaleSummaryName(scale) + QStringLiteral(" teraziye bilgi gönderilemedi !"));
            if (due_ > 0) logTaken(scale, log, due_);
            endScaleLine(scale, true);
            continue;
        }
        // The closing step can itself mark the scale, so the mark is checked again afterwards.
        closeScale(k);
        if (notSend(k) == 1) {
            *failed = true;
            log(scaleSummaryName(scale) + QStringLiteral(" teraziye bilgi gönderilemedi !"));
            endScaleLine(scale, true);
            continue;
        }
        // Any PLU left out or skipped switches to the "sent / due" form of outcomeText instead of
        // the plain count.
        const bool shortOf = leftOut || !skipped_.isEmpty();
        if (!shortOf) {
            log(scaleSummaryName(scale) + QStringLiteral(" teraziye ( ") + QString::number(plus) +
                QStringLiteral(" PLU ") + deleted + QStringLiteral(") bilgisi gönderildi !"));
        } else {
            log(scaleSummaryName(scale) + QStringLiteral(" teraziye ") + outcomeText(scale, false) +
                (deleted.isEmpty() ? QString() : QStringLiteral(" ") + deleted) +
                QStringLiteral(" gönderildi !"));
        }
        endScaleLine(scale, false);
        // PLUs of the branch that did not fit the scale keep it marked, so the shortfall shows;
        // a PLU without a number or a barcode is none a scale could take.
        if (leftOut) {
            failScale(k);
            *failed = true;
        }
    }
}

namespace {
// A count as the store reads it: thousands apart by a point (1.998).
QString countText(int n) {
    // Inserts a point every three digits from the right: 1234567 becomes "1234.567" and then
    // "1.234.567", and -1500 gives "-1.500".
    QString digits = QString::number(std::abs(n));
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char('.'));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}
}  // namespace

// Builds "sent / due PLU", then the failure reason or " bitti", then each cause after a comma. "
// bitti" is added only with no causes and sent at least due_. For example, sent 980, due 1000 and
// 20 PLUs without a barcode give "980 / 1.000 PLU, 20 PLU gönderilmedi (barkodu yok)".
QString TTrnBase::outcomeText(const ScaleRow& scale, bool failed) const {
    const int sent = results_.taken(scale.key.id());
    QString text =
        countText(sent) + QStringLiteral(" / ") + countText(due_) + QStringLiteral(" PLU");
    QMap<QString, int> fits;
    // Left-out PLUs are grouped by the exact list of fields they refused; QMap orders the groups
    // by that text.
    for (const auto& entry : leftOut_) ++fits[entry.second.join(QStringLiteral(", "))];
    QStringList causes;
    for (auto it = fits.constBegin(); it != fits.constEnd(); ++it)
        causes << countText(it.value()) + QStringLiteral(" PLU terazinin alanına sığmadı (") +
                      it.key() + QLatin1Char(')');
    for (auto it = skipped_.constBegin(); it != skipped_.constEnd(); ++it)
        causes << countText(it.value()) + QStringLiteral(" PLU gönderilmedi (") + it.key() +
                      QLatin1Char(')');
    if (failed) {
        const QString reason = results_.reason(scale.key.id()).simplified();
        text += reason.isEmpty() ? QStringLiteral(" gönderilemedi")
                                 : QStringLiteral(" gönderilemedi: ") + reason;
    } else if (causes.isEmpty() && sent >= due_) {
        text += QStringLiteral(" bitti");
    }
    for (const QString& c : causes) text += QStringLiteral(", ") + c;
    return text;
}

void TTrnBase::endScaleLine(const ScaleRow& scale, bool failed) {
    const QString outcome = outcomeText(scale, failed);
    TransferView::ScaleLine line;
    line.scale = scale.IP + QStringLiteral(" ") + scale.DESCRIPTION;
    line.sent = results_.taken(scale.key.id());
    line.toSend = due_;
    // Keeps what follows the first " PLU": in the example above, ", 20 PLU gönderilmedi (barkodu
    // yok)" becomes "20 PLU gönderilmedi (barkodu yok)" once the leading comma is dropped.
    line.state = outcome.mid(outcome.indexOf(QStringLiteral(" PLU")) + 4).trimmed();
    if (line.state.startsWith(QLatin1Char(','))) line.state = line.state.mid(1).trimmed();
    int row = -1;
    QVector<TransferView::ScaleLine> lines = view_->scaleLines();
    // Lines are matched by address and description text; the first line with the same text is
    // updated.
    for (int i = 0; i < lines.size() && row < 0; ++i)
        if (lines[i].scale == line.scale) row = i;
    if (row >= 0) {
        view_->setScaleLine(row, line);
    } else {
        // Record by record one connection at a time: the scale's row appears with its outcome.
        lines << line;
        view_->setScaleLines(lines);
        row = lines.size() - 1;
    }
    // The attempt keeps the outcome as its cause when PLUs did not fit the scale.
    if (!failed && !leftOut_.isEmpty()) results_.noteError(scale.key.id(), outcome);
    // The view gets the row index and the outcome prefixed with the branch.
    view_->scaleEnded(row, scale.SUBENO + QStringLiteral(".şube ") + line.scale +
                               QStringLiteral(" : ") + outcome);
}

void TTrnBase::ForEachBranch(const std::function<void(const QString&)>& branchLine,
                             const std::function<void()>& sendBranch) {
    // IBSube is the shared branch table; its cursor also tells the single-branch case which row is
    // the first.
    DataSet& sube = dm().IBSube;
    sube.first();
    // An empty branch table forces branch 0. BranchNo -1 means every branch, 0 means the table's
    // first row, and a positive value means that branch.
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
            // Puts the cursor back on the branch just served, so next() continues after it even
            // when sendBranch moved the shared table.
            sube.locate({"SUBEKODU"}, {CurrentBranch});
        }
        return;
    }
    QString code, name;
    if (branchNo > 0) {
        CurrentBranch = branchNo;
        code = QString::number(branchNo);
        // A branch without a row in the table is still served, with an empty name.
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
    // No branch is current until ForEachBranch sets one.
    CurrentBranch = -1;
    bool failed = false;
    results_.reset();
    VarParam par(dm().IBTblParam);
    // Record-by-record order applies only when the parameter XTONEORALL is 1 and every branch is
    // being sent.
    recordOrder_ = par.asInt("XTONEORALL") == 1 && settings_.BranchNo == -1;
    ForEachBranch(branchLine, [this, &failed] { sendBranch(recordOrder_, &failed); });
    Close();
    // A window closed by the user mid-run may have had a frame open a client after that.
    FreeClients();
    // True when no branch reported a failure.
    return !failed;
}

int TTrnBase::WritePluFileWith(const std::function<QByteArray(const PluRow&, enc::Fit*)>& build,
                               int recordSize) {
    // The per-file state describes only the file being written, so it is cleared before each
    // branch.
    leftOut_.clear();
    skipped_.clear();
    cutCounts_.clear();
    due_ = 0;
    StagingFile file(PluFileName());
    // A file that cannot be written whole must not be replayed by a resend, nor may the run
    // count the branch's scales as served; each of them keeps why.
    auto fileFailed = [this, &file](const QString& message) {
        QFile::remove(file.fileName());
        for (const ScaleKey& k : branchScales(true, false)) {
            if (findScale(k)) results_.noteError(k.id(), message);
            failScale(k);
        }
    };
    // The PLUs due are known before the file is made: a file that cannot be made leaves them
    // all due.
    if (!pluRows_) pluRows_ = std::make_unique<PluRows>(dm().transParamConnection());
    PluRows& rows = *pluRows_;
    rows.read(CurrentBranch, settings_.ChangedOnly,
              settings_.PluDepartment != -1 ? settings_.PluDepartment + 1 : -1);
    // due_ is known before the file opens, so a file that cannot be made still reports every PLU
    // as due.
    due_ = rows.count();
    if (!file.openRewrite()) {
        const QString message = file.fileName() + QStringLiteral(" adlı dosya yaratılamıyor !");
        msg::show(message);
        fileFailed(message);
        return 0;
    }
    // Screen updates of the PLU list stay off while the table is walked, also on a failure.
    struct UpdatesOff {
        TransferView& view;
        explicit UpdatesOff(TransferView& v) : view(v) { view.setPluUpdates(false); }
        ~UpdatesOff() { view.setPluUpdates(true); }
    } updatesOff(*view_);
    const int max = rows.count();
    view_->setGauge(max, TransferView::GaugeColor::Aqua);
    view_->setMessage(QStringLiteral("Plu bilgileri hazırlanıyor !"),
                      TransferView::MessageColor::Blue);
    int count = 0, position = 0;
    bool writeFailed = false;
    for (int i = 0; i < max; ++i) {
        const PluRow plu = rows.row(i);
        const QVariant number = plu.value(QLatin1String("PLUKODU"));
        const QString numberText = number.isNull() ? QString() : number.toString();
        // A row without a number, with number 0 or without a barcode is skipped and counted by
        // cause; those counts later appear in outcomeText.
        if (number.isNull()) {
            ShowError(QStringLiteral(" PLU  kodu girilmemiş !"), false);
            ++skipped_[QStringLiteral("PLU kodu girilmemiş")];
        } else if (number.toLongLong() == 0) {
            ShowError(QStringLiteral(" PLU  kodu 0 (sıfır) olamaz !"), false);
            ++skipped_[QStringLiteral("PLU kodu 0")];
        } else if (plu.value(QLatin1String("ITEMKOD")).isNull()) {
            ShowError(numberText + QStringLiteral(" nolu PLU'nun barkodu yok !"), false);
            ++skipped_[QStringLiteral("barkodu yok")];
        } else {
            enc::Fit fit;
            const QByteArray rec = build(plu, &fit);
            // A record whose fields the scale refused is left out, neither written nor counted as
            // skipped.
            if (!fit.ok()) {
                leftOut_.push_back({numberText, fit.refused});
            } else if (recordSize > 0 && rec.size() != recordSize) {
                ShowError(numberText + QStringLiteral(" nolu PLU bilgisi gönderilemedi !"), false);
                ++skipped_[QStringLiteral("kaydı kurulamadı")];
            } else if (!file.writeLine(rec)) {
                writeFailed = true;
                break;
            } else {
                // Cut fields are counted only for records actually written.
                for (const QString& field : fit.cut) ++cutCounts_[field];
                ++count;
            }
        }
        // Progress moves for every row, skipped ones included, so the gauge reaches max.
        view_->setProgress(++position);
        setWorkText(position, max);
    }
    // After a failed write the partial file is discarded and close is not attempted.
    if (writeFailed) file.discard();
    if (writeFailed || !file.close()) {
        const QString message =
            file.fileName() + QStringLiteral(" adlı dosyaya bilgi yazılamıyor !");
        msg::show(message);
        fileFailed(message);
        // Nothing of the file goes: every PLU due stays due, none counts as left out.
        leftOut_.clear();
        skipped_.clear();
        cutCounts_.clear();
        return 0;
    }
    // Number of records written, which can be less than due_.
    return count;
}

// Collects KEYCONT by KEYNUM for the configured group and machine code, with first and last both
// included. A repeated KEYNUM keeps the later row, and first greater than last gives an empty map.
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
    // A zero maximum sets the gauge to blue with no count while the file is sent.
    view_->setGauge(0, TransferView::GaugeColor::Blue);
    view_->setMessage(QStringLiteral("Plu bilgileri gönderiliyor !"),
                      TransferView::MessageColor::Blue);
    // Returns false after a box when the staging file cannot be read.
    if (file.openRead()) return true;
    msg::show(file.fileName() + QStringLiteral(" adlı dosyaya ulaşılamıyor !"));
    return false;
}

QString TTrnBase::scaleSummaryName(const ScaleRow& scale) {
    // Ends in a tab so the text that follows lines up in the log.
    return scale.IP + QStringLiteral(" ") + scale.DESCRIPTION + kTab;
}

void TTrnBase::setNotSend(const ScaleKey& key, int value) {
    // Unknown keys are ignored.
    if (!findScale(key)) return;
    // A worker changes only its job's copy of the row and queues the change; the main thread
    // writes it to scales_ when it replays the job. runJob sets actions_ together with job_.
    if (job_) {
        job_->row.NOTSEND = value;
        ScaleJob::Action a;
        a.kind = ScaleJob::Action::Kind::NotSend;
        a.value = value;
        actions_->push_back(a);
        return;
    }
    scales_.setNotSend(key, value);
}

QString TTrnBase::descriptionPart(const ScaleRow& scale) const {
    const QString desc = scale.DESCRIPTION;
    if (desc.isEmpty()) return QString();
    // Ac-Bc 4000 lines put the description in quotes; an empty description adds nothing.
    if (family_ == Family::AcBc4000)
        return QStringLiteral(" \"") + desc + QStringLiteral("\"") + kTab +
               QStringLiteral(" tanımlı ");
    return QStringLiteral(" ") + desc + kTab + QStringLiteral(" tanımlı ");
}

QString TTrnBase::scaleLinePrefix(const ScaleRow& scale) const {
    // For example, "5.şube " + IP + tab, followed by the description part.
    return scale.SUBENO + QStringLiteral(".şube ") + scale.IP + kTab + descriptionPart(scale);
}

void TTrnBase::showScale(const ScaleRow& scale) {
    view_->showScale(scale.SUBENO, scale.IP, scale.PORT, scale.DESCRIPTION);
}

void TTrnBase::setWorkText(int position, int max) {
    view_->setWork(QString::number(position) + QStringLiteral(" / ") + QString::number(max));
}

// --- the link ---------------------------------------------------------------------------------

QByteArray TTrnBase::openFrame() const {
    // Written by SendFrame for the Open and QuietOpen kinds.
    return astraxt::OpenFrame();
}
QByteArray TTrnBase::closeFrame() const {
    // Written by SendFrame for the Close kind.
    return astraxt::CloseFrame();
}

bool TTrnBase::writePlain(int, QTcpSocket* s, const QByteArray& data) {
    // Data is batched by the link and goes out on a later flush; the client index is not used
    // here.
    return link_.writeBatched(s, data);
}

bool TTrnBase::writeFlush(int, QTcpSocket* s, const QByteArray&) {
    // Sends what was batched; the data argument is not used here.
    return link_.flushOut(s);
}

void TTrnBase::linkFailure(const ScaleKey& scale) {
    // Pauses after the failure, as the link decides.
    link_.pauseAfterFailure();
    // A quiet frame only probes the scale, so its failure counts as a miss and does not mark the
    // scale.
    if (!frameQuiet_) {
        failScale(scale);
        // A scale that took the connection and then went quiet says nothing of itself: its line
        // and its history still tell why it failed.
        if (findScale(scale) && results_.reason(scale.id()).isEmpty())
            results_.noteError(scale.id(),
                               QStringLiteral("terazi cevap vermedi ya da bağlantı koptu"));
    } else if (findScale(scale))
        results_.miss(scale.id());
    // SendFrame returns this flag, so a failure here makes the frame fail.
    frameResult_ = false;
}

// Open and QuietOpen write the open frame and read its counted reply, and Close does the same with
// the close frame. EndBatch flushes the batched data and waits for the reply; Flush only flushes;
// any other kind batches data. The result is frameResult_, which linkFailure clears on any
// failure.
bool TTrnBase::SendFrame(const ScaleKey& key, const QByteArray& data, FrameKind kind) {
    const bool open = kind == FrameKind::Open || kind == FrameKind::QuietOpen;
    const bool quiet = kind == FrameKind::QuietOpen;
    const bool close = kind == FrameKind::Close;
    // Every frame with a reply ends a batch: the connection of a family that does not keep it
    // closes after it.
    const bool endBatch = open || close || kind == FrameKind::EndBatch;
    const bool flush = kind == FrameKind::Flush;
    frameResult_ = true;
    frameQuiet_ = quiet;
    // The last open frame decides whether Close shows its closing box.
    if (open) QuietRun = quiet;
    const ScaleRow scale = scaleRow(key);
    const QString id = scale.key.id();
    const bool known = !scale.key.MAKKODU.isNull();
    // A scale is counted as served as soon as a frame is tried for it, so failures still show in
    // its summary.
    if (known) results_.serve(id);
    if (stopRequested()) {
        // Nothing more goes out; what the scale did not confirm keeps it marked.
        Closing = true;
        if (!quiet) {
            results_.noteError(id, QStringLiteral("gönderim durduruldu"));
            failScale(key);
        }
        return false;
    }
    showScale(scale);
    ScaleClientPool& pool = link_.pool();
    // A non-zero ScalePort (AstraXT) overrides the row's port.
    const quint16 port = ScalePort != 0 ? ScalePort : static_cast<quint16>(scale.portNumber);
    const int client = pool.FindOrCreateClient(scale.IP, port);
    // Paired with endUse below on every path, including a failed connect.
    pool.beginUse(client);
    QTcpSocket* s = link_.connect(client, open);
    if (!s) {
        if (!quiet) {
            failScale(key);
            ShowError(scaleLinePrefix(scale) + QStringLiteral(" teraziye ulaşılamıyor !"), true,
                      key);
        } else if (known) {
            // A quiet frame keeps why the scale could not be reached without marking it.
            results_.noteError(id,
                               scaleLinePrefix(scale) + QStringLiteral(" teraziye ulaşılamıyor !"));
            results_.miss(id);
        }
        frameResult_ = false;
    } else {
        if (open) {
            if (writeAll(s, openFrame()))
                ReadReply(key, client);
            else
                linkFailure(key);
        } else if (close) {
            if (writeAll(s, closeFrame()))
                ReadReply(key, client);
            else
                linkFailure(key);
        } else if (endBatch) {
            view_->setMessage(QStringLiteral("Terazi PLU bilgilerini alıyor !"),
                              TransferView::MessageColor::Red);
            // Tells ReadReply that a matching count acknowledges the batch.
            endBatchWaiting_ = true;
            if (link_.flushOut(s))
                ReadReply(key, client);
            else
                linkFailure(key);
            endBatchWaiting_ = false;
        } else if (flush) {
            if (!writeFlush(client, s, data)) linkFailure(key);
        } else if (!writePlain(client, s, data)) {
            linkFailure(key);
        }
        // A mark is cleared only when this frame succeeded and the scale has not failed earlier in
        // the run, so a scale that failed once stays marked until the next run.
        if (frameResult_ && notSend(key) == 1 && !failedInRun(id)) {
            setNotSend(key, 0);
            if (quiet)
                ShowError(scaleLinePrefix(scale) + QStringLiteral(" teraziye ulaşıldı !"), true,
                          key);
        }
        // Ac-Bc 4000 keeps its connection across batches; the other families reconnect for each
        // batch.
        if (endBatch && family_ != Family::AcBc4000) disconnectClient(s);
    }
    pool.endUse();
    // The closing frame ends the scale's session, so its client leaves the pool.
    if (close) pool.FreeClient(client);
    return frameResult_;
}

// Reads how many records the scale reports as sent and received. A read failure goes through
// linkFailure and returns false; a mismatch still returns true after it is reported.
bool TTrnBase::ReadReply(const ScaleKey& key, int client) {
    int sent = 0, received = 0;
    if (!link_.readCountedReply(link_.pool().client(client), &sent, &received)) {
        linkFailure(key);
        return false;
    }
    if (sent != received) {
        const ScaleRow scale = scaleRow(key);
        const QString desc = scale.DESCRIPTION;
        const QString d2 = desc.isEmpty() ? QString()
                                          : QStringLiteral(" ") + desc + kTab +
                                                QStringLiteral(" tanımlı teraziye ");
        // For example, batch 3 with 50 sent and 48 received shows "... 3 - 50  gönderildi , 48
        // alındı ! ".
        ShowError(scale.SUBENO + QStringLiteral(".şube ") + scale.IP + kTab + d2 +
                      QString::number(BatchCounter) + QStringLiteral(" - ") +
                      QString::number(sent) + QStringLiteral("  gönderildi , ") +
                      QString::number(received) + QStringLiteral(" alındı ! "),
                  true, key);
        // The scale did not take everything: it stays marked for the resend.
        if (!frameQuiet_) failScale(key);
    } else if (endBatchWaiting_) {
        // Only an end-of-batch reply with equal counts counts as an acknowledged batch.
        noteBatchAcknowledged(key);
    }
    // Pauses after each reply, as the link decides.
    link_.pauseAfterReply();
    return true;
}

// --- error box ---------------------------------------------------------------------

bool TTrnBase::ShowError(const QString& message, bool isError, const ScaleKey& scale) {
    // An error against a known scale becomes that scale's reason before anything else.
    if (isError && findScale(scale)) results_.noteError(scale.id(), message);
    // In a worker the line is queued as an action for replay on the main thread; ErrorFlag still
    // records the error.
    if (actions_) {
        if (isError) ErrorFlag = true;
        ScaleJob::Action a;
        a.kind = ScaleJob::Action::Kind::Error;
        a.text = message;
        a.isError = isError;
        actions_->push_back(a);
        return true;
    }
    if (isError) ErrorFlag = true;
    QString header;
    bool grow = !view_->errorBoxVisible();
    // The error box gets a date header when it first opens, and for AstraXT also whenever it was
    // collapsed.
    if (family_ == Family::AstraXT && view_->errorBoxCollapsed()) grow = true;
    if (grow) {
        view_->openErrorBox();
        header = DateTimeHeader();
    }
    view_->showErrorBox();
    view_->addErrorLine(message);
    view_->processEvents();
    // Ac-Bc 4000 writes non-error lines to the status log only once an error has occurred in the
    // run.
    if (family_ == Family::AcBc4000 && !ErrorFlag) return true;
    return LogStatus(message, header);
}

// Record-by-record order sends each record to all unmarked scales of the branch; otherwise only
// the given scale receives it.
QVector<ScaleKey> TTrnBase::pluTargets(bool recordOrder, const ScaleKey& scale) {
    if (recordOrder) return branchScales(true, true);
    return {scale};
}

bool TTrnBase::inRun(const ScaleKey& key) {
    // A scale stays in the run until it fails once.
    return findScale(key) && !failedInRun(key);
}

void TTrnBase::failInRun(const QVector<ScaleKey>& targets) {
    // Fails only the targets still in the run, so each scale fails at most once here.
    for (const ScaleKey& k : targets)
        if (inRun(k)) failScale(k);
}

// --- serving the scales of a branch at the same time -------------------------------------------

bool TTrnBase::stopRequested() const {
    // A worker stops on its job's flag as well as on the global request.
    return (job_ && job_->stop) || stoprequest::requested();
}

int TTrnBase::configuredParallel() {
    return ini::number(QStringLiteral("Sending"), QStringLiteral("Parallel"), 16, 1, 1000);
}

int TTrnBase::parallelLimit() const {
    // A positive Parallel setting takes precedence over the value read from the ini file.
    return settings_.Parallel > 0 ? settings_.Parallel : configuredParallel();
}

// Read on the main thread; workers receive a copy, so they do not read the data module's tables
// themselves.
TTrnBase::BranchData TTrnBase::readBranchData() const {
    BranchData d;
    VarParam par(dm().IBTblParam);
    auto number = [&par](const QString& column) {
        // A null column gives an invalid QVariant, which keeps a missing font apart from font 0.
        return par.isNull(column) ? QVariant() : QVariant(par.asInt(column));
    };
    d.deletionPauseMs = par.deletionPauseMs();
    for (int tip = 1; tip <= 3; ++tip)
        d.extraFont[tip - 1] = number(QStringLiteral("EXTRA%1FONT").arg(tip));
    d.magazaFont = number(QStringLiteral("MAGAZAFONT"));
    d.magAdi = par.asString("MAGADI");
    d.magAdres = par.asString("MAGADRES");
    DataSet& m = dm().IBMesaj;
    for (m.first(); !m.eof(); m.next())
        d.messages.push_back(
            {m.asInt("MESAJTIP"), m.asInt("KODU"), m.value("MSGFONT"), m.asString("MESAJ")});
    return d;
}

const TTrnBase::BranchData& TTrnBase::branchData() {
    // The main object reads the tables again on each call; a worker keeps the copy that runJob
    // gave it.
    if (!job_) data_ = readBranchData();
    return data_;
}

bool TTrnBase::awaitRecord(int phase, int record) {
    // Without a gate, records go out without waiting.
    if (!gate_) return true;
    // Waits until the gate lets this slot send the record of the phase, or until a stop is
    // requested.
    return gate_->await(gateSlot_, phase, record, [this] { return stopRequested(); });
}

void TTrnBase::leaveRecords(int phase) {
    if (gate_) gate_->leavePhase(gateSlot_, phase);
}

// Runs on a worker thread for one scale: it builds a worker with makeWorker, connects it to the
// job, serves the scale and closes it. The results and actions are then copied back into the job.
// A TransferError becomes a queued box, a NotSend mark and a failed result.
void TTrnBase::runJob(ScaleJob& job, int branch, int plus, int del, const BranchData& data,
                      RecordGate* gate, int slot) const {
    // However the worker ends, it holds the other scales back no longer.
    struct Leave {
        RecordGate* gate;
        int slot;
        ~Leave() {
            if (gate) gate->leave(slot);
        }
    } leave{gate, slot};
    WorkerView view(job);
    const QString id = job.row.key.id();
    // Boxes of the worker are shown by the main thread, after the worker ended.
    QVector<ScaleJob::Action>* actions = &job.sendActions;
    // Captures the pointer by reference, because it moves to closeActions later and boxes must
    // follow it.
    msg::setThreadCapture([&actions](const QString& text, msg::Kind kind) {
        ScaleJob::Action a;
        a.kind = ScaleJob::Action::Kind::Box;
        a.text = text;
        a.boxKind = kind;
        actions->push_back(a);
    });
    job.state = ScaleJob::State::Sending;
    try {
        std::unique_ptr<TTrnBase> w = makeWorker(&view);
        // The worker's Closing flag now follows the job's stop request whenever the worker polls.
        view.setClosing(&w->Closing);
        w->job_ = &job;
        w->actions_ = &job.sendActions;
        w->data_ = data;
        w->CurrentBranch = branch;
        w->ScalePort = ScalePort;
        // What the run already knows of the scale (a staging file that could not be written).
        w->results_.take(id, job.result);
        // A scale that failed earlier in the run stays failed, so the worker will not clear its
        // mark (see SendFrame).
        if (job.failedBefore) w->results_.fail(id);
        if (gate) {
            w->recordOrder_ = true;
            w->gate_ = gate;
            w->gateSlot_ = slot;
            w->serveInRecordOrder(job.row.key, plus, del);
            // The slot leaves the gate once its records are done, before the closing frame, so the
            // other scales are not held up by it.
            w->gate_ = nullptr;
            gate->leave(slot);
        } else {
            w->serveScale(job.row.key, plus, del);
        }
        // The closing of a scale that was not marked, as the summary pass does it.
        actions = w->actions_ = &job.closeActions;
        // Closes only a known scale that is not marked, as summarizeScales does.
        if (w->findScale(job.row.key) && w->notSend(job.row.key) != 1) w->closeScale(job.row.key);
        w->FreeClients();
        // The result is taken only after closing, so the closing frame's outcome is included.
        job.result = w->results_.scale(id);
        job.errorFlag = w->ErrorFlag;
    } catch (const TransferError& e) {
        ScaleJob::Action box;
        box.kind = ScaleJob::Action::Kind::Box;
        box.text = e.message();
        actions->push_back(box);
        ScaleJob::Action mark;
        mark.kind = ScaleJob::Action::Kind::NotSend;
        mark.value = 1;
        actions->push_back(mark);
        job.row.NOTSEND = 1;
        job.result.noteError(e.message());
        job.result.failed = true;
    }
    // Boxes on this thread are shown directly again.
    msg::setThreadCapture({});
    // ended is set last: the main thread reads the job's result and actions only after it sees
    // ended.
    job.state =
        job.result.failed || job.row.NOTSEND == 1 ? ScaleJob::State::Failed : ScaleJob::State::Done;
    job.ended = true;
}

// Applies a worker's queued actions on the main thread, in the order they were recorded, against
// the given scale.
void TTrnBase::replay(const ScaleKey& scale, const QVector<ScaleJob::Action>& actions) {
    for (const ScaleJob::Action& a : actions) {
        switch (a.kind) {
            case ScaleJob::Action::Kind::Error:
                ShowError(a.text, a.isError, scale);
                break;
            case ScaleJob::Action::Kind::Status:
                LogStatus(a.text, a.header);
                break;
            case ScaleJob::Action::Kind::Summary:
                LogSummary(a.text);
                break;
            case ScaleJob::Action::Kind::Box:
                msg::show(a.text, a.boxKind);
                break;
            case ScaleJob::Action::Kind::NotSend:
                setNotSend(scale, a.value);
                break;
        }
    }
}

namespace {

// A failed job shows its simplified reason, or only "gönderilemedi" when it has none.
QString stateText(const ScaleJob& job) {
    switch (job.state.load()) {
        case ScaleJob::State::Waiting:
            return QStringLiteral("bekliyor");
        case ScaleJob::State::Sending:
            return QStringLiteral("gönderiliyor");
        case ScaleJob::State::Done:
            return QStringLiteral("bitti");
        case ScaleJob::State::Failed:
            break;
    }
    const QString reason = job.result.reason().simplified();
    return reason.isEmpty() ? QStringLiteral("gönderilemedi")
                            : QStringLiteral("gönderilemedi: ") + reason;
}

TransferView::ScaleLine lineOf(const ScaleJob& job) {
    TransferView::ScaleLine line;
    line.scale = job.row.IP + QStringLiteral(" ") + job.row.DESCRIPTION;
    line.toSend = job.toSend;
    // An ended scale counts what it acknowledged.
    line.sent = job.ended ? job.result.taken : job.sent.load();
    line.state = stateText(job);
    return line;
}

}  // namespace

QString TTrnBase::endpointOf(const ScaleRow& row) const {
    // The host comes from enc::ScaleHost, so rows whose address text differs but gives the same
    // host share an endpoint.
    const quint16 port = ScalePort != 0 ? ScalePort : static_cast<quint16>(row.portNumber);
    return enc::ScaleHost(row.IP) + QLatin1Char(':') + QString::number(port);
}

// Serves a branch's scales sequentially on this thread when the limit is 1 or less, and otherwise
// in worker threads round by round. It then replays the workers' actions in branch order and ends
// with summarizeScales. failed is only ever set to true.
void TTrnBase::serveEach(const QVector<ScaleKey>& scales, int plus, int del, const QString& deleted,
                         const std::function<void(const QString&)>& log, bool* failed,
                         bool recordOrder) {
    int limit = parallelLimit();
    // Rows that share an address (and port) are one scale's connection: they take turns.
    QHash<QString, int> rowsAt;
    QStringList endpoints;
    QVector<TransferView::ScaleLine> lines;
    QVector<ScaleKey> keys;
    QVector<int> rounds;
    for (const ScaleKey& k : scales) {
        const ScaleRow* row = findScale(k);
        // Unknown keys and repeated keys are skipped.
        if (!row || keys.contains(k)) continue;
        const QString at = endpointOf(*row);
        if (!rowsAt.contains(at)) endpoints << at;
        // Each row's round is its position among the rows at its endpoint: rows A, B and A2, with
        // A and A2 at one address, get rounds 0, 0 and 1.
        rounds << rowsAt[at]++;
        keys << k;
        TransferView::ScaleLine line;
        line.scale = row->IP + QStringLiteral(" ") + row->DESCRIPTION;
        line.toSend = plus;
        line.state = QStringLiteral("bekliyor");
        lines << line;
    }
    for (const QString& at : endpoints)
        if (rowsAt.value(at) > 1)
            log(at + QStringLiteral(" adresi ") + QString::number(rowsAt.value(at)) +
                QStringLiteral(" terazi satırında tanımlı: bu satırlara birbiri ardından, tek "
                               "bağlantıyla gönderiliyor"));
    if (limit <= 1) {
        view_->setScaleLines(lines);
        for (const ScaleKey& k : keys) serveScale(k, plus, del);
        summarizeScales(
            scales, plus, deleted, log, [this](const ScaleKey& k) { closeScale(k); }, failed);
        return;
    }
    // Read once and shared by reference with every thread; each worker copies it into its own
    // data_.
    const BranchData data = readBranchData();
    std::vector<std::unique_ptr<ScaleJob>> jobs;
    QHash<QString, ScaleJob*> byId;
    for (const ScaleKey& k : keys) {
        auto job = std::make_unique<ScaleJob>();
        job->row = *findScale(k);
        // The worker starts from what the run already knows of the scale.
        job->failedBefore = failedInRun(k);
        job->result = results_.scale(k.id());
        job->toSend = plus;
        byId.insert(k.id(), job.get());
        jobs.push_back(std::move(job));
    }
    view_->setScaleLines(lines);
    const int branch = CurrentBranch;
    const int n = static_cast<int>(jobs.size());
    const int roundCount =
        rounds.isEmpty() ? 0 : *std::max_element(rounds.begin(), rounds.end()) + 1;
    std::vector<QThread*> threads(jobs.size(), nullptr);
    std::vector<bool> started(jobs.size(), false);
    bool stopping = false;
    auto endLine = [&](int i) {
        // The scale's line is written by the summary pass, which knows what was left out.
        view_->setScaleLine(i, lineOf(*jobs[i]));
    };
    // Rounds run one after another, so two rows of one endpoint never connect at the same time.
    for (int round = 0; round < roundCount && !stopping; ++round) {
        QVector<int> members;
        for (int i = 0; i < n; ++i)
            if (rounds[i] == round) members << i;
        const int m = members.size();
        // A record goes to every scale of the branch before the next one: all of them at once.
        std::unique_ptr<RecordGate> gate;
        int roundLimit = limit;
        if (recordOrder) {
            gate = std::make_unique<RecordGate>(m);
            // With a gate, every member of the round runs at once, one gate slot each, whatever
            // the limit.
            roundLimit = m;
        }
        RecordGate* const g = gate.get();
        int next = 0, running = 0, ended = 0;
        for (;;) {
            // The stop reaches every job once; no new thread starts after that.
            if (!stopping && (Closing || stopRequested())) {
                stopping = true;
                for (auto& j : jobs) j->stop = true;
            }
            while (!stopping && running < roundLimit && next < m) {
                const int i = members[next];
                ScaleJob* job = jobs[i].get();
                const int slot = next;
                // slot is the member's position in the round, from 0 to m - 1, which is how the
                // gate numbers its slots.
                threads[i] = QThread::create([this, job, branch, plus, del, &data, g, slot] {
                    runJob(*job, branch, plus, del, data, g, slot);
                });
                started[i] = true;
                threads[i]->start();
                ++running;
                ++next;
            }
            for (int x = 0; x < next; ++x) {
                const int i = members[x];
                if (!threads[i]) continue;
                // Only threads whose job has ended are joined, so wait() here returns promptly.
                if (jobs[i]->ended) {
                    threads[i]->wait();
                    delete threads[i];
                    threads[i] = nullptr;
                    --running;
                    ++ended;
                    endLine(i);
                } else {
                    view_->setScaleLine(i, lineOf(*jobs[i]));
                }
            }
            // A round ends when every started thread has ended and all members have started, or a
            // stop was requested.
            if (ended == next && (next == m || stopping)) break;
            view_->processEvents();
            // Polls every 10 ms, keeping the window responsive between polls.
            QThread::msleep(10);
        }
    }
    // Scales a stop left waiting got nothing: they stay marked.
    for (int i = 0; i < n; ++i) {
        if (started[i]) continue;
        ScaleJob& j = *jobs[i];
        if (j.row.NOTSEND != 1) {
            ScaleJob::Action mark;
            mark.kind = ScaleJob::Action::Kind::NotSend;
            mark.value = 1;
            // The mark is queued like a worker's, so the replay below writes it.
            j.sendActions.push_back(mark);
        }
        j.result.noteError(QStringLiteral("gönderim durduruldu"));
        j.result.failed = true;
        j.state = ScaleJob::State::Failed;
        j.ended = true;
        endLine(i);
    }
    // What the workers did is written scale by scale in the branch's order.
    for (auto& j : jobs) {
        if (!findScale(j->row.key)) continue;
        replay(j->row.key, j->sendActions);
        // The worker's result replaces what the run held for the scale.
        results_.take(j->row.key.id(), j->result);
        if (j->errorFlag) ErrorFlag = true;
    }
    summarizeScales(
        scales, plus, deleted, log,
        [this, &byId](const ScaleKey& k) {
            // Replays the closing the worker already did instead of sending it again; a key
            // without a job gets nothing.
            if (ScaleJob* j = byId.value(k.id())) replay(k, j->closeActions);
        },
        failed);
}
