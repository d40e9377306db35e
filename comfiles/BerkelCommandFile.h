#pragma once

#include <QVariantList>
#include <QVector>

#include "data/KoraContext.h"

class TKoraDM;

// KORA.CMD of the Avery Berkel comms program, in the comms folder MX100_Path of the context, in
// the form and with the failure message of the control files (BerkelControlFiles.h).

// Creates KORA.CMD with one APL record per PLU of department `department` (all when <= 0),
// only RECCHANGED = 1 ones when changedOnly; every branch.
bool CrePluDef_Berkel(const KoraContext& ctx, int department, bool changedOnly);
// The DELETEDPLU rows (SUBENO, PLUNO) a CreDelDef_Berkel wrote; the run that wrote them keeps
// them until it knows whether the comms program started.
struct BerkelDeletions {
    QVector<QVariantList> keys;
};
// Appends one SPD record per DELETEDPLU row to KORA.CMD and sets `written` to those rows (empty
// when the file fails). The rows stay: they leave the table (RemoveDelDef_Berkel) only once the
// comms program that carries them has been started, so a run that never started loses no
// deletion. The department index is not used.
bool CreDelDef_Berkel(const KoraContext& ctx, BerkelDeletions& written, int department = 0);
// Deletes the DELETEDPLU rows of `written` (in the running transaction).
void RemoveDelDef_Berkel(TKoraDM& dm, const BerkelDeletions& written);
