#pragma once

#include <QDateTime>
#include <QString>

class QWidget;
class TKoraDM;
class TransferClock;

// The work of the scale tree's buttons on a machine node: the key editor of its family, sending
// its stored key layout, and reading its sales totals. Each positions NETPARAM (the data module's
// IBTblDefs) on the machine first, as the transfers take the scale from there.
namespace treebuttons {

// TerGrupTVDblClick: the editor of the machine's type, modal.
void openKeyEditor(TKoraDM& dm, int nodeNumber, const QString& commsFolder, QWidget* parent);

// BtnTusSendClick. clock: the transfers' clock (null: the standard one).
void sendKeys(TKoraDM& dm, int nodeNumber, TransferClock* clock = nullptr);

// BtnRaporClick: machineNode false shows why nothing happens.
void readTotals(TKoraDM& dm, bool machineNode, int nodeNumber, const QDateTime& date,
                TransferClock* clock = nullptr);

}  // namespace treebuttons
