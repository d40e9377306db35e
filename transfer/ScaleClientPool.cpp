/*
 * Keeps clients in slots indexed from 1; slot 0 is a placeholder, so 0 can mean none. A slot is
 * empty when it holds no socket. Freeing the slot marked by beginUse only sets freePending, and
 * endUse finishes the free once the frame routine lets go.
 */
#include "transfer/ScaleClientPool.h"

#include <QTcpSocket>

ScaleClientPool::ScaleClientPool() : slots_(1) {}
ScaleClientPool::~ScaleClientPool() {
    // Cleared first so that FreeClients frees the slot in use too, instead of leaving it pending.
    inUse_ = 0;
    FreeClients();
}

int ScaleClientPool::find(const QString& address) const {
    for (int i = 1; valid(i); ++i)
        if (slots_[i].socket && !slots_[i].freePending && slots_[i].host == address) return i;
    return 0;
}

int ScaleClientPool::FindOrCreateClient(const QString& address, quint16 port) {
    for (int i = 1; valid(i); ++i)
        if (slots_[i].socket && !slots_[i].freePending && slots_[i].host == address &&
            slots_[i].port == port)
            return i;
    int i = 1;
    while (valid(i) && slots_[i].socket) ++i;
    if (!valid(i)) slots_.emplace_back();
    Slot& s = slots_[i];
    s.socket = std::make_unique<QTcpSocket>();
    s.host = address;
    s.port = port;
    s.freePending = false;
    return i;
}

QTcpSocket* ScaleClientPool::client(int slot) const {
    return valid(slot) ? slots_[slot].socket.get() : nullptr;
}

QString ScaleClientPool::host(int slot) const {
    return valid(slot) ? slots_[slot].host : QString();
}

quint16 ScaleClientPool::port(int slot) const {
    return valid(slot) ? slots_[slot].port : 0;
}

int ScaleClientPool::occupied() const {
    int n = 0;
    for (int i = 1; valid(i); ++i)
        if (slots_[i].socket) ++n;
    return n;
}

void ScaleClientPool::endUse() {
    const int slot = inUse_;
    inUse_ = 0;
    if (valid(slot) && slots_[slot].freePending) FreeClient(slot);
}

void ScaleClientPool::FreeClient(int slot) {
    if (!valid(slot)) return;
    Slot& s = slots_[slot];
    if (!s.socket) return;
    if (slot == inUse_) {
        s.freePending = true;
        return;
    }
    s.socket->abort();
    s.socket.reset();
    s.host.clear();
    s.port = 0;
    s.freePending = false;
}

void ScaleClientPool::FreeClients() {
    for (int i = 1; valid(i); ++i) FreeClient(i);
}
