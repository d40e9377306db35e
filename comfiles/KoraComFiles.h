#pragma once

#include <QString>

class DataSet;

// The unit that writes the files of the external communication programs and starts them, and
// answers which kinds of scale the database holds.

// The comms folder (with a trailing separator) and whether an AC 4000 runs the producer program;
// both set when the scale program's main window is first shown.
extern QString MX100_Path;
extern bool Ac4000_Urt_fl;

// Presence tests: walk NETPARAM from its first row and succeed at the first machine row
// (MAKKODU > 0) of the types asked; group rows never count. They leave the data set on the row
// where they stopped (the match, or past the last row); Ac4000Urt_var goes back to the first row.
bool AcBc4000_var(DataSet& netparam);   // MAKTIPI 0, 1
bool Ac4000Urt_var(DataSet& netparam);  // MAKTIPI 0 with PROD_EPROM = 1
bool ACBCAstra_var(DataSet& netparam);  // MAKTIPI 2, 4, 5
bool AstraXT_var(DataSet& netparam);    // MAKTIPI 3
bool AClas_var(DataSet& netparam);      // MAKTIPI 6
bool Avery_var(DataSet& netparam);      // MAKTIPI 7

// The same on the data module's NETPARAM (KoraDM->IBTblDefs).
bool AcBc4000_var();
bool Ac4000Urt_var();
bool ACBCAstra_var();
bool AstraXT_var();
bool AClas_var();
bool Avery_var();
