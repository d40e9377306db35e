/*
 * Carries out the scale tree's actions on a machine node. Each public function first positions
 * NETPARAM through position(), then checks the machine and asks for confirmation. Sending keys and
 * reading totals then either run a network transfer in a TransferWindow through runTransfer, or
 * write the serial link program's definition files and call that program. Both record the attempt
 * in the scale history through scaleattempts. Node numbers carry the group in the thousands and
 * the machine below them.
 */
#include "scale/windows/TreeButtons.h"

#include <optional>

#include "comfiles/BerkelControlFiles.h"
#include "comfiles/OlvadoFiles.h"
#include "comfiles/ProgramRun.h"
#include "data/DbError.h"
#include "data/MachineTypes.h"
#include "data/TKoraDM.h"
#include "scale/KeyLayout.h"
#include "scale/ScaleAttempts.h"
#include "scale/ScaleTree.h"
#include "scale/windows/TFormTusEditor.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "transfer/TransferError.h"
#include "transfer/windows/TransferWindow.h"
#include "ui/Messages.h"

namespace treebuttons {
namespace {

// Positions NETPARAM on the machine; false (with the error shown) when it cannot.
// The machine row is read as it is now: the administration program may have changed it.
bool position(TKoraDM& dm, int nodeNumber) {
    try {
        dm.commit();
        // A DbError from the commit or from positioning is shown here, so callers only check the
        // result.
        return scaletree::positionNetParam(dm.IBTblDefs, nodeNumber);
    } catch (const DbError& e) {
        msg::error(e.message());
        return false;
    }
}

void rollback(TKoraDM& dm) {
    try {
        // Errors of the rollback itself are dropped, so the message shown is the one that caused
        // it.
        dm.rollback();
    } catch (const DbError&) {
    }
}

// operation: what the history calls it; run serves the machine's scale and returns the outcome
// when the operation tells it itself (the totals read, which reads without the frame routine),
// nothing to go by the frames.
template <class Transfer, class Run>
void runTransfer(const KoraContext& ctx, int nodeNumber, TransferClock* clock,
                 const QDateTime& date, const char* operation, Run run) {
    TKoraDM& dm = *ctx.KoraDM;
    try {
        TransferSettings settings;
        // nodeNumber is group * 1000 + machine: 12005 gives group 12, machine 5.
        settings.GroupCode = nodeNumber / 1000;
        settings.MachineCode = nodeNumber % 1000;
        // IBTblDefs was positioned on this machine by the caller, so the description and the
        // ScaleKey below come from its row.
        settings.MachineDescription = dm.IBTblDefs.asString("DESCRIPTION");
        settings.DateToSend = date;
        // Window and transfer are locals that end with this call; the window is attached and shown
        // before FormShow and the run.
        TransferWindow window;
        Transfer t(ctx, settings, &window, clock);
        const ScaleKey scale = ScaleKey::of(dm.IBTblDefs);
        window.attach(&t);
        window.show();
        t.FormShow();
        const std::optional<bool> outcome = run(t, scale);
        // An outcome from run is recorded as the served scale's result; without one, ofTransfer
        // takes the result from the transfer itself.
        if (outcome)
            scaleattempts::record(dm, {scaleattempts::ofServedScale(t, scale, operation,
                                                                    status::kByWindow, *outcome)});
        else
            scaleattempts::record(dm, scaleattempts::ofTransfer(t, operation, status::kByWindow));
        dm.commit();  // the scale's NOTSEND mark, at once
    } catch (const TransferError& e) {
        // Rolling back discards whatever this call wrote, history rows included, before the
        // message is shown.
        rollback(dm);
        msg::error(e.message());
    } catch (const DbError& e) {
        rollback(dm);
        msg::error(e.message());
    }
}

// The serial link program with one scale's keys; the history tells that scale's part.
void callOlvadoForKeys(const KoraContext& ctx, int department, int group, int machine) {
    // listed is taken before the run and handed to ofSerialRun with the run's folder.
    const QVector<SerialLinkScale> listed = SerialLinkScales(*ctx.KoraDM, -1, department);
    // Earlier results are removed first, so only what this run leaves is read below.
    RemoveOlvadoResults(ctx.MX100_Path);
    CallOlvado(ctx.MX100_Path);
    QVector<status::Attempt> mine;
    // The run covers the department's scales; only attempts of this group and machine are
    // recorded.
    for (const status::Attempt& a :
         scaleattempts::ofSerialRun(listed, ctx.MX100_Path, status::kKeys, status::kByWindow))
        if (a.scale.group == group && a.scale.machine == machine) mine << a;
    scaleattempts::record(*ctx.KoraDM, mine);
}

}  // namespace

void openKeyEditor(const KoraContext& ctx, int nodeNumber, QWidget* parent) {
    TKoraDM& dm = *ctx.KoraDM;
    if (!position(dm, nodeNumber)) return;
    keys::Family family;
    const int type = dm.IBTblDefs.asInt("MAKTIPI");
    // A type with no key family returns without a message.
    if (!keys::familyForType(type, &family)) return;
    // Group and machine are split from nodeNumber as in runTransfer; exec blocks until the modal
    // editor closes.
    TFormTusEditor editor(ctx, family, nodeNumber / 1000, nodeNumber % 1000, type, parent);
    editor.exec();
}

void sendKeys(const KoraContext& ctx, int nodeNumber, TransferClock* clock) {
    TKoraDM& dm = *ctx.KoraDM;
    if (!position(dm, nodeNumber)) return;
    DataSet& m = dm.IBTblDefs;
    // NOTWORK 1 marks a disabled scale: the user is told and nothing is sent.
    if (m.asInt("NOTWORK") == 1) {
        msg::info(QStringLiteral("Terazi devre dışı !"));
        return;
    }
    if (msg::show(QStringLiteral("Tuş bilgilerini teraziye göndermek istediğinizden \r             "
                                 "     emin misiniz?"),
                  msg::Kind::Information, msg::Buttons::YesCancel) != msg::Answer::Yes)
        return;
    // An unknown MAKTIPI ends the action without a message, after the user has confirmed.
    const machinetypes::MachineType* type = machinetypes::find(m.asInt("MAKTIPI"));
    if (!type) return;
    const int group = nodeNumber / 1000, machine = nodeNumber % 1000;
    // The current time is the date this transfer sends; readTotals takes its date from the caller
    // instead.
    const QDateTime now = QDateTime::currentDateTime();
    switch (type->family) {
        case machinetypes::Family::AcBc4000: {
            // The AcBc4000 family serves two key layouts, and this flag tells SendKeys which one.
            const bool ac4000 = type->keys == machinetypes::KeyLayout::Ac4000;
            // Each key-sending run returns no outcome, so the recorded result comes from the
            // transfer.
            runTransfer<TTrnAcBc4000>(ctx, nodeNumber, clock, now, status::kKeys,
                                      [ac4000](TTrnAcBc4000& t, const ScaleKey& scale) {
                                          t.SendKeys(scale, ac4000);
                                          return std::optional<bool>();
                                      });
            break;
        }
        case machinetypes::Family::AstraXT:
            runTransfer<TTrnAstraXT>(ctx, nodeNumber, clock, now, status::kKeys,
                                     [](TTrnAstraXT& t, const ScaleKey& scale) {
                                         t.SendKeys(scale);
                                         return std::optional<bool>();
                                     });
            break;
        case machinetypes::Family::AClas:
        // AveryBerkel machines go through the AClas transfer as well.
        case machinetypes::Family::AveryBerkel:
            runTransfer<TTrnAClas>(ctx, nodeNumber, clock, now, status::kKeys,
                                   [](TTrnAClas& t, const ScaleKey& scale) {
                                       t.SendKeys(scale);
                                       return std::optional<bool>();
                                   });
            break;
        case machinetypes::Family::SerialLink: {
            const int dep = m.asInt("DEPKODU");
            // The AcBc3000 layout needs only the network and preset definitions, while the other
            // layouts write the whole set. && stops at the first file that fails, and then the
            // program is not called.
            if (type->keys == machinetypes::KeyLayout::AcBc3000) {
                if (CreNetworkDef_Olvado(ctx, -1, dep) && CrePresetDef_AcBc(ctx, group, machine))
                    callOlvadoForKeys(ctx, dep, group, machine);
            } else if (CreSysCfg(ctx) && CreFileDef(ctx) && CreGeneralDef(ctx) &&
                       CreNetworkDef_Olvado(ctx, -1, dep) && CreDefault(ctx) && CreInputDef(ctx) &&
                       CrePresetDef_Astra(ctx, group, machine)) {
                callOlvadoForKeys(ctx, dep, group, machine);
            }
            break;
        }
    }
}

void readTotals(const KoraContext& ctx, bool machineNode, int nodeNumber, const QDateTime& date,
                TransferClock* clock) {
    TKoraDM& dm = *ctx.KoraDM;
    if (!machineNode) {
        msg::show(QStringLiteral("Rapor almak için terazi seçimi yapmalısınız !"),
                  msg::Kind::Information, msg::Buttons::Ok);
        return;
    }
    if (!position(dm, nodeNumber)) return;
    DataSet& m = dm.IBTblDefs;
    if (m.asInt("NOTWORK") == 1) {
        msg::info(QStringLiteral("Terazi devre dışı !"));
        return;
    }
    if (msg::show(
            QStringLiteral(
                "Teraziden Rapor bilgisini almak istediğinizden \r                  emin misiniz?"),
            msg::Kind::Information, msg::Buttons::YesCancel) != msg::Answer::Yes)
        return;
    const int type = m.asInt("MAKTIPI");
    const machinetypes::MachineType* mt = machinetypes::find(type);
    // Types marked for totals read them over the network with GetReport, whose result becomes the
    // recorded outcome; the rest use the serial link program.
    if (mt && mt->totals) {
        runTransfer<TTrnAstraXT>(ctx, nodeNumber, clock, date, status::kTotals,
                                 [type](TTrnAstraXT& t, const ScaleKey& scale) {
                                     return std::optional<bool>(t.GetReport(scale, type));
                                 });
        return;
    }
    // Reading totals through the serial link needs only the totals definition file.
    if (!CreTotalsDef(ctx)) return;
    // The selected scale is read from the positioned row before the program runs.
    const status::ScaleId selected{m.asInt("SUBENO"), m.asInt("DEPKODU"), m.asInt("GRUPKODU"),
                                   m.asInt("MAKKODU")};
    RemoveOlvadoResults(ctx.MX100_Path);
    CallOlvado(ctx.MX100_Path);
    // The attempts are built from MX100_Path after the run, for the selected scale.
    scaleattempts::record(
        dm, scaleattempts::ofSerialTotals(dm, ctx.MX100_Path, selected, status::kByWindow));
}

}  // namespace treebuttons
