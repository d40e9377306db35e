#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Keeps the workers that serve the scales of one branch in record-by-record order: a worker
// sends record k of a file only after every other worker has sent record k - 1 of it (or left
// the file, or ended). Each worker has a slot; its place is a phase (a file) and a record in it.
class RecordGate {
public:
    explicit RecordGate(int workers) : done_(static_cast<size_t>(workers), 0) {}

    // Waits, as worker `slot`, until record `record` (1-based) of `phase` (1, 2, ...) may go out;
    // also says that the worker is done with the records before it. False when `stopped` said
    // so while waiting.
    bool await(int slot, int phase, qint64 record, const std::function<bool()>& stopped);
    // The worker is done with `phase` (sent it whole, or dropped out of it).
    void leavePhase(int slot, int phase);
    // The worker ended: it holds no one back any more.
    void leave(int slot);

private:
    static qint64 place(int phase, qint64 record) { return (qint64(phase) << 32) + record; }
    void set(int slot, qint64 place);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<qint64> done_;  // per slot, the last place it is done with
};
