#pragma once

#include <QStringList>
#include <QVariantMap>

class DataSet;

// The unbound choices of the system parameters window: the eight list columns "&Kaydet" copies
// from their combo boxes, with the positions shown when a column is null.
struct SisParCombos {
    int pluGonTipi = 0;     // PLUGONTIPI, CmbOTOPLU
    int timeIntv = 0;       // TIME_INTV, ComboBoxTime
    int otoResendTime = 0;  // OTORESENDTIME, ComboBoxTerCTime
    int tarBarkTipi = 0;    // XTTARBARKTIPI, ComboTarBarkTipi
    int cntPosCode = 15;    // XTCNTPOSCODE, CmbCNTPosCode
    int wgtPosCode = 7;     // XTWGTPOSCODE, CmbWGTPosCode
    int cntAclas = 9;       // FUT_INT1, CmbCNTPLUPosCode
    int wgtAclas = 7;       // FUT_INT2, CmbWGTPLUPosCode

    // A null counted format means the pair was never saved: both formats take their defaults.
    static SisParCombos fromRow(DataSet& varParam);
    // The columns "&Kaydet" writes, XTONEORALL = 0 among them.
    QVariantMap columns() const;
};

// Every VARPARAM column the system parameters window reads or writes; a database that lacks one
// has to be updated before the window can open.
const QStringList& sisParColumns();
