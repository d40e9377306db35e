/*
 * Each presence test walks the NETPARAM rows, looks up the MAKTIPI of every machine row in
 * machinetypes and succeeds at the first type that matches. The TKoraDM overloads run the same
 * tests on a fresh cursor from OwnNetParam, so a caller's own position on the shared NETPARAM data
 * set is never disturbed.
 */
#include "comfiles/PresenceTests.h"
#include "data/DataSet.h"
#include "data/MachineTypes.h"
#include "data/TKoraDM.h"

namespace {

using machinetypes::Family;

// A machine row whose type `matches`; with needsProducer only one that runs the producer program.
template <class Match>
bool findMachine(DataSet& ds, Match matches, bool needsProducer = false) {
    // The walk always starts at the first row, so the cursor's earlier position has no effect on
    // the result.
    ds.first();
    while (!ds.eof()) {
        // Rows with MAKKODU of 0 or below are group rows and are skipped without any type lookup.
        if (ds.asInt("MAKKODU") > 0) {
            // A null MAKTIPI, or a number machinetypes::find does not know, gives nullptr, and
            // that row can never match.
            const machinetypes::MachineType* t =
                ds.isNull("MAKTIPI") ? nullptr : machinetypes::find(ds.asInt("MAKTIPI"));
            // PROD_EPROM is read only when needsProducer is set; otherwise the type test alone
            // decides.
            if (t && matches(*t) && (!needsProducer || ds.asInt("PROD_EPROM") == 1)) return true;
        }
        ds.next();
    }
    return false;
}

auto ofFamily(Family f) {
    return [f](const machinetypes::MachineType& t) { return t.family == f; };
}

bool producerType(const machinetypes::MachineType& t) {
    return t.producer;
}

bool onOwnCursor(const TKoraDM& dm, bool (*test)(DataSet&)) {
    // The unique_ptr from OwnNetParam is a temporary that lives until the end of this statement,
    // so the cursor is open for the whole test and is closed right after it.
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
bool AcBc4000_var(DataSet& ds) { return findMachine(ds, ofFamily(Family::AcBc4000)); }
bool Ac4000Urt_var(DataSet& ds) {
    // The result is kept before rewinding, because ds.first() moves the cursor the search left on
    // the match or past the end.
    const bool found = findMachine(ds, producerType, true);
    ds.first();
    return found;
}
bool ACBCAstra_var(DataSet& ds) { return findMachine(ds, ofFamily(Family::SerialLink)); }
bool AstraXT_var(DataSet& ds) { return findMachine(ds, ofFamily(Family::AstraXT)); }
bool AClas_var(DataSet& ds) { return findMachine(ds, ofFamily(Family::AClas)); }
bool Avery_var(DataSet& ds) { return findMachine(ds, ofFamily(Family::AveryBerkel)); }

bool AcBc4000_var(const TKoraDM& dm) { return onOwnCursor(dm, AcBc4000_var); }
bool Ac4000Urt_var(const TKoraDM& dm) { return onOwnCursor(dm, Ac4000Urt_var); }
bool ACBCAstra_var(const TKoraDM& dm) { return onOwnCursor(dm, ACBCAstra_var); }
bool AstraXT_var(const TKoraDM& dm) { return onOwnCursor(dm, AstraXT_var); }
bool AClas_var(const TKoraDM& dm) { return onOwnCursor(dm, AClas_var); }
bool Avery_var(const TKoraDM& dm) { return onOwnCursor(dm, Avery_var); }
// clang-format on
