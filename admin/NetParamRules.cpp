#include "admin/NetParamRules.h"

#include <algorithm>

#include "data/DataSet.h"

namespace netparam {

int GrupNoBul(DataSet& ds) {
    int greatest = -1;
    for (ds.first(); !ds.eof(); ds.next()) greatest = std::max(greatest, ds.asInt("GRUPKODU"));
    return greatest + 1;
}

int MakNoBul(DataSet& ds, int grupkodu) {
    int greatest = 0;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.asInt("GRUPKODU") == grupkodu) greatest = std::max(greatest, ds.asInt("MAKKODU"));
    return greatest + 1;
}

bool locateNode(DataSet& ds, int key) {
    const int grup = key / 1000, mak = key % 1000;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.asInt("GRUPKODU") == grup && ds.asInt("MAKKODU") == mak) return true;
    return false;
}

bool groupHasMachines(DataSet& ds, int grupkodu) {
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.asInt("GRUPKODU") == grupkodu && ds.asInt("MAKKODU") > 0) return true;
    return false;
}

}  // namespace netparam

QString netparam::importBranchWarning(bool multiFileMode, int subeno) {
    if (!multiFileMode && subeno != 0)
        return QStringLiteral(
                   "Tek dosya alımında bütün PLU'lar 0 nolu şubeye yazılır: %1 nolu şubedeki "
                   "terazilere PLU gönderilmez ! Grubu \"0-YOK\" altına alın ya da Import "
                   "parametrelerinden çoklu dosya alımını etkinleştirin.")
            .arg(subeno);
    if (multiFileMode && subeno == 0)
        return QStringLiteral(
            "Çoklu dosya alımında PLU'lar şubelerin kendi dosyalarından gelir: \"0-YOK\" "
            "altındaki terazilere PLU gönderilmez ! Grubu bir şubeye bağlayın ya da Import "
            "parametrelerinden tek dosya alımına geçin.");
    return QString();
}
