#pragma once

#include <QString>
#include <array>
#include <memory>

class QTcpSocket;

// The TCP clients of one transfer window, one per scale address, in 40 slots numbered 1 to 40.
// Slots 1 to 39 are filled in order; slot 40 never holds a client, so the 40th distinct address
// finds no client and counts as unreachable.
class ScaleClientPool {
public:
    static constexpr int kSlots = 40;

    ScaleClientPool();
    ~ScaleClientPool();
    ScaleClientPool(const ScaleClientPool&) = delete;
    ScaleClientPool& operator=(const ScaleClientPool&) = delete;

    // The slot of the client for address (exact comparison), a new client in the first empty
    // slot, or 40 when slots 1 to 39 hold other addresses.
    int FindOrCreateClient(const QString& address, quint16 port);
    // The slot of the client for address, 0 when there is none.
    int find(const QString& address) const;
    QTcpSocket* client(int slot) const;  // null for an empty slot and for slot 40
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
    std::array<Slot, kSlots + 1> slots_;  // index 0 unused
    int inUse_ = 0;
};
