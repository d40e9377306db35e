#pragma once

#include <QVector>

#include "data/KoraContext.h"
#include "transfer/TransferSettings.h"

class TransferClock;
class TransferShow;

// The scale families a sending reaches, one call each, as the send dialog runs them. The store's
// implementation drives the real transfers and file writers; a test may put its own in.
class SendTargets {
public:
    // The fields handed to the network transfer windows ("all" = -1).
    using NetFields = SendChoices;
    // Outcome of a family that writes files: aborted when a file could not be written (the
    // whole sending ends there).
    struct FileRun {
        bool result = true;
        bool aborted = false;
        // When result is false: the branches whose scales missed the sending; empty means
        // every branch of the sending.
        QVector<int> failedBranches;
    };

    virtual ~SendTargets() = default;
    virtual bool runAcBc4000(const NetFields& f) = 0;
    virtual bool runAstraXT(const NetFields& f) = 0;
    virtual bool runAClas(const NetFields& f) = 0;
    // NETWORK.DEF for (branch, department), then the command file for
    // (branch, pluDepartment, changedOnly), then the serial link program; -1 = all. Over all
    // branches the serial scales are served branch by branch, each with its own branch's PLUs;
    // the store's implementation serves the scales of different serial lines at the same time.
    virtual FileRun runSerial(int branch, int department, int pluDepartment, bool changedOnly) = 0;
    // The control files, KORA.CMD with the PLUs of a department code (0 = all) and the
    // deletions, then the comms program.
    virtual FileRun runAvery(int department, bool changedOnly, bool sendDeleted) = 0;
};

// The real families: the network transfers and the comms files of the context `ctx`, which
// must outlive it. `show` puts each transfer on screen; null keeps them without one.
class StoreSendTargets : public SendTargets {
public:
    explicit StoreSendTargets(const KoraContext& ctx, bool autoMode = false,
                              TransferClock* clock = nullptr, TransferShow* show = nullptr)
        : ctx_(ctx), autoMode_(autoMode), clock_(clock), show_(show) {}
    bool runAcBc4000(const NetFields& f) override;
    bool runAstraXT(const NetFields& f) override;
    bool runAClas(const NetFields& f) override;
    FileRun runSerial(int branch, int department, int pluDepartment, bool changedOnly) override;
    FileRun runAvery(int department, bool changedOnly, bool sendDeleted) override;
    // Who runs the sending, as the scales' history names it: "auto" for the automatic mode's
    // sendings, else "window" (the default; "auto" when autoMode).
    void setRunBy(const QString& by) { runBy_ = by; }

private:
    // Every serial scale of the sending on one line: the runs in the comms folder, one after
    // another.
    FileRun runSerialOneLine(const QVector<int>& branches, int department, int pluDepartment,
                             bool changedOnly);
    TransferShow& shown() const;
    QString by() const;
    QString runBy_;

    const KoraContext& ctx_;
    bool autoMode_;
    TransferClock* clock_;
    TransferShow* show_;
};
