#pragma once

#include "data/KoraContext.h"

class TKoraDM;

// KORA.CMD of the Avery Berkel comms program, in the comms folder MX100_Path of the context, in
// the form and with the failure message of the control files (BerkelControlFiles.h).

// Creates KORA.CMD with one APL record per PLU of department `department` (all when <= 0),
// only RECCHANGED = 1 ones when changedOnly; every branch.
bool CrePluDef_Berkel(const KoraContext& ctx, int department, bool changedOnly);
// Appends one SPD record per DELETEDPLU row to KORA.CMD. The rows stay: they leave the table
// (RemoveDelDef_Berkel) only once the comms program that carries them has been started, so a
// run that never started loses no deletion. The department index is not used.
bool CreDelDef_Berkel(const KoraContext& ctx, int department = 0);
// Deletes the DELETEDPLU rows that the last CreDelDef_Berkel wrote (in the running transaction).
void RemoveDelDef_Berkel(TKoraDM& dm);
