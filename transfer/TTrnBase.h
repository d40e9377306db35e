#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <limits>
#include <memory>

#include "data/KoraContext.h"
#include "transfer/FramedLink.h"
#include "transfer/ScaleEncoding.h"
#include "transfer/ScaleJob.h"
#include "transfer/ScaleList.h"
#include "transfer/TransferClock.h"
#include "transfer/TransferLogs.h"
#include "transfer/TransferSettings.h"
#include "transfer/TransferView.h"

class DataSet;
class PluRow;
class PluRows;
class RecordGate;
class StagingFile;
class QTcpSocket;

// The run every network scale transfer is built on: the branch loop, the staging files, the
// frame routine and its reply check, the error box. It composes the framed link, the scale list,
// the two logs and the view of its window. Every operation on a scale is handed the scale's key;
// its NETPARAM row is read by that key.
class TTrnBase {
public:
    enum class Family { AstraXT, AcBc4000, AClas };

    // Makes the SENDING folder; throws TransferError with the folder's path when that fails.
    // view and clock may be null (a headless view, the standard clock).
    TTrnBase(Family family, const KoraContext& context, TransferSettings settings,
             TransferView* view, TransferClock* clock);
    virtual ~TTrnBase();
    TTrnBase(const TTrnBase&) = delete;
    TTrnBase& operator=(const TTrnBase&) = delete;

    const TransferSettings& settings() const { return settings_; }
    const KoraContext& context() const { return context_; }

    // The row of key: on a worker its one scale, else NETPARAM's row; null when there is none.
    const ScaleRow* findScale(const ScaleKey& key);

    // Internal state.
    int CurrentBranch = 0;
    bool ErrorFlag = false;
    bool Closing = false;
    bool QuietRun = false;
    int BatchCounter = 0;

    // The TCP port of new clients: the family's fixed port, or 0 to take NETPARAM.PORT.
    quint16 ScalePort = 0;

    // Showing the window: the opening header of the summary log unless AutoMode.
    virtual void FormShow();
    // Closing the window (by the run operation or by the user): stops file loops at the next
    // record, frees the clients and shows the closing box after a failure. Runs once.
    void Close();

    // What one call of the frame routine does on the connection of its scale.
    enum class FrameKind {
        Data,       // the family's plain data
        Flush,      // AC/BC 4000: data is a frame type; the records gathered go out as one frame
        EndBatch,   // the end of a batch: flush, read the reply
        Open,       // the family's opening frame, its reply (a presence probe)
        QuietOpen,  // the same, but a scale that does not answer is neither marked nor reported
        Close,      // the family's closing frame, its reply; the client is freed
    };
    bool SendFrame(const ScaleKey& scale, const QByteArray& data, FrameKind kind = FrameKind::Data);
    // The reply to a frame of `scale` on the client of pool slot `client`.
    virtual bool ReadReply(const ScaleKey& scale, int client);
    // An error line of `scale` is also kept as what went wrong with it.
    bool ShowError(const QString& message, bool isError, const ScaleKey& scale = {});
    bool LogStatus(const QString& message, const QString& header);
    bool LogSummary(const QString& line);
    void FreeClients();

    // The branch's PLU staging file of this family: Astra XT in SENDING, the other families in a
    // folder of their own under it, so that a resend only ever replays records of its format.
    QString PluFileName() const;
    QString DelFileName() const;
    const QString& StatusLogFile() const { return logs_.StatusLogFile(); }
    const QString& SummaryLogFile() const { return logs_.SummaryLogFile(); }
    // "Tarih : " + date + " Saat : " + time.
    QString DateTimeHeader() const { return logs_.DateTimeHeader(); }

    // Per scale, what this run (or one-scale operation) did: read at its end for the history.
    const ScaleResults& results() const { return results_; }

    ScaleClientPool& pool() { return link_.pool(); }
    TransferView& view() { return *view_; }
    TransferClock& clock() { return *clock_; }
    Family family() const { return family_; }

