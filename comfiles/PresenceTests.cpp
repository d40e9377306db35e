#include <initializer_list>

#include "comfiles/PresenceTests.h"
#include "data/DataSet.h"
#include "data/TKoraDM.h"

namespace {

bool findMachine(DataSet& ds, std::initializer_list<int> types, bool needsProducer = false) {
    ds.first();
    while (!ds.eof()) {
        if (ds.asInt("MAKKODU") > 0) {
            const int t = ds.asInt("MAKTIPI");
            bool match = false;
            for (int x : types) match = match || (!ds.isNull("MAKTIPI") && t == x);
            if (match && (!needsProducer || ds.asInt("PROD_EPROM") == 1)) return true;
        }
        ds.next();
    }
    return false;
}

bool onOwnCursor(const TKoraDM& dm, bool (*test)(DataSet&)) {
    return test(*OwnNetParam(dm));
}

}  // namespace

std::unique_ptr<DataSet> OwnNetParam(const TKoraDM& dm) {
    auto ds = std::make_unique<DataSet>(QStringLiteral("NETPARAM walk"), QStringLiteral("NETPARAM"),
                                        dm.transParamConnection());
    ds->open();
    return ds;
}

// One line each: the list reads as a table.
// clang-format off
bool AcBc4000_var(DataSet& ds) { return findMachine(ds, {0, 1}); }
bool Ac4000Urt_var(DataSet& ds) {
    const bool found = findMachine(ds, {0}, true);
    ds.first();
    return found;
}
bool ACBCAstra_var(DataSet& ds) { return findMachine(ds, {2, 4, 5}); }
bool AstraXT_var(DataSet& ds) { return findMachine(ds, {3}); }
bool AClas_var(DataSet& ds) { return findMachine(ds, {6}); }
bool Avery_var(DataSet& ds) { return findMachine(ds, {7}); }

bool AcBc4000_var(const TKoraDM& dm) { return onOwnCursor(dm, AcBc4000_var); }
bool Ac4000Urt_var(const TKoraDM& dm) { return onOwnCursor(dm, Ac4000Urt_var); }
bool ACBCAstra_var(const TKoraDM& dm) { return onOwnCursor(dm, ACBCAstra_var); }
bool AstraXT_var(const TKoraDM& dm) { return onOwnCursor(dm, AstraXT_var); }
bool AClas_var(const TKoraDM& dm) { return onOwnCursor(dm, AClas_var); }
bool Avery_var(const TKoraDM& dm) { return onOwnCursor(dm, Avery_var); }
// clang-format on
