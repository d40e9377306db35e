/*
 * Names and titles the shared network machine dialog for an ACLAS scale, passing false for the
 * EPROM box.
 */
#include "admin/windows/TFormAClasTan.h"

TFormAClasTan::TFormAClasTan(QWidget* parent)
    : NetworkMachineDialog(QStringLiteral("FormAClasTan"), QStringLiteral("AClas tanıtımı"), false,
                           parent) {}