    static QString Caption(Family family);
    // [Sending] Parallel= of Tarvik.ini: network scales of a branch served at once (default 16).
    static int configuredParallel();

protected:
    TKoraDM& dm() const { return *context_.KoraDM; }
    // A copy of the row of key; an empty row (no key) when there is none.
    ScaleRow scaleRow(const ScaleKey& key);
    // The NETPARAM machine rows of CurrentBranch of the family's types, NOTWORK <> 1 and a
    // non-empty IP; useDepartment adds DEPKODU = ScaleDepartment (unless -1); unmarkedOnly
    // leaves out the rows with NOTSEND = 1.
    QVector<ScaleKey> branchScales(bool useDepartment, bool unmarkedOnly);
    // The scales a PLU file goes to: record by record every unmarked scale of the branch (a scale
    // that fails drops out and the others keep receiving), else `scale` alone.
    QVector<ScaleKey> pluTargets(bool recordOrder, const ScaleKey& scale);
    // Whether `key` is still in this run (found, and not failed in it).
    bool inRun(const ScaleKey& key);
    // Marks every scale of `targets` still in the run: what they did not get keeps them marked.
    void failInRun(const QVector<ScaleKey>& targets);
    // The machine rows of the family's types over all branches that an earlier run marked
    // (NOTSEND = 1), NOTWORK <> 1 and a non-empty IP: what ResendUnsent serves.
    QVector<ScaleKey> unsentScales(const QVector<int>& branches = {});
    // A scale that failed during this run stays marked NOTSEND until the run ends: a later frame
    // that happens to get through must not report it as served.
    void failScale(const ScaleKey& key);
    bool failedInRun(const ScaleKey& key) const { return results_.failed(key.id()); }
    bool failedInRun(const QString& id) const { return results_.failed(id); }
    // Records handed to the scale of `id` (ScaleKey::id()) and not yet acknowledged, and the
    // records it acknowledged in this run (what the summary of a scale that missed some reports).
    void noteRecordSent(const QString& id, int n = 1);
    // The records of the PLU file the scales of `targets` are to get.
    void noteToSend(const QVector<ScaleKey>& targets, int n);
    void noteBatchAcknowledged(const ScaleKey& key) { results_.acknowledge(key.id()); }
    void clearPending(const ScaleKey& key) { results_.clearPending(key.id()); }
    int recordsTaken(const ScaleKey& key) const { return results_.taken(key.id()); }
    // For the summary of `scale`: the PLUs of the branch's file that could not be sent (a line
    // each, the scale marked) and the fields cut to their width (a line per field with its
    // count). True when some PLU was left out for this scale.
    bool reportFit(const ScaleRow& scale);
    // The outcome of `scale` after the summary pass: what it acknowledged of the PLUs due, the
    // PLUs left out with their cause, "bitti" only when every due PLU reached it, else why not
    // ("1.998 / 2.000 PLU, 2 PLU terazinin alanına sığmadı (ITEMKOD)").
    QString outcomeText(const ScaleRow& scale, bool failed) const;
    // Writes the outcome of `scale` as its line: the window's row, a headless run's standard
    // error, and the cause kept for its attempt.
    void endScaleLine(const ScaleRow& scale, bool failed);
    // The summary line of a scale that missed something: what it took of the file.
    void logTaken(const ScaleRow& scale, const std::function<void(const QString&)>& log, int plus);
    // The summary pass at the end of a branch, scale by scale: what did not fit, the family's
    // closing of the scale (closeScale), and the line of a scale served or missed; a scale that
    // missed something, or left PLUs out, stays marked and sets *failed. deleted: the part of the
    // served line that tells about deletions.
    void summarizeScales(const QVector<ScaleKey>& scales, int plus, const QString& deleted,
                         const std::function<void(const QString&)>& log,
                         const std::function<void(const ScaleKey&)>& closeScale, bool* failed);
    virtual bool isFamilyType(int makTipi) const = 0;
    // Whether the family has a scale in `branch` that a sending serves (NOTWORK <> 1, an IP).
    bool hasScalesIn(int branch);
    // The branch loop of RunSend: every branch of SUBETANIM when BranchNo = -1 (0 when there is
    // none), with branch 0 first when it has scales of the family and no row of its own; else
    // once; sets CurrentBranch and hands "Şube : " + code + " / " + name to branchLine before
    // sendBranch.
    void ForEachBranch(const std::function<void(const QString&)>& branchLine,
                       const std::function<void()>& sendBranch);
    // RunSend of every family: the branch loop around the family's sendBranch. Record order
    // (XTONEORALL = 1 over all branches) sends each record to all scales of a branch before the
    // next; else scale by scale. Closes the window; false when a scale was not served.
    bool sendAllBranches(const std::function<void(const QString&)>& branchLine);
    virtual void sendBranch(bool recordOrder, bool* failed) = 0;

