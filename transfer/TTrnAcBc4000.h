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
    void SendKeys(bool typeZero);
    // `branches`: only the scales of these branches (a store's own on a shared server); empty:
    // every branch.
    void ResendUnsent(const QVector<int>& branches = {});
    bool ReadReply() override;

    // Steps of RunSend, public for the tests.
    int WritePluFile();
    void SendPluFile(bool onlyCurrent);
    void DeleteAllPlus(bool allUnmarked);
    void SendMessagesToScale();
    void SendStoreInfoToScales(bool allUnmarked);

    // Bytes gathered and not yet flushed for an address.
    QByteArray pendingFor(const QString& address) const { return buffers_.value(address); }

protected:
    bool isFamilyType(int makTipi) const override {
        return machinetypes::isFamily(makTipi, machinetypes::Family::AcBc4000);
    }
    void serveScale(const ScaleKey& key, int plus, int del) override;
    void serveInRecordOrder(const ScaleKey& key, int plus, int del) override;
    void closeScale() override;
    std::unique_ptr<TTrnBase> makeWorker(TransferView* view) const override;
    QByteArray openFrame() const override;
    QByteArray closeFrame() const override;
    bool writePlain(QTcpSocket* socket, const QByteArray& data) override;
    bool writeFlush(QTcpSocket* socket, const QByteArray& frameType) override;

private:
    bool append(const QByteArray& record) { return SendFrame(record); }
    bool flush(const QByteArray& type) { return SendFrame(type, FrameKind::Flush); }
    bool endBatchWait() { return SendFrame(QByteArray(), FrameKind::EndBatch); }
    // Flush and wait; false when the flush went out and the wait failed.
    bool flushAndWait(const QByteArray& type);
    void sendBranch(bool recordOrder, bool* failed) override;
    // The record-by-record order after the opening frames (anyOk: some scale answered).
    void sendInRecordOrder(bool anyOk, int plus);
    QString currentAddress() const;

    QHash<QString, QByteArray> buffers_;
};
