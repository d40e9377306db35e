/*
 * Names and titles the shared network machine dialog for AC/BC 4000 and Astra XT scales, passing
 * true for the EPROM box.
 */
#include "admin/windows/TFormAstraTan.h"

TFormAstraTan::TFormAstraTan(QWidget* parent)
    : NetworkMachineDialog(QStringLiteral("FormAstraTan"),
                           QStringLiteral("Ac/Bc 4000 ve AstraXT tanımı"), true, parent) {}
