/*
 * Picks each program's comms folder by which scale types the data module's NETPARAM holds.
 */
#include "comfiles/CommsFolder.h"
#include "comfiles/PresenceTests.h"
#include "data/AppSettings.h"

QString ScaleCommsFolder(const TKoraDM& dm) {
    return Avery_var(dm) ? app::mx100Folder() : app::DBPath();
}

QString AdminCommsFolder(const TKoraDM& dm) {
    return ACBCAstra_var(dm) ? app::DBPath() : app::mx100Folder();
}
