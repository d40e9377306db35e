#pragma once

#include <QString>

// The lock of a program folder: one unattended run at a time works on its host files and its
// database. It is an advisory lock on a file in the folder, held as long as the object lives;
// the system drops it when the process ends, however it ends, so a crash leaves nothing stale.
class HomeLock {
public:
    explicit HomeLock(QString path);
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    // "<home>/TarvikScale.lock"
    static QString pathIn(const QString& home);

    // Takes the lock, waiting up to waitMs for another holder to let it go. False (with the
    // reason) when it stays taken, when a stop is requested while waiting, or on a file error.
    bool acquire(int waitMs, QString* error);
    bool held() const { return fd_ >= 0; }
    void release();

private:
    QString path_;
    int fd_ = -1;
};
