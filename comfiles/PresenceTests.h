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
// The types asked are those of a family of machinetypes.
bool AcBc4000_var(DataSet& netparam);   // Ishida AC/BC 4000
bool Ac4000Urt_var(DataSet& netparam);  // a producer type (AC 4000) with PROD_EPROM = 1
bool ACBCAstra_var(DataSet& netparam);  // the serial link family
bool AstraXT_var(DataSet& netparam);    // Astra XT
bool AClas_var(DataSet& netparam);      // AClas
bool Avery_var(DataSet& netparam);      // Avery Berkel

// The same on the data module's NETPARAM, in its transaction, through a cursor of their own: the
// position of dm.IBTblDefs does not move.
bool AcBc4000_var(const TKoraDM& dm);
bool Ac4000Urt_var(const TKoraDM& dm);
bool ACBCAstra_var(const TKoraDM& dm);
bool AstraXT_var(const TKoraDM& dm);
bool AClas_var(const TKoraDM& dm);
bool Avery_var(const TKoraDM& dm);
