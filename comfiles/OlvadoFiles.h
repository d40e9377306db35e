#pragma once

#include <QString>
#include <QVector>

#include "data/KoraContext.h"

class DataSet;
class TKoraDM;

// The files of the serial link program (Olvado), in the comms folder MX100_Path of the context,
// in the form and with the failure message of the control files (BerkelControlFiles.h).
//
// The serial link (NETWORK.DEF) lists the machine types of the serial link family
// (machinetypes), the set ACBCAstra_var tests and the only scales Olvado can serve; network
// scales are not listed, so every record carries the serial form of the description
// ("] Div:[0000]").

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
