#pragma once

#include <QString>

#include "comfiles/ComFile.h"
#include "data/KoraContext.h"

// The control files of the Avery Berkel comms program, in the comms folder MX100_Path of the
// context each writer is handed. Every file is plain Windows-1254 text with CR LF after every
// line (the last included) and no byte-order mark; names are matched without regard to case
// (ComFile). A file that cannot be created or written shows name + " adlı dosya yaratımında
// hata !" and its writer returns false: the caller ends its whole sequence there (no later file,
// no program started). Database errors surface as DbError.
//
// Avery Berkel is the one machine type of that family (machinetypes), the type the presence test
// Avery_var and the programs' scale trees know. No type tells the GM and Mosaic series apart, so
// NETWORK.CTL writes every Avery Berkel group as the GM series (" GM  "); the Mosaic group label
// (" MOS ") is never written, as no code stands for that series. The Ishida AC/BC 3000 types
// never reach NETWORK.CTL.

// Opens the file through `TF`: created anew, or appended to when Append_fl (the file must exist).
// One leading backslash of the name is dropped. On failure shows the file message, false.
bool AssFile(ComFile& TF, const QString& FileNameStr, bool Append_fl);

bool CreSysCfg(const KoraContext& ctx);      // SYSCFG.CTL
bool CreFileDef(const KoraContext& ctx);     // FILEDEF.CTL
bool CreSelectDef(const KoraContext& ctx);   // SELECT.CTL
bool CreGeneralDef(const KoraContext& ctx);  // GENERAL.CTL
// NETWORK.CTL; Admin_fl leaves out the group lines
bool CreNetworkDef_Berkel(const KoraContext& ctx, bool Admin_fl);
bool CreDefault(const KoraContext& ctx);   // DEFAULT.CTL
bool CreInputDef(const KoraContext& ctx);  // INPUT.TPL, blocks by the VARPARAM flags

// The control files of an Avery Berkel send, in their order: SysCfg, FileDef, SelectDef,
// GeneralDef, NetworkDef_Berkel(false), Default, InputDef. Stops at the first failure.
bool CreBerkelControlFiles(const KoraContext& ctx);
// The control files of an Astra serial key send: SysCfg, FileDef, GeneralDef,
// NetworkDef_Olvado(-1, depkodu), Default, InputDef. Stops at the first failure.
bool CreAstraKeyControlFiles(const KoraContext& ctx, int depkodu);
