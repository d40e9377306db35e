#include "comfiles/KoraComFiles.h"
#include "data/TKoraDM.h"
#include "scale/ScaleAttempts.h"
#include "scale/SendTargets.h"
#include "scale/TransferShow.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "transfer/TransferError.h"
#include "ui/Messages.h"

namespace {

template <class Transfer>
bool runNetwork(const KoraContext& ctx, const SendTargets::NetFields& f, bool autoMode,
                TransferClock* clock, TransferShow& shown, bool storeInfo, const QString& by) {
    try {
        TransferSettings settings;
        static_cast<SendChoices&>(settings) = f;
        // Only the families that carry store data send it.
        settings.SendStoreInfo = storeInfo && f.SendStoreInfo;
        settings.AutoMode = autoMode;
        const std::unique_ptr<TransferView> view = shown.makeView();
        Transfer t(ctx, settings, view.get(), clock);
        shown.show(*view, t);
        t.FormShow();
        const bool sent = t.RunSend();
        scaleattempts::record(*ctx.KoraDM,
                              scaleattempts::ofTransfer(t, scaleattempts::sendingOperation(f), by));
        return sent;
    } catch (const TransferError& e) {
        msg::error(e.message());
        return false;
    }
}

}  // namespace

QString StoreSendTargets::by() const {
    if (!runBy_.isEmpty()) return runBy_;
    return QLatin1String(autoMode_ ? status::kByAuto : status::kByWindow);
}

TransferShow& StoreSendTargets::shown() const {
    return show_ ? *show_ : TransferShow::headless();
}

bool StoreSendTargets::runAcBc4000(const NetFields& f) {
    return runNetwork<TTrnAcBc4000>(ctx_, f, autoMode_, clock_, shown(), true, by());
}

bool StoreSendTargets::runAstraXT(const NetFields& f) {
    return runNetwork<TTrnAstraXT>(ctx_, f, autoMode_, clock_, shown(), false, by());
}

bool StoreSendTargets::runAClas(const NetFields& f) {
    return runNetwork<TTrnAClas>(ctx_, f, autoMode_, clock_, shown(), true, by());
}

SendTargets::FileRun StoreSendTargets::runSerial(int branch, int department, int pluDepartment,
                                                 bool changedOnly) {
    FileRun r;
    // One run of the serial link program per branch: the command file of a run holds only its
    // own branch's PLUs, and NETWORK.DEF only that branch's scales.
    const QVector<int> branches =
        branch >= 0 ? QVector<int>{branch} : SerialLinkBranches(*ctx_.KoraDM, department);
    for (int b : branches) {
        if (!CreNetworkDef_Olvado(ctx_, b, department) ||
            !CrePluDef_Olvado(ctx_, b, pluDepartment, changedOnly)) {
            r.aborted = true;
            r.result = false;
            return r;
        }
        const QVector<SerialLinkScale> scales = SerialLinkScales(*ctx_.KoraDM, b, department);
        RemoveOlvadoResults(ctx_.MX100_Path);
        if (!CallOlvado(ctx_.MX100_Path)) {
            r.result = false;
            r.failedBranches.push_back(b);
        }
        scaleattempts::record(
            *ctx_.KoraDM, scaleattempts::ofSerialRun(scales, ctx_.MX100_Path, status::kPlu, by()));
    }
    return r;
}

SendTargets::FileRun StoreSendTargets::runAvery(int department, bool changedOnly,
                                                bool sendDeleted) {
    FileRun r;
    if (!CreBerkelControlFiles(ctx_) || !CrePluDef_Berkel(ctx_, department, changedOnly) ||
        (sendDeleted && !CreDelDef_Berkel(ctx_, department))) {
        r.aborted = true;
        r.result = false;
        return r;
    }
    r.result = CallBerkel(ctx_.MX100_Path);
    QString operation = QLatin1String(status::kPlu);
    if (sendDeleted) operation += QLatin1Char('+') + QLatin1String(status::kDeletions);
    scaleattempts::record(*ctx_.KoraDM,
                          scaleattempts::ofAveryRun(*ctx_.KoraDM, r.result, operation, by()));
    // The deletions leave DELETEDPLU only once the comms program that carries them started.
    if (r.result && sendDeleted) RemoveDelDef_Berkel(*ctx_.KoraDM);
    return r;
}
