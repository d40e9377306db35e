#pragma once

#include <QLockFile>
#include <QString>
#include <functional>
#include <map>
#include <memory>

// Locks on serial port devices, one lock file per device in a folder every run of the machine
// shares, so that two runs (two ports sets of one sending, the window's sending and a scheduled
// run, two stores) never talk on one line at once. A lock is held from the first opening of its
// device to the end of the run, so the scales of a run on one line are served without another
// run slipping in between them. A run that ends without releasing (killed) leaves a lock that
// the next run takes over, as its process is gone.
class PortLocks {
public:
    explicit PortLocks(QString folder = QString()) : folder_(std::move(folder)) {}
    // No folder: nothing is locked (runs against simulated lines in tests).
    void setFolder(const QString& folder) { folder_ = folder; }
    const QString& folder() const { return folder_; }

    // The lock file of `device` in `folder`: named after the device's real path, so two names of
    // one device share it.
    static QString path(const QString& folder, const QString& device);

    // Takes the lock of `device` (at once when this run holds it already), waiting while another
    // run holds it for at most `waitMs`; `poll` runs between tries (events, stop). False with
    // `why` when the wait ran out or the lock cannot be made.
    bool take(const QString& device, int waitMs, const std::function<void()>& poll, QString* why);
    void releaseAll();

private:
    QString folder_;
    std::map<QString, std::unique_ptr<QLockFile>> held_;
};
