#pragma once

#include <functional>

class QObject;
class QThread;

namespace scalesim {

// The thread a simulated scale answers from, and the QObject that parents its sockets there:
// the transfer under test blocks the caller's thread, so the scale cannot live in it.
class SimWorkerThread {
public:
    SimWorkerThread() = default;
    ~SimWorkerThread();
    SimWorkerThread(const SimWorkerThread&) = delete;
    SimWorkerThread& operator=(const SimWorkerThread&) = delete;

    // Starts the thread and runs setUp in it; gives what setUp gave.
    bool start(const std::function<bool()>& setUp);
    // Runs fn in the thread and waits for it; does nothing while the thread is not running.
    void run(const std::function<void()>& fn);
    // Deletes the worker with the sockets under it in the thread, runs forget there to drop the
    // pointers to them, and ends the thread.
    void stop(const std::function<void()>& forget = {});
    bool running() const { return thread_ != nullptr; }
    QObject* worker() const { return worker_; }

private:
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr;
};

}  // namespace scalesim
