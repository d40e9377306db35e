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
    void SendKeys();
    void SendDate();
    // `branches`: only the scales of these branches (a store's own on a shared server); empty:
    // every branch.
    void ResendUnsent(const QVector<int>& branches = {});
    // Reads the totals of the served scale into TRANSTABLE and commits.
    // False when a read failed or a reply was malformed (shown as an error box).
    bool GetReport(int machineType);
    void AddTotals(qint64 plu, double amount, double weight, double quantity);

    // Steps of RunSend, public for the tests.
    int WritePluFile();
    int WriteDeleteFile();
    void SendPluFile(bool onlyCurrent);
    void SendDeleteFile();
    bool SendMessagesToScale();

protected:
    bool isFamilyType(int makTipi) const override {
        return machinetypes::isFamily(makTipi, machinetypes::Family::AstraXT);
    }
    void serveScale(const ScaleKey& key, int plus, int del) override;
    void serveInRecordOrder(const ScaleKey& key, int plus, int del) override;
    void closeScale() override;
    std::unique_ptr<TTrnBase> makeWorker(TransferView* view) const override;

private:
    bool probe(bool quiet = false) {
        return SendFrame(QByteArray(), quiet ? FrameKind::QuietOpen : FrameKind::Open);
    }
    bool endBatchWait() { return SendFrame(QByteArray(), FrameKind::EndBatch); }
    bool startBatchIfDue(int max);
    void sendBranch(bool recordOrder, bool* failed) override;
    // The record-by-record order after the probes: the files, then the messages.
    void sendFilesInRecordOrder(int plus, int del);

    // GetReport's link: its own client, a new connection for every command.
    bool reportExchange(QTcpSocket& s, const QByteArray& command, bool first,
                        const std::function<void()>& readReply);

    // The data module's NETPARAM data set back on a row after a commit reopened it.
    void backTo(const ScaleKey& row);

    QVector<ScaleKey> deletionsServed_;
};
