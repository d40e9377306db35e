/*
 * On Linux, turns SIGTERM and SIGINT into events of the application's event loop. The signals are
 * blocked in the calling thread, and a signalfd watched by a socket notifier owned by the
 * application reports them on the window thread, where `quit` is called. On other systems both
 * functions do nothing.
 */
#include "admin/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}
}  // namespace

void blockTerminationSignals() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void quitOnTerminationSignals(std::function<void()> quit) {
    const sigset_t set = terminationSignals();
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, quit] {
        signalfd_siginfo info;
        // The descriptor is non-blocking, so this drains every queued signal record and stops when
        // none is left; several signals waiting together lead to a single `quit` call.
        while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        quit();
    });
}
#else
void blockTerminationSignals() {}
void quitOnTerminationSignals(std::function<void()>) {}
#endif