    // Scale by scale: serves every scale of `scales` (serveScale), then the summary pass with
    // the family's closing (closeScale). With more than one connection allowed ([Sending]
    // Parallel= of Tarvik.ini, or the settings' Parallel) the scales are served at the same
    // time, each on a worker thread of its own; the main thread then writes what each worker
    // did (marks, logs, boxes) scale by scale in the order of `scales`, as one after another
    // would have written it.
    // recordOrder: every scale of the branch is served at once (whatever the limit), each with
    // its turn of the record-by-record order (serveInRecordOrder), and no scale gets a record of
    // a file before every other scale got the one before it.
    void serveEach(const QVector<ScaleKey>& scales, int plus, int del, const QString& deleted,
                   const std::function<void(const QString&)>& log, bool* failed,
                   bool recordOrder = false);
    // One scale's turn of the scale-by-scale order: everything but the closing.
    virtual void serveScale(const ScaleKey& key, int plus, int del) = 0;
    // One scale's turn of the record-by-record order, the staging files written: what that
    // order sends a branch that has this scale alone, everything but the closing.
    virtual void serveInRecordOrder(const ScaleKey& key, int plus, int del) = 0;
    // Record-by-record order on a worker: waits until record `record` (1-based) of the file
    // `phase` may go out to this worker's scale; false after a stop request. Elsewhere true.
    bool awaitRecord(int phase, int record);
    // The worker's scale gets nothing more of the file `phase`.
    void leaveRecords(int phase);
    virtual void closeScale(const ScaleKey& key) = 0;
    // A transfer of the same family that serves one scale on a worker thread.
    virtual std::unique_ptr<TTrnBase> makeWorker(TransferView* view) const = 0;
    int parallelLimit() const;
    // Where the frames of `row` go: the host and port its connection is made to.
    QString endpointOf(const ScaleRow& row) const;
    // A stop request (SIGTERM, SIGINT, the window's stop, the main thread's stop of a worker).
    bool stopRequested() const;

    // What serving a scale reads of the database, read by the main thread before the workers
    // start: the messages and the parameters the families send.
    struct BranchData {
        struct Message {
            int MESAJTIP = 0;
            int KODU = 0;
            QVariant MSGFONT;
            QString MESAJ;
        };
        QVector<Message> messages;
        int deletionPauseMs = 0;
        QVariant extraFont[3];  // EXTRA1FONT .. EXTRA3FONT
        QVariant magazaFont;
        QString magAdi, magAdres;
    };
    // Read now on the main thread; a worker's copy on a worker thread.
    const BranchData& branchData();
    static QString scaleSummaryName(const ScaleRow& scale);  // IP + " " + DESCRIPTION + TAB
    // Rewrites the branch's PLU file from the PLUs the run takes, one record line each, built by
    // `build` from each PLUTABLE row of the branch; recordSize > 0: a record of another length
    // is not written. Returns the count of records written (0 after a write failure).
    // A record whose values do not all fit their fields (enc::Fit) is not written: it is
    // reported for every scale of the branch at the summary. A file that cannot be written whole
    // leaves the old one (or none) and marks every scale of the branch.
    int WritePluFileWith(const std::function<QByteArray(const PluRow&, enc::Fit*)>& build,
                         int recordSize);
    // The key layout of GroupCode / MachineCode: KEYCONT by KEYNUM from PRESETDEFS, for the key
    // numbers first..last.
    QMap<int, qint64> machineKeys(int first = std::numeric_limits<int>::min(),
                                  int last = std::numeric_limits<int>::max());
    // The start of sending the PLU file: blue gauge and message, the file opened for reading;
    // false, after a box that names the file, when it cannot be opened.
    bool beginPluFile(StagingFile& file);

