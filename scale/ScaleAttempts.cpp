/*
 * Turns the outcomes of scale transfers into status::Attempt records and writes them to the scale
 * history on a background thread. The of* functions build attempts from different sources: a
 * transfer's ScaleResults, the serial link program's results file, NETWORK.DEF entries matched
 * against NETPARAM, or one Avery Berkel outcome applied to every scale of that family. record
 * queues a batch for a lazily started singleton Writer, also copying the attempts into the sink
 * set by collectInto. flush blocks until the queue is drained and the connection closed, then
 * shows the accumulated write errors.
 */
#include "scale/ScaleAttempts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "data/Cp1254.h"
#include "data/MachineTypes.h"
#include "data/TKoraDM.h"
#include "status/StatusConnection.h"
#include "transfer/TTrnBase.h"
#include "ui/Messages.h"

namespace scaleattempts {

QString sendingOperation(const SendChoices& c) {
    QString op = QLatin1String(status::kPlu);
    // With both choices set, the result is kPlu+kDeletions+kMessages joined by plus signs;
    // deletions always come before messages.
    if (c.SendDeleted) op += QLatin1Char('+') + QLatin1String(status::kDeletions);
    if (c.SendMessages) op += QLatin1Char('+') + QLatin1String(status::kMessages);
    return op;
}

namespace {

// The run's id of a scale: GRUPKODU/MAKKODU/SUBENO/DEPKODU.
bool scaleOf(const QString& id, status::ScaleId* out) {
    // Exactly four slash-separated parts are required; a non-numeric part becomes 0 through toInt
    // rather than failing.
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 4) return false;
    out->group = parts[0].toInt();
    out->machine = parts[1].toInt();
    out->branch = parts[2].toInt();
    out->department = parts[3].toInt();
    return true;
}

}  // namespace

status::Attempt ofServedScale(const TTrnBase& t, const ScaleKey& scale, const QString& operation,
                              const QString& by, bool ok) {
    const ScaleResults& r = t.results();
    const QString id = scale.id();
    status::Attempt a;
    // Unlike ofTransfer, a malformed id does not drop the attempt here; a.scale keeps its default
    // values.
    scaleOf(id, &a.scale);
    a.at = QDateTime::currentDateTimeUtc();
    a.operation = operation;
    a.by = by;
    a.toSend = r.toSend(id);
    a.acked = r.taken(id);
    a.ok = ok;
    // Only failures carry an error text; a blank reason is replaced by a fixed message, so a
    // failure here always has one.
    if (!ok) {
        a.error = r.reason(id).trimmed();
        if (a.error.isEmpty()) a.error = QStringLiteral("Teraziden bilgi alınamadı !");
    }
    return a;
}

QVector<status::Attempt> ofTransfer(const TTrnBase& t, const QString& operation,
                                    const QString& by) {
    QVector<status::Attempt> out;
    const ScaleResults& r = t.results();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Attempts follow the order of served(); ids that do not split into four parts are skipped.
    // All attempts share one timestamp.
    for (const QString& id : r.served()) {
        status::Attempt a;
        if (!scaleOf(id, &a.scale)) continue;
        a.at = now;
        a.operation = operation;
        a.by = by;
        a.toSend = r.toSend(id);
        a.acked = r.taken(id);
        // A scale counts as failed when the run failed it or a probe missed it.
        a.ok = !r.failed(id) && !r.missed(id);
        if (!a.ok) {
            a.error = r.reason(id).trimmed();
            if (a.error.isEmpty()) a.error = QStringLiteral("Teraziye bilgi gönderilemedi !");
        }
        out << a;
    }
    return out;
}

