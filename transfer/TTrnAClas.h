#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <memory>

#include "data/MachineTypes.h"
#include "transfer/TTrnBase.h"

class QUdpSocket;

// Sends PLU records, messages, the store name and address, the key layout and font files to
// ACLAS scales (machine type 6) in 259-byte UDP datagrams built from a table of commands.
class TTrnAClas : public TTrnBase {
public:
    TTrnAClas(const KoraContext& context, TransferSettings settings = {},
              TransferView* view = nullptr, TransferClock* clock = nullptr);
    ~TTrnAClas() override;

    // One exchange with `scale`; close (or a failure) frees the UDP client. block: the block
    // number of a font command.
    bool SendCmd(const ScaleKey& scale, int index, const QByteArray& data, bool close,
                 int block = 0);
    bool RunSend();
    // The one-scale operations on `scale`.
    void SendKeys(const ScaleKey& scale);
    void SendFonts(const ScaleKey& scale);

    // Steps of RunSend, public for the tests.
    int WritePluFile();
    // Record by record (the run's order, unless onlyThis) to every unmarked scale of the branch,
    // else to `scale` alone.
    bool SendPluFile(const ScaleKey& scale, bool onlyThis);
    void SendMessagesToScale(const ScaleKey& scale);

    QByteArray CodeA, CodeB;  // access codes, from Tarvik.ini

protected:
    bool isFamilyType(int makTipi) const override {
        return machinetypes::isFamily(makTipi, machinetypes::Family::AClas);
    }
    void serveScale(const ScaleKey& key, int plus, int del) override;
    void serveInRecordOrder(const ScaleKey& key, int plus, int del) override;
    void closeScale(const ScaleKey& key) override;
    std::unique_ptr<TTrnBase> makeWorker(TransferView* view) const override;

private:
    void sendBranch(bool recordOrder, bool* failed) override;
    // The record-by-record order after the probes: the PLU file, then the messages.
    void sendInRecordOrder(int plus);
    void sendFonts(const ScaleKey& scale);
    void sendFontFile(const ScaleKey& scale, const QString& name, int command);
    QString findFile(const QString& name) const;

    // The answer waited for, taken off the socket; false when none came.
    bool takeAnswer();
    std::unique_ptr<QUdpSocket> udp_;
    QString targetIp_;  // the scale address target_ was read from
    QHostAddress target_;
    // The answer to a datagram, within udpReplyMs; false on a stop request.
    bool waitForAnswer();
};
