#pragma once

#include <QDateTime>
#include <QString>

class QWidget;
class TransferClock;
struct KoraContext;

// The work of the scale tree's buttons on a machine node: the key editor of its family, sending
// its stored key layout, and reading its sales totals, on the program's context. Each positions
// NETPARAM (the data module's IBTblDefs) on the machine first, as the transfers take the scale
// from there.
namespace treebuttons {

// TerGrupTVDblClick: the editor of the machine's type, modal.
void openKeyEditor(const KoraContext& ctx, int nodeNumber, QWidget* parent);

// BtnTusSendClick. clock: the transfers' clock (null: the standard one).
void sendKeys(const KoraContext& ctx, int nodeNumber, TransferClock* clock = nullptr);

// BtnRaporClick: machineNode false shows why nothing happens.
void readTotals(const KoraContext& ctx, bool machineNode, int nodeNumber, const QDateTime& date,
                TransferClock* clock = nullptr);

}  // namespace treebuttons