QVector<status::Attempt> ofSerialRun(const QVector<SerialLinkScale>& scales,
                                     const QString& commsFolder, const QString& operation,
                                     const QString& by) {
    const QVector<SerialLinkResult> results = ReadOlvadoResults(commsFolder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVector<status::Attempt> out;
    for (int i = 0; i < scales.size(); ++i) {
        status::Attempt a;
        // The fields go in the same order as the NETPARAM selects below: branch, department,
        // group, machine.
        a.scale = {scales[i].branch, scales[i].department, scales[i].group, scales[i].machine};
        a.at = now;
        a.operation = operation;
        a.by = by;
        // Failure is the default. A results line whose entry equals the scale's 1-based position
        // (index 0 matches entry 1) overrides it, and when several lines match, the last one wins.
        a.error = QStringLiteral("Seri hat programı bu teraziye ulaşmadı !");
        for (const SerialLinkResult& r : results) {
            if (r.entry != i + 1) continue;
            a.ok = r.ok;
            a.toSend = r.rows;
            a.acked = r.taken;
            a.error = r.ok ? QString() : r.reason;
            if (!r.ok && a.error.isEmpty())
                a.error = QStringLiteral("Teraziye bilgi gönderilemedi !");
        }
        out << a;
    }
    return out;
}

namespace {

// The entries of NETWORK.DEF in the comms folder: record number, AC/BC or not, port, machine.
struct NetworkEntry {
    int number = 0;
    bool acbc = false;
    int port = 0;
    int machine = 0;
};

QVector<NetworkEntry> networkEntries(const QString& commsFolder) {
    QVector<NetworkEntry> out;
    // An empty folder means the current directory. The file name is matched case-insensitively by
    // listing the folder; if several case variants exist, the last one listed wins.
    const QDir dir(commsFolder.isEmpty() ? QStringLiteral(".") : commsFolder);
    QString path;
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(QLatin1String("NETWORK.DEF"), Qt::CaseInsensitive) == 0)
            path = dir.filePath(name);
    QFile f(path);
    // A missing or unreadable file yields no entries rather than an error.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return out;
    // Each line is decoded from the Windows Turkish code page and upper-cased before matching, so
    // the markers are found in any case. A line matches when it has, in order, '#' with a record
    // number, TYPE:[...], ASYNPORT:[n] and MACHINE:[n]; other lines are skipped.
    static const QRegularExpression entry(QStringLiteral(
        "#\\s*(\\d+).*TYPE:\\[([^\\]]*)\\].*ASYNPORT:\\[\\s*(\\d+)\\].*MACHINE:\\[\\s*(\\d+)"));
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QRegularExpressionMatch m = entry.match(cp1254::decode(raw).toUpper());
        if (!m.hasMatch()) continue;
        // Only a TYPE of exactly AC/BC after trimming marks the entry for a totals read.
        out.push_back({m.captured(1).toInt(), m.captured(2).trimmed() == QLatin1String("AC/BC"),
                       m.captured(3).toInt(), m.captured(4).toInt()});
    }
    return out;
}

}  // namespace

