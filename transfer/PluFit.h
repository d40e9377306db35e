#pragma once

#include <QString>
#include <QStringList>

#include "transfer/AstraXTRecords.h"

// Which values of a PLU the record of each network scale family cannot carry as stored, asked of
// the record builders themselves: what the editor refuses is exactly what a sending would leave
// out.
namespace plufit {

enum class Family { AstraXT, AcBc4000, AClas, None };

// The family of a machine type (machinetypes) for the network families; None for the others.
Family familyOf(int makTipi);
QString familyName(Family family);

// The columns of `f` that family's PLU record refuses (empty: it goes exactly as stored).
QStringList refused(Family family, const PluFields& f);

}  // namespace plufit
