#include "comfiles/KoraComFiles.h"
#include "data/AppSettings.h"

QString ScaleCommsFolder() {
    return Avery_var() ? app::mx100Folder() : app::DBPath();
}

QString AdminCommsFolder() {
    return ACBCAstra_var() ? app::DBPath() : app::mx100Folder();
}
