/*
 * Gives every Firebird transaction of the process a lock time-out and lets a stop request cancel
 * running statements. Connections register their attachment handle with attach(). The exported
 * isc_start_transaction looks that handle up to choose between write-snapshot and read-only
 * read-committed parameters. cancelRunning() writes a byte to a pipe, and a detached thread reads
 * it and cancels on every registered handle.
 */
#include "data/LockWait.h"

#include <ibase.h>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <thread>
#include <vector>

#include "data/AppSettings.h"
#include "data/IniNumber.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lockwait {
namespace {

// parameters() reads this for each transaction it builds, so setTimeout() only affects
// transactions begun afterwards.
std::atomic<int> seconds{kWindowSeconds};
// Counts successful cancels over the whole run; nothing here resets it.
std::atomic<int> cancels{0};

std::mutex attachmentsMutex;
struct Attachment {
    isc_db_handle handle;
    bool readOnlyLists;
};
std::vector<Attachment> attachments;

// A handle that was never attached gives false, so its transactions get the write parameters.
bool readOnlyAttachment(isc_db_handle h) {
    std::lock_guard<std::mutex> lock(attachmentsMutex);
    for (const Attachment& a : attachments)
        if (a.handle == h) return a.readOnlyLists;
    return false;
}

isc_db_handle handleOf(const QSqlDatabase& db) {
    const QSqlDriver* driver = db.driver();
    if (!driver) return 0;
    const QVariant v = driver->handle();
    // The driver's handle is read as an isc_db_handle only when its stored size matches; otherwise
    // this returns 0, which attach() ignores.
    if (!v.isValid() || v.metaType().sizeOf() != int(sizeof(isc_db_handle))) return 0;
    return *static_cast<const isc_db_handle*>(v.constData());
}

// The canceller: a thread that waits on a pipe a signal handler writes to, and then asks the
// client library to cancel what every attachment runs (a statement waiting for a row lock too).
int cancelPipe[2] = {-1, -1};
std::once_flag cancellerStarted;

// The handles are copied under the lock and cancelled outside it, so attach() and detach() are not
// held up while the client library works.
void cancelAll() {
    std::vector<isc_db_handle> handles;
    {
        std::lock_guard<std::mutex> lock(attachmentsMutex);
        for (const Attachment& a : attachments) handles.push_back(a.handle);
    }
    for (isc_db_handle h : handles) {
        ISC_STATUS_ARRAY status;
        isc_db_handle copy = h;
        if (fb_cancel_operation(status, &copy, fb_cancel_raise) == 0) ++cancels;
    }
}

// Runs once per process, and only on Unix; if the pipe cannot be made, cancelPipe stays -1 and
// cancelRunning() does nothing. Each byte read triggers one cancelAll(). An interrupted read is
// retried, and end of file or any other error ends the thread.
void startCanceller() {
#ifdef Q_OS_UNIX
    std::call_once(cancellerStarted, [] {
        if (::pipe2(cancelPipe, O_CLOEXEC) != 0) return;
        std::thread([] {
            char c;
            for (;;) {
                const ssize_t n = ::read(cancelPipe[0], &c, 1);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return;
                cancelAll();
            }
        }).detach();
    });
#endif
}

// Builds the transaction parameter block: version, access and isolation, wait, then the lock
// time-out as a 4-byte little-endian value; 60 seconds gives 3C 00 00 00.
QByteArray parameters(bool readOnlyLists) {
    const int s = seconds.load();
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    if (readOnlyLists) {
        tpb.append(char(isc_tpb_read));
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
    } else {
        tpb.append(char(isc_tpb_write));
        tpb.append(char(isc_tpb_concurrency));
    }
    tpb.append(char(isc_tpb_wait));
    tpb.append(char(isc_tpb_lock_timeout));
    tpb.append(char(4));
    for (int i = 0; i < 4; ++i) tpb.append(char((s >> (8 * i)) & 0xff));
    return tpb;
}

}  // namespace

void setTimeout(int s) {
    // Out-of-range requests are clamped: 0 becomes 1 and 40000 becomes 32767.
    seconds.store(std::clamp(s, 1, kMaxSeconds));
}

int timeout() {
    return seconds.load();
}

int configuredTimeout(int defaultSeconds) {
    // The default is clamped first, so even a missing or refused ini value yields a time-out in
    // range.
    return ini::number(QStringLiteral("Database"), QStringLiteral("LockTimeout"),
                       std::clamp(defaultSeconds, 1, kMaxSeconds), 1, kMaxSeconds);
}

void attach(const QSqlDatabase& db, bool readOnlyLists) {
    // The canceller thread is started by the first attach.
    startCanceller();
    const isc_db_handle h = handleOf(db);
    if (!h) return;
    std::lock_guard<std::mutex> lock(attachmentsMutex);
    // Attaching the same handle again only updates its flag, so each handle is listed once.
    for (Attachment& a : attachments)
        if (a.handle == h) {
            a.readOnlyLists = readOnlyLists;
            return;
        }
    attachments.push_back({h, readOnlyLists});
}

