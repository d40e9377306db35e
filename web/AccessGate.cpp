/*
 * Guards web requests with Basic credentials read from an ini file. refresh rereads the file when
 * its stat key changes. It locks out every request when the file is unreadable, when a password
 * the server once had has been dropped, or when a password has no user. check answers at once
 * where it can. Otherwise it fills a Job, which the caller passes to submit. A single worker
 * thread then checks the password and reports through the job's callback. The state the worker
 * shares is guarded by mutex_.
 */
#include "web/AccessGate.h"

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <cstdio>

namespace {

// Inode, size and modification time: a file replaced or written again looks different.
QByteArray fileKey(const QString& file) {
    struct stat st {};
    // A file that cannot be stat'ed gets the key "missing", so vanishing counts as one change and
    // reappearing as another.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return QByteArray("missing");
    return QByteArray::number(qulonglong(st.st_ino)) + '/' +
           QByteArray::number(qlonglong(st.st_size)) + '/' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

void say(const QString& text) {
    std::fprintf(stderr, "tarvik-web: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

AccessGate::AccessGate(QString iniFile, const WebAccess& initial)
    : iniFile_(std::move(iniFile)),
      fileKey_(fileKey(iniFile_)),
      lastLook_(Clock::now()),
      access_(initial),
      hadPassword_(initial.hasPassword()),
      worker_([this] { work(); }) {}

AccessGate::~AccessGate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // stopping_ is set under the lock, so the worker cannot miss this wake-up. Jobs still queued
    // are dropped and their callbacks never run.
    worker_.join();
}

void AccessGate::refresh() {
    const Clock::time_point now = Clock::now();
    // Example: calls 0.3 s and 0.9 s after the last look return at once; a call at 1.2 s stats the
    // file.
    if (now - lastLook_ < std::chrono::seconds(1)) return;
    lastLook_ = now;
    const QByteArray key = fileKey(iniFile_);
    if (key == fileKey_) return;
    fileKey_ = key;

    WebAccess fresh;
    QString error;
    // The file is read before the lock is taken, so a slow read does not hold up check or the
    // worker.
    const bool read = WebAccess::fromIniFile(iniFile_, &fresh, &error);
    std::lock_guard<std::mutex> lock(mutex_);
    const bool wasLocked = locked_;
    const QString oldHash = access_.passwordHash();
    const QString oldUser = access_.user();
    if (!read) {
        locked_ = true;
        say(error + QStringLiteral(" Düzeltilene kadar hiçbir istek kabul edilmiyor."));
    } else if (hadPassword_ && !fresh.hasPassword()) {
        locked_ = true;
        say(iniFile_ + QStringLiteral(": [Web] PasswordHash= artık yok; sunucu parolayla "
                                      "başladı, parolasız sunmaz. Hiçbir istek kabul edilmiyor."));
    } else if (fresh.hasPassword() && fresh.user().isEmpty()) {
        locked_ = true;
        say(iniFile_ + QStringLiteral(": [Web] User= boş. Hiçbir istek kabul edilmiyor."));
    } else {
        locked_ = false;
        access_ = fresh;
        hadPassword_ = hadPassword_ || fresh.hasPassword();
        if (wasLocked || oldHash != fresh.passwordHash() || oldUser != fresh.user())
            say(QStringLiteral("%1 yeniden okundu; %2.")
                    .arg(iniFile_,
                         fresh.hasPassword()
                             ? QStringLiteral("parola ile (kullanıcı %1)").arg(fresh.user())
                             : QStringLiteral("parolasız")));
    }
    if (locked_ || oldHash != access_.passwordHash() || oldUser != access_.user()) {
        // Credentials checked against the old password count no more.
        ++generation_;
        verified_.clear();
    }
}

void AccessGate::prune(Failures* f, Clock::time_point now) const {
    // Times are appended in order, so popping from the front drops exactly those older than
    // kFailureWindowMs.
    while (!f->times.empty() &&
           now - f->times.front() >= std::chrono::milliseconds(kFailureWindowMs))
        f->times.pop_front();
}

void AccessGate::forgetIdleAddresses(Clock::time_point now) {
    for (auto it = failures_.begin(); it != failures_.end();) {
        prune(&it.value(), now);
        // An address with a check in flight is kept, because the worker will still decrement
        // pending on its entry.
        if (it->times.empty() && it->pending == 0)
            it = failures_.erase(it);
        else
            ++it;
    }
}

AccessGate::Verdict AccessGate::check(const QByteArray& authorization, const QByteArray& address,
                                      Job* job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (locked_) return Verdict::Refused;
    if (!access_.hasPassword()) return Verdict::Allowed;
    QString user;
    QString password;
    if (!WebAccess::parseBasic(authorization, &user, &password)) return Verdict::Refused;
    const QByteArray digest = QCryptographicHash::hash(authorization, QCryptographicHash::Sha256);
    // The cache key is the hash of the whole header, so the same user with another password misses
    // the cache.
    if (verified_.contains(digest)) return Verdict::Allowed;

    const Clock::time_point now = Clock::now();
    if (failures_.size() > 4096) forgetIdleAddresses(now);
    Failures& f = failures_[address];
    prune(&f, now);
    // Checks still running count as failures until they end, so that many connections at once
    // do not buy one address more tries.
    if (int(f.times.size()) + f.pending >= kMaxFailures) return Verdict::TooMany;
    if (int(queue_.size()) >= kMaxQueued) return Verdict::TooMany;
    ++f.pending;
    *job = Job{user, password, digest, address, generation_, nullptr};
    // A Pending caller must submit the job; until its callback runs, the address has one try in
    // use.
    return Verdict::Pending;
}

void AccessGate::submit(Job job, std::function<void(bool)> done) {
    job.done = std::move(done);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void AccessGate::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // A copy of access_ is checked outside the lock, so check and refresh keep running during
        // a slow password check.
        const WebAccess access = access_;
        lock.unlock();
        bool ok = access.checks(job.user, job.password);
        lock.lock();
        Failures& f = failures_[job.address];
        --f.pending;
        // A password that changed meanwhile decides again on the next request.
        if (job.generation != generation_ || locked_) ok = false;
        if (ok) {
            if (verified_.size() >= 64) verified_.clear();  // a handful of people read the pages
            verified_.insert(job.digest);
        } else if (job.generation == generation_) {
            f.times.push_back(Clock::now());
        }
        lock.unlock();
        // The callback runs without the lock, so it may call check or submit again without
        // deadlocking.
        job.done(ok);
        lock.lock();
    }
}
