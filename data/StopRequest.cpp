#include "data/StopRequest.h"

#include <atomic>

#include "data/LockWait.h"

namespace stoprequest {
namespace {

// Lock-free, so a signal handler may set it.
std::atomic<bool> flag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void request() {
    flag.store(true, std::memory_order_relaxed);
    // A statement waiting for another program's row lock ends now, not at its time-out.
    lockwait::cancelRunning();
}
bool requested() {
    return flag.load(std::memory_order_relaxed);
}
void reset() {
    flag.store(false, std::memory_order_relaxed);
}

}  // namespace stoprequest
