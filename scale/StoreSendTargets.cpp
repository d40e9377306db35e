#include "comfiles/KoraComFiles.h"
#include "scale/SendTargets.h"
#include "transfer/TTrnAstraXT.h"
#include "transfer/TransferError.h"
#include "ui/Messages.h"

// The AC/BC 4000 and ACLAS transfers and the transfer window join the build as they are written.
#if __has_include("transfer/TTrnAcBc4000.h")
#include "transfer/TTrnAcBc4000.h"
#define HAVE_ACBC4000 1
#endif
#if __has_include("transfer/TTrnAClas.h")
#include "transfer/TTrnAClas.h"
#define HAVE_ACLAS 1
#endif
#if __has_include("transfer/TransferWindow.h")
#include "transfer/TransferWindow.h"
#define HAVE_TRANSFER_WINDOW 1
#endif

namespace {

template <class Transfer>
bool runNetwork(const SendTargets::NetFields& f, bool autoMode, TransferClock* clock,
                bool storeInfo) {
    try {
#ifdef HAVE_TRANSFER_WINDOW
        TransferWindow window;
        Transfer t(&window, clock);
        window.attach(&t);
#else
        Transfer t(nullptr, clock);
#endif
        t.ScaleDepartment = f.ScaleDepartment;
        t.PluDepartment = f.PluDepartment;
        t.BranchNo = f.BranchNo;
        t.ChangedOnly = f.ChangedOnly;
        t.SendDeleted = f.SendDeleted;
        t.SendMessages = f.SendMessages;
        if (storeInfo) t.SendStoreInfo = f.SendStoreInfo;
        t.AutoMode = autoMode;
#ifdef HAVE_TRANSFER_WINDOW
        window.show();
        t.FormShow();
#else
        t.FormShow();
#endif
        return t.RunSend();
    } catch (const TransferError& e) {
        msg::error(e.message());
        return false;
    }
}

}  // namespace

bool StoreSendTargets::runAcBc4000(const NetFields& f) {
#ifdef HAVE_ACBC4000
    return runNetwork<TTrnAcBc4000>(f, autoMode_, clock_, true);
#else
    msg::error(QStringLiteral("AC/BC 4000 terazilerine gönderim bu sürümde yok."));
    return false;
#endif
}

bool StoreSendTargets::runAstraXT(const NetFields& f) {
    return runNetwork<TTrnAstraXT>(f, autoMode_, clock_, false);
}

bool StoreSendTargets::runAClas(const NetFields& f) {
#ifdef HAVE_ACLAS
    return runNetwork<TTrnAClas>(f, autoMode_, clock_, true);
#else
    msg::error(QStringLiteral("ACLAS terazilerine gönderim bu sürümde yok."));
    return false;
#endif
}

SendTargets::FileRun StoreSendTargets::runSerial(int branch, int department, int pluDepartment,
                                                 bool changedOnly) {
    FileRun r;
    if (!CreNetworkDef_Olvado(branch, department) ||
        !CrePluDef_Olvado(branch, pluDepartment, changedOnly)) {
        r.aborted = true;
        r.result = false;
        return r;
    }
    r.result = CallOlvado();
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
    return r;
}
