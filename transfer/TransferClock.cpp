/*
 * Sleeps the calling thread for each pause and keeps the running total of paused time in paused_.
 */
#include "transfer/TransferClock.h"

#include <QThread>

void TransferClock::pause(int ms) {
    if (ms <= 0) return;
    paused_ += ms;
    sleep(ms);
}

void TransferClock::sleep(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

TransferClock& TransferClock::standard() {
    static TransferClock clock;
    return clock;
}
