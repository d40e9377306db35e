#include "comfiles/KoraComFiles.h"
#include "scale/SendTargets.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "transfer/TransferError.h"
#include "transfer/TransferWindow.h"
#include "ui/Messages.h"

namespace {

template <class Transfer>
bool runNetwork(const SendTargets::NetFields& f, bool autoMode, TransferClock* clock,
                bool storeInfo) {
    try {
        TransferWindow window;
        Transfer t(&window, clock);
        window.attach(&t);
        t.ScaleDepartment = f.ScaleDepartment;
        t.PluDepartment = f.PluDepartment;
        t.BranchNo = f.BranchNo;
        t.ChangedOnly = f.ChangedOnly;
        t.SendDeleted = f.SendDeleted;
        t.SendMessages = f.SendMessages;
        if (storeInfo) t.SendStoreInfo = f.SendStoreInfo;
        t.AutoMode = autoMode;
        window.show();
        t.FormShow();
        return t.RunSend();
    } catch (const TransferError& e) {
        msg::error(e.message());
        return false;
    }
}

}  // namespace

bool StoreSendTargets::runAcBc4000(const NetFields& f) {
    return runNetwork<TTrnAcBc4000>(f, autoMode_, clock_, true);
}

bool StoreSendTargets::runAstraXT(const NetFields& f) {
    return runNetwork<TTrnAstraXT>(f, autoMode_, clock_, false);
}

bool StoreSendTargets::runAClas(const NetFields& f) {
    return runNetwork<TTrnAClas>(f, autoMode_, clock_, true);
}

SendTargets::FileRun StoreSendTargets::runSerial(int branch, int department, int pluDepartment,
                                                 bool changedOnly) {
    FileRun r;
    // One run of the serial link program per branch: the command file of a run holds only its
    // own branch's PLUs, and NETWORK.DEF only that branch's scales.
    const QVector<int> branches =
        branch >= 0 ? QVector<int>{branch} : SerialLinkBranches(department);
    for (int b : branches) {
        if (!CreNetworkDef_Olvado(b, department) ||
            !CrePluDef_Olvado(b, pluDepartment, changedOnly)) {
            r.aborted = true;
            r.result = false;
            return r;
        }
        if (!CallOlvado()) {
            r.result = false;
            r.failedBranches.push_back(b);
        }
    }
    return r;
}

SendTargets::FileRun StoreSendTargets::runAvery(int department, bool changedOnly,
                                                bool sendDeleted) {
    FileRun r;
    if (!CreBerkelControlFiles() || !CrePluDef_Berkel(department, changedOnly) ||
        (sendDeleted && !CreDelDef_Berkel(department))) {
        r.aborted = true;
        r.result = false;
        return r;
    }
    r.result = CallBerkel();
    // The deletions leave DELETEDPLU only once the comms program that carries them started.
    if (r.result && sendDeleted) RemoveDelDef_Berkel();
    return r;
}
