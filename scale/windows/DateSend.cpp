/*
 * Handles the date button for one scale tree node. It positions the machine row of IBTblDefs and
 * stops on group nodes, disabled machines or a declined question. Otherwise the machine type's
 * flags pick the transfer, which runs in a local TransferWindow that is attached and shown before
 * sending. Each send that returns is recorded as a scale attempt, and a TransferError from any
 * step is shown and gives Failed.
 */
#include "scale/windows/DateSend.h"

#include "data/DataSet.h"
#include "data/KoraContext.h"
#include "data/MachineTypes.h"
#include "data/TKoraDM.h"
#include "scale/ScaleAttempts.h"
#include "scale/ScaleTree.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAstraXT.h"
#include "transfer/TransferError.h"
#include "transfer/windows/TransferWindow.h"
#include "ui/Messages.h"

namespace datesend {

Outcome BtnDateSendClick(const KoraContext& ctx, int nodeNumber, const QDateTime& when) {
    DataSet& netparam = ctx.KoraDM->IBTblDefs;
    // Node numbers are group * 1000 + machine, so a multiple of 1000 is a group node: 3000 stops
    // here, while 3012 goes on as machine 12 of group 3.
    if (nodeNumber % 1000 == 0 || !scaletree::positionNetParam(netparam, nodeNumber))
        return Outcome::NotMachine;
    if (netparam.asInt(QStringLiteral("NOTWORK")) == 1) {
        msg::show(QStringLiteral("Terazi devre dışı !"));
        return Outcome::Disabled;
    }
    const machinetypes::MachineType* type =
        machinetypes::find(netparam.asInt(QStringLiteral("MAKTIPI")));
    try {
        // The date flag is tested first, so a type with both flags gets only the date; a null type
        // or one with neither flag falls through to Nothing.
        if (type && type->date) {
            if (msg::show(QStringLiteral("Tarih bilgisini teraziye göndermek istediğinizden \r"
                                         "                  emin misiniz?"),
                          msg::Kind::Information, msg::Buttons::YesCancel) != msg::Answer::Yes)
                return Outcome::Declined;
            TransferSettings settings;
            settings.GroupCode = nodeNumber / 1000;
            settings.MachineCode = nodeNumber % 1000;
            settings.MachineDescription = netparam.asString(QStringLiteral("DESCRIPTION"));
            settings.DateToSend = when;
            // window is declared before t, so t, which holds its address, is destroyed first.
            TransferWindow window;
            TTrnAstraXT t(ctx, settings, &window);
            const ScaleKey scale = ScaleKey::of(netparam);
            window.attach(&t);
            window.show();
            t.FormShow();
            t.SendDate(scale);
            // Reached only when SendDate returns, success or not; a thrown TransferError skips the
            // record.
            scaleattempts::record(*ctx.KoraDM,
                                  scaleattempts::ofTransfer(t, status::kDate, status::kByWindow));
            return t.ErrorFlag ? Outcome::Failed : Outcome::Sent;
        }
        if (type && type->fonts) {
            if (msg::show(QStringLiteral("Türkçe fontları teraziye göndermek istediğinizden \r"
                                         "               emin misiniz?"),
                          msg::Kind::Information, msg::Buttons::YesCancel) != msg::Answer::Yes)
                return Outcome::Declined;
            TransferWindow window;
            TTrnAClas t(ctx, {}, &window);
            const ScaleKey scale = ScaleKey::of(netparam);
            window.attach(&t);
            window.show();
            t.FormShow();
            t.SendFonts(scale);
            scaleattempts::record(*ctx.KoraDM,
                                  scaleattempts::ofTransfer(t, status::kFonts, status::kByWindow));
            return t.ErrorFlag ? Outcome::Failed : Outcome::Sent;
        }
    } catch (const TransferError& e) {
        msg::error(e.message());
        return Outcome::Failed;
    }
    return Outcome::Nothing;
}

}  // namespace datesend
