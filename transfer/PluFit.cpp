#include "transfer/PluFit.h"

#include "transfer/AClasRecords.h"
#include "transfer/AcBc4000Records.h"

namespace plufit {

Family familyOf(int makTipi) {
    switch (makTipi) {
        case 0:
        case 1:
            return Family::AcBc4000;
        case 3:
            return Family::AstraXT;
        case 6:
            return Family::AClas;
        default:
            return Family::None;
    }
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