void detach(const QSqlDatabase& db) {
    // An unknown handle, or one the driver could not give, leaves the list unchanged.
    const isc_db_handle h = handleOf(db);
    std::lock_guard<std::mutex> lock(attachmentsMutex);
    for (auto it = attachments.begin(); it != attachments.end(); ++it)
        if (it->handle == h) {
            attachments.erase(it);
            return;
        }
}

void cancelRunning() {
#ifdef Q_OS_UNIX
    // Only write() is called here, with errno saved and restored, so the code the signal
    // interrupted sees its own errno; the outcome of the write is not acted on.
    if (cancelPipe[1] < 0) return;
    const int saved = errno;
    const char c = 1;
    if (::write(cancelPipe[1], &c, 1) < 0) {
    }
    errno = saved;
#endif
}

int cancelCount() {
    return cancels.load();
}

bool isLockConflict(const QString& text) {
    static const QRegularExpression conflict(
        QStringLiteral("lock time-out|deadlock|update conflicts with concurrent update|"
                       "lock conflict on no wait transaction"),
        QRegularExpression::CaseInsensitiveOption);
    return conflict.match(text).hasMatch();
}

namespace {

QString rowOf(const QString& table) {
    return table.isEmpty() ? QStringLiteral("Bir kaydı")
                           : QStringLiteral("%1 tablosundaki bir kaydı").arg(table);
}

const QString kOthers = QStringLiteral(
    "şu anda başka bir program (başka bir pencere, yönetim programı ya da otomatik çalışma) "
    "tutuyor");

// The statement waited the whole time-out.
QString waitedMessage(const QString& table) {
    // timeout() is read when the message is built, so it gives the current setting in seconds.
    return QStringLiteral(
               "%1 %2; %3 saniye beklendi, işlem yapılmadı ve hiçbir değişiklik kaydedilmedi. O "
               "program işini bitirince yeniden deneyin.")
        .arg(rowOf(table), kOthers)
        .arg(timeout());
}

}  // namespace

// A conflict without the wait (the row was changed by a program that committed after this work
// began, or a deadlock): no time is claimed.
QString lockMessage(const QString& table) {
    return QStringLiteral(
               "%1 %2 ya da bu işlem sürerken değiştirdi; işlem yapılmadı ve hiçbir değişiklik "
               "kaydedilmedi. Yeniden deneyin.")
        .arg(rowOf(table), kOthers);
}

QString tableOf(const QString& sql) {
    // The lazy match takes the first FROM of a SELECT and may span lines, and the name is
    // upper-cased: "select a\nfrom plu where x=1" gives PLU. A statement that starts any other way
    // gives an empty table.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:UPDATE\\s+|INSERT\\s+INTO\\s+|DELETE\\s+FROM\\s+|"
                       "SELECT\\s.*?\\sFROM\\s+)([A-Za-z_][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

QString describe(const QString& databaseText, const QString& table) {
    // A lock time-out is tested before isLockConflict, which matches it too, so it gets the
    // message that tells the seconds waited; a text of no conflict is returned as it is.
    if (databaseText.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive))
        return waitedMessage(table);
    if (isLockConflict(databaseText)) return lockMessage(table);
    return databaseText;
}

QString describe(const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    QString text = e.databaseText().trimmed();
    // Falls back to the driver's general text when the database gave none.
    if (text.isEmpty()) text = e.text().trimmed();
    return describe(text, tableOf(q.lastQuery()));
}

}  // namespace lockwait

// The driver starts every transaction with the client library's default parameters (no
// parameter block). The program exports this function, so that call comes here: a transaction
// without parameters gets those of its connection, with the lock time-out; one with parameters
// of its own keeps them.
extern "C" ISC_STATUS isc_start_transaction(ISC_STATUS* status, isc_tr_handle* tr, short count,
                                            ...) {
    struct Teb {
        isc_db_handle* database;
        int length;
        const char* tpb;
    };
    // A negative count is treated as none.
    std::vector<Teb> tebs(count > 0 ? size_t(count) : 0);
    // Holds the generated blocks, so the tpb pointers stay valid until isc_start_multiple returns.
    std::vector<QByteArray> owned(tebs.size());
    va_list ap;
    va_start(ap, count);
    for (size_t i = 0; i < tebs.size(); ++i) {
        tebs[i].database = va_arg(ap, isc_db_handle*);
        tebs[i].length = va_arg(ap, int);
        tebs[i].tpb = va_arg(ap, const char*);
        // Only an entry without a parameter block gets generated parameters; an entry with its own
        // keeps them, and a null database pointer gets the write parameters.
        if (tebs[i].length == 0 || !tebs[i].tpb) {
            const bool lists = tebs[i].database && lockwait::readOnlyAttachment(*tebs[i].database);
            owned[i] = lockwait::parameters(lists);
            tebs[i].length = int(owned[i].size());
            tebs[i].tpb = owned[i].constData();
        }
    }
    va_end(ap);
    // Each entry (database pointer, parameter length, parameter block) is passed on to
    // isc_start_multiple with the caller's count.
    return isc_start_multiple(status, tr, count, tebs.data());
}
