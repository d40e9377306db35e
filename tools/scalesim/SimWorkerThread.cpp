/*
 * Runs work on a separate QThread through a worker QObject moved into it. start, run and stop each
 * hand a function to that worker with a blocking queued call, so the caller waits until the
 * function has finished in the thread. Because of this, none of them may be called from the worker
 * thread itself.
 */
#include "tools/scalesim/SimWorkerThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace scalesim {

SimWorkerThread::~SimWorkerThread() {
    stop();
}

bool SimWorkerThread::start(const std::function<bool()>& setUp) {
    thread_ = new QThread;
    worker_ = new QObject;
    worker_->moveToThread(thread_);
    thread_->start();
    bool ok = false;
    QMetaObject::invokeMethod(
        worker_, [&setUp] { return setUp(); }, Qt::BlockingQueuedConnection, &ok);
    return ok;
}

void SimWorkerThread::run(const std::function<void()>& fn) {
    if (!thread_) return;
    QMetaObject::invokeMethod(
        worker_, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void SimWorkerThread::stop(const std::function<void()>& forget) {
    if (!thread_) return;
    QMetaObject::invokeMethod(
        worker_,
        [this, &forget] {
            // The worker is deleted inside its own thread, so objects parented to it are destroyed
            // there; the thread is quit and joined only after that call has returned.
            delete worker_;
            worker_ = nullptr;
            if (forget) forget();
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

}  // namespace scalesim
