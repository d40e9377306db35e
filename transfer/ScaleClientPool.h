#pragma once

#include <QString>
#include <memory>
#include <vector>

class QTcpSocket;

// The TCP clients of one transfer, one per scale address, in slots numbered from 1. A scale
// served one after another keeps its client until its closing frame, so a branch of any size
// needs a slot per address: the pool grows as far as the branch asks and reuses freed slots.
class ScaleClientPool {
public:
    ScaleClientPool();
    ~ScaleClientPool();
    ScaleClientPool(const ScaleClientPool&) = delete;
    ScaleClientPool& operator=(const ScaleClientPool&) = delete;

    // The slot of the client for address and port (exact comparison), else a new client in the
    // first empty slot or a new slot.
    int FindOrCreateClient(const QString& address, quint16 port);
    // The slot of the client for address, 0 when there is none.
    int find(const QString& address) const;
    QTcpSocket* client(int slot) const;  // null for an empty slot or one out of range
    QString host(int slot) const;
    quint16 port(int slot) const;
    int occupied() const;

    // The frame routine marks the slot it works with; freeing it then waits until it is done.
    void beginUse(int slot) { inUse_ = slot; }
    void endUse();
    void FreeClient(int slot);
    void FreeClients();

private:
    struct Slot {
        std::unique_ptr<QTcpSocket> socket;
        QString host;
        quint16 port = 0;
        bool freePending = false;
    };
    bool valid(int slot) const { return slot >= 1 && slot < static_cast<int>(slots_.size()); }
    std::vector<Slot> slots_;  // index 0 unused
    int inUse_ = 0;
};
