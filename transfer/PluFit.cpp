/*
 * Maps a stored machine type to one of the three network scale families and asks that family's PLU
 * record builder which columns it would refuse. refused builds a record it throws away, keeping
 * only the Fit it fills, so the editor's check and a sending run the same code.
 */
#include "transfer/PluFit.h"

#include "data/MachineTypes.h"
#include "transfer/AClasRecords.h"
#include "transfer/AcBc4000Records.h"

namespace plufit {

Family familyOf(int makTipi) {
    const machinetypes::MachineType* t = machinetypes::find(makTipi);
    if (!t) return Family::None;
    // SerialLink and AveryBerkel types give None, as does a type that find does not know.
    switch (t->family) {
        case machinetypes::Family::AcBc4000:
            return Family::AcBc4000;
        case machinetypes::Family::AstraXT:
            return Family::AstraXT;
        case machinetypes::Family::AClas:
            return Family::AClas;
        case machinetypes::Family::SerialLink:
        case machinetypes::Family::AveryBerkel:
            break;
    }
    return Family::None;
}

QString familyName(Family family) {
    switch (family) {
        case Family::AstraXT:
            return QStringLiteral("Astra XT");
        case Family::AcBc4000:
            return QStringLiteral("Ac/Bc 4000");
        case Family::AClas:
            return QStringLiteral("AClas");
        case Family::None:
            break;
    }
    return QString();
}

// None builds nothing and so returns an empty list, the same as a PLU that fits.
QStringList refused(Family family, const PluFields& f) {
    enc::Fit fit;
    switch (family) {
        case Family::AstraXT:
            astraxt::PluRecord(f, QVariant(), &fit);
            break;
        case Family::AcBc4000:
            acbc::PluLine(f, acbc::PluExtras(), &fit);
            break;
        case Family::AClas:
            aclas::PluRecord(f, &fit);
            break;
        case Family::None:
            break;
    }
    return fit.refused;
}

}  // namespace plufit
