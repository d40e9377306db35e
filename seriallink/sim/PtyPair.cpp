/*
 * Opens a raw pseudo-terminal pair, makes the master non-blocking and keeps both descriptors until
 * destruction. If openpty fails, both stay -1, so ok() reports false.
 */
#include "seriallink/sim/PtyPair.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair() {
    char name[256] = {0};
    int m = -1;
    int s = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&m, &s, name, &raw, nullptr) != 0) return;
    tcsetattr(s, TCSANOW, &raw);
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    master_ = m;
    slave_ = s;
    slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}
