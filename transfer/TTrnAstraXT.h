#pragma once

#include <QSet>
#include <QString>

#include "data/MachineTypes.h"
#include "transfer/TTrnBase.h"

class QTcpSocket;

// Sends PLUs, deletions, messages, the key layout and the date to Ishida Astra XT scales
// (machine type 3), and reads the sales totals of Astra XT and AC/BC 4000 scales.
class TTrnAstraXT : public TTrnBase {
public:
    TTrnAstraXT(const KoraContext& context, TransferSettings settings = {},
                TransferView* view = nullptr, TransferClock* clock = nullptr);
    ~TTrnAstraXT() override;

    // True when no scale of the processed branches is marked NOTSEND at the end.
    bool RunSend();
    // The one-scale operations on `scale`.
    void SendKeys(const ScaleKey& scale);
    void SendDate(const ScaleKey& scale);
    // `branches`: only the scales of these branches (a store's own on a shared server); empty:
    // every branch.
    void ResendUnsent(const QVector<int>& branches = {});
    // Reads the totals of `scale` into TRANSTABLE and commits.
    // False when a read failed or a reply was malformed (shown as an error box).
    bool GetReport(const ScaleKey& scale, int machineType);
    void AddTotals(qint64 plu, double amount, double weight, double quantity);

    // Steps of RunSend, public for the tests.
    int WritePluFile();
    int WriteDeleteFile();
    // Record by record (the run's order, unless onlyThis) to every unmarked scale of the branch,
    // else to `scale` alone.
    void SendPluFile(const ScaleKey& scale, bool onlyThis);
    void SendDeleteFile();
    bool SendMessagesToScale(const ScaleKey& scale);

protected:
    bool isFamilyType(int makTipi) const override {
        return machinetypes::isFamily(makTipi, machinetypes::Family::AstraXT);
    }
    void serveScale(const ScaleKey& key, int plus, int del) override;
    void serveInRecordOrder(const ScaleKey& key, int plus, int del) override;
    void closeScale(const ScaleKey& key) override;
    std::unique_ptr<TTrnBase> makeWorker(TransferView* view) const override;

private:
    bool probe(const ScaleKey& scale, bool quiet = false) {
        return SendFrame(scale, QByteArray(), quiet ? FrameKind::QuietOpen : FrameKind::Open);
    }
    bool endBatchWait(const ScaleKey& scale) {
        return SendFrame(scale, QByteArray(), FrameKind::EndBatch);
    }
    bool startBatchIfDue(const ScaleKey& scale, int max);
    void sendBranch(bool recordOrder, bool* failed) override;
    // The record-by-record order after the probes: the files, then the messages.
    void sendFilesInRecordOrder(int plus, int del);

    // GetReport's link: its own client, a new connection for every command.
    bool reportExchange(const ScaleRow& scale, QTcpSocket& s, const QByteArray& command, bool first,
                        const std::function<void()>& readReply);

    // The data module's NETPARAM data set back on a row after a commit reopened it.
    void backTo(const ScaleKey& row);

    QVector<ScaleKey> deletionsServed_;
};
