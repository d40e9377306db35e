#pragma once

#include <QString>
#include <QVector>
#include <memory>

#include "comfiles/ComFile.h"
#include "data/KoraContext.h"

class DataSet;
class TKoraDM;

// The unit that writes the files of the external communication programs and starts them, and
// answers which kinds of scale the database holds.
//
// Files. Every file lies in the comms folder MX100_Path of the context its writer is handed and
// is plain Windows-1254 text with CR LF after every line (the last included) and no byte-order
// mark; names are matched without regard to case (ComFile). A file that cannot be created or
// written shows name + " adlı dosya yaratımında hata !" and its writer returns false: the caller
// ends its whole sequence there (no later file, no program started). Database errors surface as
// DbError.
//
// Machine types served here (MAKTIPI of NETPARAM):
// - Avery Berkel is type 7 and nothing else, the type the presence test Avery_var and the
//   programs' scale trees know. No type tells the GM and Mosaic series apart, so NETWORK.CTL
//   writes every Avery Berkel group as the GM series (" GM  "); the Mosaic group label (" MOS ")
//   is never written, as no code stands for that series. Types 4 and 5 are the Ishida AC/BC 3000
//   and never reach NETWORK.CTL.
// - The serial link (NETWORK.DEF) lists machine types 2, 4 and 5, the set ACBCAstra_var tests and
//   the only scales Olvado can serve; network scales (0, 1) are not listed, so every record
//   carries the serial form of the description ("] Div:[0000]").

// NETPARAM in the data module's transaction on a cursor of its own, open: a walk over it leaves
// the shared IBTblDefs where its window put it.
std::unique_ptr<DataSet> OwnNetParam(const TKoraDM& dm);

// Presence tests: walk NETPARAM from its first row and succeed at the first machine row
// (MAKKODU > 0) of the types asked; group rows never count. They leave the data set on the row
// where they stopped (the match, or past the last row); Ac4000Urt_var goes back to the first row.
bool AcBc4000_var(DataSet& netparam);   // MAKTIPI 0, 1
bool Ac4000Urt_var(DataSet& netparam);  // MAKTIPI 0 with PROD_EPROM = 1
bool ACBCAstra_var(DataSet& netparam);  // MAKTIPI 2, 4, 5
bool AstraXT_var(DataSet& netparam);    // MAKTIPI 3
bool AClas_var(DataSet& netparam);      // MAKTIPI 6
bool Avery_var(DataSet& netparam);      // MAKTIPI 7

// The same on the data module's NETPARAM, in its transaction, through a cursor of their own: the
// position of dm.IBTblDefs does not move.
bool AcBc4000_var(const TKoraDM& dm);
bool Ac4000Urt_var(const TKoraDM& dm);
bool ACBCAstra_var(const TKoraDM& dm);
bool AstraXT_var(const TKoraDM& dm);
bool AClas_var(const TKoraDM& dm);
bool Avery_var(const TKoraDM& dm);

// The comms folder each program uses (with a trailing separator); app::mx100Folder() stands for
// C:\MX100\. Scale program: that folder when NETPARAM holds an Avery Berkel scale (Avery_var),
// else the program folder. Administration program: the program folder when NETPARAM holds a
// serial-link scale (ACBCAstra_var), else the MX100 folder. Both read NETPARAM of `dm`.
QString ScaleCommsFolder(const TKoraDM& dm);
QString AdminCommsFolder(const TKoraDM& dm);

// Machine types of the two links (see above).
constexpr int kAveryBerkelType = 7;
bool isSerialLinkType(int maktipi);  // 2, 4, 5

// --- Text routines -------------------------------------------------------------------------

// Formats a number against a mask of '0' and '#': right-aligned in a field as wide as the mask
// (with two decimals when the mask holds a '.'), then digits are kept and any other character
// becomes "0" under a mask '0' and nothing otherwise. "00000#" turns 42 into 000042,
// "####0000.00" turns 12.5 into 001250. The sign is lost; a wider value keeps all its digits.
QString MaskNum(const QString& mask, int value);
QString MaskNum(const QString& mask, qint64 value);
QString MaskNum(const QString& mask, double value);  // rounded when the mask has no '.'
// Removes commas, asterisks, semicolons and exclamation marks.
QString CleanText(const QString& text);
// Raises the letters a to z only; every other character stays.
QString UpperAZ(const QString& text);

// Opens the file through `TF`: created anew, or appended to when Append_fl (the file must exist).
// One leading backslash of the name is dropped. On failure shows the file message, false.
bool AssFile(ComFile& TF, const QString& FileNameStr, bool Append_fl);

// --- Avery Berkel control files (comms folder) ---------------------------------------------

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

// --- Avery Berkel command file and comms run -----------------------------------------------

