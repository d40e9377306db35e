/*
 * Each slot's done_ value only moves forward. A waiting worker blocks until every other slot has
 * reached the place just before its own record.
 */
#include "transfer/RecordGate.h"

#include <chrono>
#include <limits>

void RecordGate::set(int slot, qint64 at) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        qint64& d = done_[static_cast<size_t>(slot)];
        if (at <= d) return;
        d = at;
    }
    changed_.notify_all();
}

bool RecordGate::await(int slot, int phase, qint64 record, const std::function<bool()>& stopped) {
    // For phase 2, record 1 this is place(2, 0), so each other worker must itself have reached a
    // record of phase 2 or later, or have left.
    const qint64 before = place(phase, record - 1);
    set(slot, before);
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this, slot, before] {
        for (size_t i = 0; i < done_.size(); ++i)
            if (static_cast<int>(i) != slot && done_[i] < before) return false;
        return true;
    };
    // In slices, so that a stop request ends the wait for a worker held up by a slow scale.
    while (!ready()) {
        if (stopped && stopped()) return false;
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

void RecordGate::leavePhase(int slot, int phase) {
    set(slot, place(phase + 1, 0) - 1);
}

void RecordGate::leave(int slot) {
    set(slot, std::numeric_limits<qint64>::max());
}
