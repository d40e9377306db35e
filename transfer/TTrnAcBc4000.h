#pragma once

#include <QHash>

#include "data/MachineTypes.h"
#include "transfer/TTrnBase.h"

// Sends PLU records, the delete-all command, messages, the store name and address and the key
// layout to Ishida AC/BC 4000 scales (machine types 0 and 1). Records gather in a send buffer
// per scale and go out as one frame by the frame routine's flush mode.
class TTrnAcBc4000 : public TTrnBase {
public:
    TTrnAcBc4000(const KoraContext& context, TransferSettings settings = {},
                 TransferView* view = nullptr, TransferClock* clock = nullptr);
    ~TTrnAcBc4000() override;

    void FormShow() override;
    bool RunSend();
    void SendKeys(const ScaleKey& scale, bool typeZero);
    // `branches`: only the scales of these branches (a store's own on a shared server); empty:
    // every branch.
    void ResendUnsent(const QVector<int>& branches = {});
    bool ReadReply(const ScaleKey& scale, int client) override;

    // Steps of RunSend, public for the tests.
    int WritePluFile();
    // Record by record (the run's order, unless onlyThis) to every unmarked scale of the branch,
    // else to `scale` alone.
    void SendPluFile(const ScaleKey& scale, bool onlyThis);
    // A scale of `targets` that fails is marked; the others still get theirs.
    void DeleteAllPlus(const QVector<ScaleKey>& targets);
    void SendMessagesToScale(const ScaleKey& scale);
    void SendStoreInfoToScales(const QVector<ScaleKey>& targets);

    // Bytes gathered and not yet flushed for an address.
    QByteArray pendingFor(const QString& address) const { return buffers_.value(address); }

protected:
    bool isFamilyType(int makTipi) const override {
        return machinetypes::isFamily(makTipi, machinetypes::Family::AcBc4000);
    }
    void serveScale(const ScaleKey& key, int plus, int del) override;
    void serveInRecordOrder(const ScaleKey& key, int plus, int del) override;
    void closeScale(const ScaleKey& key) override;
    std::unique_ptr<TTrnBase> makeWorker(TransferView* view) const override;
    QByteArray openFrame() const override;
    QByteArray closeFrame() const override;
    bool writePlain(int client, QTcpSocket* socket, const QByteArray& data) override;
    bool writeFlush(int client, QTcpSocket* socket, const QByteArray& frameType) override;

private:
    bool append(const ScaleKey& scale, const QByteArray& record) {
        return SendFrame(scale, record);
    }
    bool flush(const ScaleKey& scale, const QByteArray& type) {
        return SendFrame(scale, type, FrameKind::Flush);
    }
    bool endBatchWait(const ScaleKey& scale) {
        return SendFrame(scale, QByteArray(), FrameKind::EndBatch);
    }
    // Flush and wait; false when the flush went out and the wait failed.
    bool flushAndWait(const ScaleKey& scale, const QByteArray& type);
    void sendBranch(bool recordOrder, bool* failed) override;
    // The record-by-record order after the opening frames (anyOk: some scale answered).
    void sendInRecordOrder(bool anyOk, int plus);

    QHash<QString, QByteArray> buffers_;
};
