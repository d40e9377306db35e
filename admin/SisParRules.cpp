/*
 * Reads the eight combo-box columns of the system parameter row into SisParCombos, and turns them
 * back into the column map the window saves. sisParColumns() lists every column the window needs,
 * so a missing one can be found before it opens.
 */
#include "admin/SisParRules.h"

#include "admin/ParamRow.h"

namespace {

int listValue(DataSet& ds, const char* column, int whenNull) {
    const QVariant v = paramrow::read(ds, QString::fromLatin1(column));
    // A null column gives `whenNull`, and every caller here passes 0.
    return v.isNull() ? whenNull : v.toInt();
}

}  // namespace

SisParCombos SisParCombos::fromRow(DataSet& ds) {
    SisParCombos c;
    c.pluGonTipi = listValue(ds, "PLUGONTIPI", 0);
    c.timeIntv = listValue(ds, "TIME_INTV", 0);
    c.otoResendTime = listValue(ds, "OTORESENDTIME", 0);
    c.tarBarkTipi = listValue(ds, "XTTARBARKTIPI", 0);
    // The counted and weighed formats are one pair, and only the counted column is tested. When it
    // is null, both take 15 and 7 and the weighed column is not read. When it is set, a null
    // weighed column reads as 0.
    if (paramrow::read(ds, QStringLiteral("XTCNTPOSCODE")).isNull()) {
        c.cntPosCode = 15;
        c.wgtPosCode = 7;
    } else {
        c.cntPosCode = listValue(ds, "XTCNTPOSCODE", 0);
        c.wgtPosCode = listValue(ds, "XTWGTPOSCODE", 0);
    }
    // The same rule applies to the FUT_INT1 / FUT_INT2 pair, with 9 and 7 as the defaults.
    if (paramrow::read(ds, QStringLiteral("FUT_INT1")).isNull()) {
        c.cntAclas = 9;
        c.wgtAclas = 7;
    } else {
        c.cntAclas = listValue(ds, "FUT_INT1", 0);
        c.wgtAclas = listValue(ds, "FUT_INT2", 0);
    }
    return c;
}

QVariantMap SisParCombos::columns() const {
    // XTONEORALL has no field of its own and is always written as 0.
    return {{QStringLiteral("XTONEORALL"), 0},
            {QStringLiteral("TIME_INTV"), timeIntv},
            {QStringLiteral("XTCNTPOSCODE"), cntPosCode},
            {QStringLiteral("XTWGTPOSCODE"), wgtPosCode},
            {QStringLiteral("FUT_INT1"), cntAclas},
            {QStringLiteral("FUT_INT2"), wgtAclas},
            {QStringLiteral("XTTARBARKTIPI"), tarBarkTipi},
            {QStringLiteral("PLUGONTIPI"), pluGonTipi},
            {QStringLiteral("OTORESENDTIME"), otoResendTime}};
}

const QStringList& sisParColumns() {
    static const QStringList cols = {
        "OTO_TRANS",  "TIME_INTV",  "OTO_GONDER",    "OTORESEND",    "OTORESENDTIME", "MAGADI",
        "MAGADRES",   "FIATCHANGE", "XTTARBARKTIPI", "XTWGTPOSCODE", "XTCNTPOSCODE",  "FUT_INT1",
        "FUT_INT2",   "PLUGONTIPI", "SUBEKULLAN_FL", "DEPKULLAN_FL", "PLUFORDEPT",    "PLUFONT",
        "EXTRA1FONT", "EXTRA2FONT", "EXTRA3FONT",    "MAGAZAFONT",   "XTONEORALL"};
    return cols;
}
