/*
 * Maps a serial device to a lock file in a shared folder and keeps the taken QLockFile objects
 * until releaseAll. They are keyed by file path, so a device taken twice in one run is locked
 * once.
 */
#include "seriallink/PortLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

QString PortLocks::path(const QString& folder, const QString& device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    QString name = real.isEmpty() ? device : real;
    // Non-ASCII characters and punctuation become underscores, e.g. "/dev/ttyUSB0" (no link) gives
    // "_dev_ttyUSB0".
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128)) c = QLatin1Char('_');
    return QDir(folder).filePath(QStringLiteral("tarvik-serial-") + name + QStringLiteral(".lock"));
}

bool PortLocks::take(const QString& device, int waitMs, const std::function<void()>& poll,
                     QString* why) {
    if (folder_.isEmpty()) return true;
    const QString file = path(folder_, device);
    if (held_.count(file)) return true;
    auto lock = std::make_unique<QLockFile>(file);
    // A run may hold its line for hours: only a lock whose process is gone counts as stale.
    lock->setStaleLockTime(0);
    // A negative wait counts as zero, which still allows one try before the deadline check.
    const QDeadlineTimer deadline(std::max(0, waitMs));
    for (;;) {
        if (lock->tryLock(0)) break;
        // Any failure other than another holder (such as an unwritable folder) gives up at once
        // without waiting.
        if (lock->error() != QLockFile::LockFailedError) {
            if (why)
                *why = QStringLiteral("kilit dosyası yazılamadı: %1")
                           .arg(QDir::toNativeSeparators(file));
            return false;
        }
        if (deadline.hasExpired()) {
            qint64 pid = 0;
            QString host, app;
            lock->getLockInfo(&pid, &host, &app);
            if (why)
                *why = QStringLiteral("başka bir gönderim kullanıyor (süreç %1), %2 sn beklendi")
                           .arg(pid)
                           .arg((waitMs + 999) / 1000);
            return false;
        }
        if (poll) poll();
        QThread::msleep(20);
    }
    held_.emplace(file, std::move(lock));
    return true;
}

void PortLocks::releaseAll() {
    held_.clear();  // QLockFile unlocks on destruction
}
