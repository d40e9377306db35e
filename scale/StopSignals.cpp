/*
 * A self-pipe: the signal handler records the stop request and writes one byte to a nonblocking
 * pipe. A notifier on the read end drains it in the event loop and emits stopRequested.
 */
#include "scale/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "data/StopRequest.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

int wakePipe[2] = {-1, -1};

#ifdef Q_OS_UNIX
void onSignal(int) {
    stoprequest::request();
    // errno is kept because write may change it under the interrupted code; a full pipe makes
    // write fail at once instead of blocking the handler.
    const int saved = errno;
    const char c = 1;
    if (wakePipe[1] >= 0 && ::write(wakePipe[1], &c, 1) < 0) {
    }
    errno = saved;
}
#endif

}  // namespace

StopSignals::StopSignals() : QObject(QCoreApplication::instance()) {
#ifdef Q_OS_UNIX
    // Without a pipe the handler still records the request, but stopRequested is never emitted.
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        while (::read(wakePipe[0], buf, sizeof buf) > 0) {
        }
        emit stopRequested();
    });
#endif
}

StopSignals* StopSignals::install() {
    // Created on the first call only; each call sets the handlers again.
    static StopSignals* instance = new StopSignals;
#ifdef Q_OS_UNIX
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
#endif
    return instance;
}