// Creates KORA.CMD with one APL record per PLU of department `department` (all when <= 0),
// only RECCHANGED = 1 ones when changedOnly; every branch.
bool CrePluDef_Berkel(const KoraContext& ctx, int department, bool changedOnly);
// Appends one SPD record per DELETEDPLU row to KORA.CMD. The rows stay: they leave the table
// (RemoveDelDef_Berkel) only once the comms program that carries them has been started, so a
// run that never started loses no deletion. The department index is not used.
bool CreDelDef_Berkel(const KoraContext& ctx, int department = 0);
// Deletes the DELETEDPLU rows that the last CreDelDef_Berkel wrote (in the running transaction).
void RemoveDelDef_Berkel(TKoraDM& dm);
// Starts Rt_Comms.EXE in the comms folder without waiting, Rt_Comms.TXT deleted first. False
// (with a message) when the comms folder does not exist or the program could not be started.
// An empty folder stands for the current one.
bool CallBerkel(const QString& commsFolder);
// Starts `Progname` (relative names are taken in `workDir`, found without regard to case) with
// `Params`, current folder `workDir`, and returns at once: above 31 when it started, 2 when the
// program file does not exist, 11 when it exists but could not be started.
int RunEXECOM(const QString& Progname, const QString& Params, const QString& workDir = QString());

// --- Serial link (Olvado) ------------------------------------------------------------------

// NETWORK.DEF: the serial-link scales of branch `branch` and department `department` (each
// negative for all). A scale the serial link program cannot serve (a port beyond COM35, more
// than 16 scales in one file) is refused with a message, and nothing is written. `port` (the
// PORT column, COM1 = 0) keeps only the scales on that serial port; negative for all.
bool CreNetworkDef_Olvado(const KoraContext& ctx, int branch, int department, int port = -1);
// The serial ports (PORT column values, ascending) of the serial-link scales of `branch` and
// `department` (each negative for all).
QVector<int> SerialLinkPorts(TKoraDM& dm, int branch, int department);
// The branches (SUBENO, ascending) that have a serial-link scale of department `department`
// (negative for all).
QVector<int> SerialLinkBranches(TKoraDM& dm, int department);
// A scale NETWORK.DEF lists, by its NETPARAM key.
struct SerialLinkScale {
    int branch = 0, department = 0, group = 0, machine = 0;
};
// The scales CreNetworkDef_Olvado(branch, department, port) lists, record number 1 first.
QVector<SerialLinkScale> SerialLinkScales(TKoraDM& dm, int branch, int department, int port = -1);
// One line of Olvado.Results: what the serial link program's last run did for record `entry`
// of NETWORK.DEF.
struct SerialLinkResult {
    int entry = 0;
    bool ok = false;
    int rows = 0;   // command rows meant for the scale
    int taken = 0;  // rows it took
    QString reason;
};
// Olvado.Results of the comms folder (empty when there is none); RemoveOlvadoResults before a
// run, so that an old file never passes for the run's.
QVector<SerialLinkResult> ReadOlvadoResults(const QString& commsFolder);
void RemoveOlvadoResults(const QString& commsFolder);
// The highest serial port number (COMn) and the number of scales the serial link program serves
// from one NETWORK.DEF.
constexpr int kOlvadoMaxPort = 35;
constexpr int kOlvadoMaxScales = 16;
// Writes Olvado.INI, then Kora.CMD with one APL record per priced PLU of branch b (all when
// negative), department d + 1 (all when d negative), only changed ones when c.
bool CrePluDef_Olvado(const KoraContext& ctx, int b, int d, bool c);
// KORA.CMD with the preset records of one AC/BC 3000 scale (15 sheets of 176 keys; a sheet
// without rows writes nothing).
bool CrePresetDef_AcBc(const KoraContext& ctx, int g, int m);
// KORA.CMD with the preset records of one Astra serial scale (positions 1-44 except 17).
bool CrePresetDef_Astra(const KoraContext& ctx, int g, int m);
// KORA.CMD holding the one GETTOTALS record.
bool CreTotalsDef(const KoraContext& ctx);
// Searches the PRESETDEFS data set from its first row for the key (g, m, sheet s, key k) and
// leaves the cursor on it. (CrePresetDef_AcBc finds a sheet's keys in one walk, to the same end.)
bool FindPreset(DataSet& presets, int g, int m, int s, int k);
// Starts the serial link program with the comms folder as its current folder and waits for it.
// True on exit code 0 or 33; otherwise a message and false. An empty folder stands for the
// current one.
bool CallOlvado(const QString& commsFolder);
// One run of the serial link program for CallOlvadoRuns.
struct OlvadoRun {
    QString folder;   // its current folder, holding its own files
    QString lane;     // the serial line it works on: runs of one lane follow one another
    bool ok = false;  // set by CallOlvadoRuns: it ended with exit code 0 or 33
};
// Runs the serial link program (found as CallOlvado finds it for `commsFolder`) once in the
// folder of every run: the first run of every lane at once, each next run of a lane when the one
// before it ended, in the order given. Waits for all with the event loop running; a stop request
// (SIGTERM, SIGINT) ends every run that is going (terminated, killed after 5 s) and starts no
// more. A run that fails is said with a message as CallOlvado says it.
void CallOlvadoRuns(const QString& commsFolder, QVector<OlvadoRun>& runs);
// Starts `program` with `params` in `workDir` and waits without limit: the low byte of the exit
// code, 255 when the program crashed, 2 when the program file does not exist, 5 when it exists
// but could not be started.
int RunEXEWait(const QString& program, const QString& params, const QString& workDir = QString());
// The serial link program to start for a comms folder: Olvado.EXE or Olvado there (any case),
// else Olvado (Olvado.exe on Windows) in `besideDir`; empty when there is none.
QString OlvadoProgram(const QString& commsFolder, const QString& besideDir);
