/*
 * On Unix, acquire opens or creates the lock file and retries a non-blocking exclusive flock every
 * 100 ms. It stops when it gets the lock, when the wait runs out, when a stop is requested, or on
 * another error. Once it holds the lock, it writes its process id into the file and keeps the
 * descriptor in fd_, which is what held() tests. release() unlocks and closes the descriptor, and
 * the destructor calls it, so the lock lasts exactly as long as the object. On other systems
 * acquire always returns false with a message.
 */
#include "scale/HomeLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "data/StopRequest.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

HomeLock::HomeLock(QString path) : path_(std::move(path)) {}

HomeLock::~HomeLock() {
    release();
}

QString HomeLock::pathIn(const QString& home) {
    return QDir(home).filePath(QStringLiteral("TarvikScale.lock"));
}

bool HomeLock::acquire(int waitMs, QString* error) {
    // Calling acquire again while the lock is held succeeds without touching the file.
    if (held()) return true;
#ifdef Q_OS_UNIX
    // With O_CLOEXEC, a program started through exec does not inherit the descriptor, so it cannot
    // keep the lock alive after this process ends.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = QStringLiteral("%1 açılamadı: %2")
                     .arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A waitMs of 0 gives one try only. With 30000 the loop makes roughly 300 tries, and the
    // message reports 30 seconds.
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        // EWOULDBLOCK means another process holds the lock and EINTR means a signal cut the call
        // short; both lead to another try, and any other errno ends the wait.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = QStringLiteral("%1 kilitlenemedi: %2")
                         .arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            return false;
        }
        if (stoprequest::requested()) {
            *error = QStringLiteral("Beklerken durduruldu; bu çalışma yapılmadı.");
            ::close(fd);
            return false;
        }
        if (deadline.hasExpired()) {
            *error = QStringLiteral(
                         "Bu program klasöründe başka bir TarvikScale çalışması sürüyor (%1); %2 "
                         "saniye beklendi, bu çalışma yapılmadı.")
                         .arg(path_, QString::number(waitMs / 1000));
            ::close(fd);
            return false;
        }
        QThread::msleep(100);
    }
    // Who holds it, for a person who looks.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0) {
    }
    fd_ = fd;
    return true;
#else
    Q_UNUSED(waitMs);
    *error = QStringLiteral("Program klasörü kilidi bu sistemde yok.");
    return false;
#endif
}

void HomeLock::release() {
#ifdef Q_OS_UNIX
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
#endif
    // fd_ is reset on every system, so held() is false after release.
    fd_ = -1;
}
