#pragma once

#include <memory>

class DataSet;
class TKoraDM;

// Which kinds of scale the database holds (MAKTIPI of NETPARAM).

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
