/*
 * Serves a scale from one thread that polls the pty master. Each read goes into the full received
 * log under the mutex and into a pending buffer. consume() drains that buffer frame by frame, and
 * tick() follows each poll. start() needs a working pty and does nothing while already running.
 * stop() clears the flag and joins, and the destructor calls it.
 */
#include "seriallink/sim/SimScale.h"

#include <poll.h>
#include <unistd.h>

#include <QDateTime>
#include <cerrno>

SimScale::SimScale() = default;

SimScale::~SimScale() {
    stop();
}

void SimScale::start() {
    if (running_ || !pty_.ok()) return;
    running_ = true;
    thread_ = std::thread([this] { loop(); });
}

void SimScale::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

QByteArray SimScale::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

qint64 SimScale::bytesReceived() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
}

qint64 SimScale::bytesSent() const {
    return sent_;
}

void SimScale::send(const QByteArray& bytes) {
    int done = 0;
    while (done < bytes.size()) {
        // A partial write continues from `done`. EAGAIN on the non-blocking master waits up to 10
        // ms for room. A hard error abandons the rest and leaves sent_ unchanged.
        const ssize_t n = ::write(pty_.master(), bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<int>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{pty_.master(), POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    sent_ += bytes.size();
}

void SimScale::loop() {
    char buf[4096];
    while (running_) {
        pollfd p{pty_.master(), POLLIN, 0};
        // The 5 ms timeout bounds how late stop() is noticed and keeps tick() running while the
        // line is silent.
        const int r = ::poll(&p, 1, 5);
        if (r > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
            if (n > 0) {
                lastByteMs_ = QDateTime::currentMSecsSinceEpoch();
                if (firstByteMs_ == 0) firstByteMs_ = lastByteMs_.load();
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.append(buf, static_cast<int>(n));
                }
                pending_.append(buf, static_cast<int>(n));
                for (;;) {
                    // A result of 0 means the frame is still incomplete, so the remainder waits in
                    // pending_ for the next read.
                    const int used = consume(pending_);
                    if (used <= 0) break;
                    pending_.remove(0, used);
                    if (pending_.isEmpty()) break;
                }
            }
        }
        tick();
    }
}