QVector<status::Attempt> ofSerialTotals(TKoraDM& dm, const QString& commsFolder,
                                        const status::ScaleId& selected, const QString& by) {
    const QVector<SerialLinkResult> results = ReadOlvadoResults(commsFolder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto attempt = [&](const status::ScaleId& scale) {
        status::Attempt a;
        a.scale = scale;
        a.at = now;
        a.operation = QLatin1String(status::kTotals);
        a.by = by;
        return a;
    };
    QVector<status::Attempt> out;
    QSqlQuery q(QSqlDatabase::database(dm.transParamConnection()));
    q.setForwardOnly(true);
    // The AC/BC 3000 scales: the serial types that read totals through the serial link.
    q.prepare(
        QStringLiteral("SELECT SUBENO, DEPKODU, GRUPKODU, MAKKODU FROM NETPARAM WHERE "
                       "MAKTIPI IN (%1) AND PORT = ? AND MAKKODU = ? ORDER BY GRUPKODU, "
                       "MAKKODU, SUBENO, DEPKODU")
            .arg(machinetypes::sqlList(machinetypes::numbers(machinetypes::KeyLayout::AcBc3000))));
    for (const NetworkEntry& e : networkEntries(commsFolder)) {
        // Only AC/BC entries are looked up. NETWORK.DEF ports are one higher than NETPARAM's PORT,
        // so ASYNPORT 2 is matched against PORT 1.
        if (!e.acbc) continue;
        q.bindValue(0, e.port - 1);
        q.bindValue(1, e.machine);
        if (!q.exec()) continue;
        std::optional<status::ScaleId> scale;
        while (q.next()) {
            const status::ScaleId id{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                     q.value(3).toInt()};
            bool taken = false;
            // A scale that already received an attempt from an earlier entry is not reused, so no
            // two entries map to the same scale.
            for (const status::Attempt& a : out) taken = taken || a.scale == id;
            if (taken) continue;
            // Among the unused matches, the first in ORDER BY order is taken, unless the selected
            // scale is among them, in which case it wins.
            if (!scale || id == selected) scale = id;
        }
        if (!scale) continue;  // no such scale any more
        status::Attempt a = attempt(*scale);
        a.error = QStringLiteral("Seri hat programı bu teraziye ulaşmadı !");
        // As in ofSerialRun, the default is failure, but here results are matched by the
        // NETWORK.DEF record number rather than by position.
        for (const SerialLinkResult& r : results) {
            if (r.entry != e.number) continue;
            a.ok = r.ok;
            a.toSend = r.rows;
            a.acked = r.taken;
            a.error = r.ok ? QString() : r.reason;
            if (!r.ok && a.error.isEmpty()) a.error = QStringLiteral("Teraziden rapor alınamadı !");
        }
        out << a;
    }
    bool listed = false;
    for (const status::Attempt& a : out) listed = listed || a.scale == selected;
    // The scale the read was asked of always appears: if no entry led to it, a failure for it is
    // put at the front of the list.
    if (!listed) {
        status::Attempt a = attempt(selected);
        a.error = QStringLiteral("Terazi NETWORK.DEF dosyasında yok: raporu okunmadı !");
        out.prepend(a);
    }
    return out;
}

QVector<status::Attempt> ofAveryRun(TKoraDM& dm, bool ok, const QString& operation,
                                    const QString& by) {
    QVector<status::Attempt> out;
    QSqlQuery q(QSqlDatabase::database(dm.transParamConnection()));
    q.setForwardOnly(true);
    // A failed query yields no attempts rather than an error; MAKKODU > 0 leaves out rows with
    // machine code 0.
    if (!q.exec(QStringLiteral("SELECT SUBENO, DEPKODU, GRUPKODU, MAKKODU FROM NETPARAM WHERE "
                               "MAKTIPI IN (%1) AND MAKKODU > 0 ORDER BY GRUPKODU, MAKKODU")
                    .arg(machinetypes::sqlList(
                        machinetypes::numbers({machinetypes::Family::AveryBerkel})))))
        return out;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    while (q.next()) {
        status::Attempt a;
        a.scale = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
        a.at = now;
        a.operation = operation;
        a.by = by;
        // Every scale receives the single run's outcome.
        a.ok = ok;
        if (!ok) a.error = QStringLiteral("Avery Berkel ile iletişim kurulamadı !");
        out << a;
    }
    return out;
}

namespace {
// This is the sink set by collectInto, which record appends to while it is non-null. It is plain
// global state and is not guarded by the writer's mutex.
QVector<status::Attempt>* collected = nullptr;
}  // namespace

void collectInto(QVector<status::Attempt>* sink) {
    collected = sink;
}

namespace {

// One record() call: where to write it and what.
struct Batch {
    QString gdbFile;
    app::DbSettings settings;
    QString iniFile;  // where [Status] KeepDays= is read when the history is trimmed
    QVector<status::Attempt> attempts;
};

// The history's writer: a thread that takes the batches in the order they came, through a
// connection it opens for a series of batches and closes when nothing more waits (no attachment
// outlives the work: a test or a tool may replace the database file afterwards).
class Writer {
public:
    static Writer& instance() {
        // The Writer is created on first use and never deleted. The post routine stops the thread
        // when QCoreApplication is torn down; the loop writes the batches still queued before it
        // exits.
        static Writer* w = [] {
            auto* made = new Writer;
            // The thread ends with the application, after the last batch.
            qAddPostRoutine([] { instance().stop(); });
            return made;
        }();
        return *w;
    }

    void add(Batch b) {
        std::unique_lock<std::mutex> lock(m_);
        // The thread starts lazily, and again after stop() has ended it; stopping_ is reset so the
        // new loop does not exit at once.
        if (!thread_) {
            stopping_ = false;
            thread_ = QThread::create([this] { loop(); });
            thread_->start();
        }
        queue_.push_back(std::move(b));
        changed_.notify_all();
    }

    QStringList wait() {
        std::unique_lock<std::mutex> lock(m_);
        // closeNow_ cuts the linger short so the connection closes. The wait ends only once the
        // queue is empty and the thread idle, that is, after closeConnection; with no thread
        // started, it returns at once. Errors gathered since the last call are handed back and
        // cleared.
        closeNow_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
        closeNow_ = false;
        QStringList errors;
        errors.swap(errors_);
        return errors;
    }

    void stop() {
        {
            std::unique_lock<std::mutex> lock(m_);
            // Calling stop before any add, or a second time, does nothing.
            if (!thread_) return;
            stopping_ = true;
            changed_.notify_all();
        }
        // The thread is joined outside the lock because the loop needs the mutex to finish its
        // pending batches.
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }

private:
    void loop() {
        const QString name = QStringLiteral("tarvik-history-writer");
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            // The loop sleeps until work arrives or a stop is requested; the predicate filters out
            // spurious wakeups.
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            // busy_ stays true across the whole series of batches and the connection close, so
            // wait() cannot return while a write or a close is under way.
            busy_ = true;
            QString open;  // the database the connection is open on
            for (;;) {
                while (!queue_.empty()) {
                    Batch b = std::move(queue_.front());
                    queue_.pop_front();
                    // The lock is released during the write so that add() and wait() are not held
                    // up by database work; batches queued meanwhile are picked up by the while
                    // loop.
                    lock.unlock();
                    const QString error = write(name, b, &open);
                    lock.lock();
                    if (!error.isEmpty()) errors_ << error;
                }
                // A run hands a batch per scale family: the connection waits a moment for the
                // next one rather than attaching again for each (a far server charges every
                // attachment a dozen round trips). A flush or the end closes it at once.
                if (!changed_.wait_for(
                        lock, kLinger,
                        [this] { return stopping_ || closeNow_ || !queue_.empty(); }) ||
                    queue_.empty())
                    break;
            }
            // Nothing waits: the connection goes, so that no attachment outlives the work.
            lock.unlock();
            status::closeConnection(name);
            lock.lock();
            // Clearing busy_ and notifying releases a flush that is waiting in wait().
            busy_ = false;
            changed_.notify_all();
        }
    }

    // One batch through the connection `name`, opened on its database if need be; the reason
    // when it failed.
    QString write(const QString& name, const Batch& b, QString* open) {
        QString error;
        // Switching to another database closes the previous connection first. The recorded name is
        // cleared so that a failed open below leaves no stale one.
        if (*open != b.gdbFile) {
            status::closeConnection(name);
            open->clear();
        }
        QSqlDatabase db = status::openConnection(name, b.gdbFile, b.settings, &error);
        if (!db.isOpen()) return error;
        *open = b.gdbFile;
        // A trim scans the index of the whole history: once an hour is enough.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime last = lastTrim_.value(b.gdbFile);
        // A trim runs when this thread has never trimmed this database, or when its last trim is
        // at least 3600 seconds old; otherwise 0 is passed as the keep-days value. A trim is
        // recorded only when the write succeeds, so after a failed write the trim is tried again
        // on the next batch.
        const bool trim = !last.isValid() || last.secsTo(now) >= 3600;
        if (status::writeAttempts(db, b.attempts, trim ? status::keepDays(b.iniFile) : 0, &error,
                                  now) &&
            trim)
            lastTrim_.insert(b.gdbFile, now);
        return error;
    }

    // An idle connection is kept open for 3 seconds in case another batch arrives.
    static constexpr std::chrono::milliseconds kLinger{3000};

    std::mutex m_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    bool closeNow_ = false;  // a flush waits: close the connection as soon as the queue is done
    QStringList errors_;
    QThread* thread_ = nullptr;
    QHash<QString, QDateTime> lastTrim_;  // the writer thread's own
};

}  // namespace

void record(const TKoraDM& dm, const QVector<status::Attempt>& attempts) {
    // An empty list neither reaches the sink nor starts the writer.
    if (attempts.isEmpty()) return;
    if (collected) *collected += attempts;
    // The database file, settings and ini name are captured now, so the batch goes to the database
    // the TKoraDM pointed at when record was called.
    Writer::instance().add({dm.gdbFile(), dm.settings(), app::iniFileName(), attempts});
}

bool flush() {
    const QStringList errors = Writer::instance().wait();
    // Errors are shown on the caller's thread, one message per failed batch.
    for (const QString& e : errors) msg::error(QStringLiteral("Terazi geçmişi yazılamadı: ") + e);
    return errors.isEmpty();
}

}  // namespace scaleattempts
