#include "transfer/ScaleClientPool.h"

#include <QTcpSocket>

ScaleClientPool::ScaleClientPool() = default;
ScaleClientPool::~ScaleClientPool() {
    inUse_ = 0;
    FreeClients();
}

int ScaleClientPool::find(const QString& address) const {
    for (int i = 1; i < kSlots; ++i)
        if (slots_[i].socket && !slots_[i].freePending && slots_[i].host == address) return i;
    return 0;
}

int ScaleClientPool::FindOrCreateClient(const QString& address, quint16 port) {
    if (const int slot = find(address)) return slot;
    for (int i = 1; i < kSlots; ++i) {
        if (!slots_[i].socket) {
            slots_[i].socket = std::make_unique<QTcpSocket>();
            slots_[i].host = address;
            slots_[i].port = port;
            slots_[i].freePending = false;
            return i;
        }
    }
    return kSlots;
}

QTcpSocket* ScaleClientPool::client(int slot) const {
    if (slot < 1 || slot >= kSlots) return nullptr;
    return slots_[slot].socket.get();
}

QString ScaleClientPool::host(int slot) const {
    return slot >= 1 && slot <= kSlots ? slots_[slot].host : QString();
}

quint16 ScaleClientPool::port(int slot) const {
    return slot >= 1 && slot <= kSlots ? slots_[slot].port : 0;
}

int ScaleClientPool::occupied() const {
    int n = 0;
    for (int i = 1; i <= kSlots; ++i)
        if (slots_[i].socket) ++n;
    return n;
}

void ScaleClientPool::endUse() {
    const int slot = inUse_;
    inUse_ = 0;
    if (slot >= 1 && slot <= kSlots && slots_[slot].freePending) FreeClient(slot);
}

void ScaleClientPool::FreeClient(int slot) {
    if (slot < 1 || slot > kSlots) return;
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
    for (int i = 1; i <= kSlots; ++i) FreeClient(i);
}