    void setNotSend(const ScaleKey& key, int value);
    // NOTSEND of the row of key as this run left it; 0 when there is no such row.
    int notSend(const ScaleKey& key) { return scaleRow(key).NOTSEND; }
    // D: " " + DESCRIPTION + TAB + " tanımlı " (AC/BC 4000 quotes the description), or "".
    QString descriptionPart(const ScaleRow& scale) const;
    QString scaleLinePrefix(const ScaleRow& scale) const;  // SUBENO + ".şube " + IP + TAB + D
    void showScale(const ScaleRow& scale);
    void setWorkText(int position, int max);

    virtual QByteArray openFrame() const;
    virtual QByteArray closeFrame() const;
    // Plain data of the frame routine on the client of pool slot `client`: Astra XT writes it at
    // once.
    virtual bool writePlain(int client, QTcpSocket* socket, const QByteArray& data);
    virtual bool writeFlush(int client, QTcpSocket* socket, const QByteArray& frameType);
    bool writeAll(QTcpSocket* socket, const QByteArray& data) {
        return link_.writeAll(socket, data);
    }
    void disconnectClient(QTcpSocket* socket) { link_.disconnect(socket); }
    bool readExact(QTcpSocket* socket, int n, QByteArray* out) {
        return link_.readExact(socket, n, out);
    }
    // After a reply failure or a write failure: pause, mark unless quiet, fail the frame.
    void linkFailure(const ScaleKey& scale);
    // The end of an operation: what it wrote to NETPARAM shows in the windows.
    void publishScales() { scales_.publish(); }

    Family family_;
    KoraContext context_;
    TransferSettings settings_;
    TransferView* view_;
    std::unique_ptr<TransferView> ownView_;
    TransferClock* clock_;
    FramedLink link_;
    ScaleList scales_;
    TransferLogs logs_;
    ScaleResults results_;
    bool frameQuiet_ = false;
    bool frameResult_ = true;
    bool closed_ = false;
    bool recordOrder_ = false;      // of the running RunSend
    bool endBatchWaiting_ = false;  // the reply being read ends a batch of records
    // Of the last PLU file written: the PLUs it was to carry, PLUs left out (number, fields),
    // PLUs left out for another cause (cause, count) and cuts per field.
    int due_ = 0;
    QVector<QPair<QString, QStringList>> leftOut_;
    QMap<QString, int> skipped_;
    QMap<QString, int> cutCounts_;
    // The branch's PLUs the staging file is written from; its statement serves every branch.
    std::unique_ptr<PluRows> pluRows_;

private:
    BranchData readBranchData() const;
    // On the worker thread: serves job's scale with a worker transfer and keeps what it did.
    // recordOrder: the scale's turn of the record-by-record order, held in step with the other
    // workers by gate (slot: this worker's place in it).
    void runJob(ScaleJob& job, int branch, int plus, int del, const BranchData& data,
                RecordGate* gate, int slot) const;
    // On the main thread: writes what the worker of `scale` kept.
    void replay(const ScaleKey& scale, const QVector<ScaleJob::Action>& actions);

    // Set on a worker transfer: the one scale it serves, and where what it does is kept.
    ScaleJob* job_ = nullptr;
    QVector<ScaleJob::Action>* actions_ = nullptr;
    RecordGate* gate_ = nullptr;
    int gateSlot_ = 0;
    BranchData data_;
};
