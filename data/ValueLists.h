#pragma once

#include <QString>
#include <QStringList>

// The item texts of the lists the windows show; a list column stores the zero-based position.
namespace lists {

const QStringList& intervals();           // TIME_INTV, OTORESENDTIME
int intervalSeconds(int value);           // 10 … 1800; 0 for a value outside the list
const QStringList& dateTypes();           // DEFTARIHTIPI, TARIHTIPI
const QStringList& barcodeTypes();        // XTTARBARKTIPI, BARTYPE (with the empty seventh item)
const QStringList& aclasFormats();        // FUT_INT1, FUT_INT2, FUTPLU_INT1
const QStringList& ishidaNetFormats();    // XTWGTPOSCODE, XTCNTPOSCODE, POSCODE
const QStringList& ac3000WeighedFormats();  // ISHIDA_TARTILI
const QStringList& ac3000CountedFormats();  // ISHIDA_ADETLI
const QStringList& pluRefreshModes();     // PLU_REFRESH
const QStringList& pluNumbering();        // PLU_AUTO
const QStringList& priceConversions();    // DIV100
const QStringList& departmentSources();   // DEP_KULLAN
const QStringList& sendChoices();         // PLUGONTIPI
const QStringList& ishidaFormatModes();   // ISHIDA_FORMAT
const QStringList& reportAmounts();       // RAP_TUTAR
const QStringList& priceDivisors();       // FIAT_BOLEN of NETPARAM

}  // namespace lists
