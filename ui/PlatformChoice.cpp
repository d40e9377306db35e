/*
 * Sets QT_QPA_PLATFORM to offscreen before the application starts, unless a platform is already
 * named.
 */
#include "ui/PlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>

namespace platformchoice {

bool noDisplay() {
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool chooseOffscreenWhenHeadless(bool unattended) {
    // A platform already named wins, even when no display exists.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return false;
    if (!unattended && !noDisplay()) return false;
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    return true;
}

}  // namespace platformchoice
