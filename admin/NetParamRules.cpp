/*
 * Numbers and finds groups and machines by scanning the whole NETPARAM data set from its first
 * row, and builds two warnings for the dialogs. The scans move the data set's cursor: GrupNoBul,
 * MakNoBul and a failed search leave it at the end, and a successful locateNode or
 * groupHasMachines leaves it on the match. A caller must therefore locate its row again
 * afterwards. duplicateAddressWarning runs its own query on a named connection and leaves the data
 * set alone.
 */
#include "admin/NetParamRules.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "admin/NetAddress.h"
#include "data/DataSet.h"

namespace netparam {

int GrupNoBul(DataSet& ds) {
    int greatest = -1;
    // Starting from -1 makes an empty table give 0. Groups 0, 1 and 4 give 5: gaps are not reused.
    for (ds.first(); !ds.eof(); ds.next()) greatest = std::max(greatest, ds.asInt("GRUPKODU"));
    return greatest + 1;
}

int MakNoBul(DataSet& ds, int grupkodu) {
    // Starting from 0 matches the group row's own MAKKODU 0. Machines 1, 2 and 5 give 6.
    int greatest = 0;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.asInt("GRUPKODU") == grupkodu) greatest = std::max(greatest, ds.asInt("MAKKODU"));
    return greatest + 1;
}

bool locateNode(DataSet& ds, int key) {
    // Key 3007 gives group 3, machine 7; key 3000 gives the group row.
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
    // Single-file mode with any branch other than 0.
    if (!multiFileMode && subeno != 0)
        return QStringLiteral(
                   "Tek dosya alımında bütün PLU'lar 0 nolu şubeye yazılır: %1 nolu şubedeki "
                   "terazilere PLU gönderilmez ! Grubu \"0-YOK\" altına alın ya da Import "
                   "parametrelerinden çoklu dosya alımını etkinleştirin.")
            .arg(subeno);
    // Multi-file mode with branch 0.
    if (multiFileMode && subeno == 0)
        return QStringLiteral(
            "Çoklu dosya alımında PLU'lar şubelerin kendi dosyalarından gelir: \"0-YOK\" "
            "altındaki terazilere PLU gönderilmez ! Grubu bir şubeye bağlayın ya da Import "
            "parametrelerinden tek dosya alımına geçin.");
    return QString();
}

QString netparam::duplicateAddressWarning(const QString& connectionName, int grupkodu, int makkodu,
                                          const QString& ip, int port) {
    // An address that does not parse gets no duplicate warning from this check.
    if (!netaddr::isValid(ip)) return QString();
    // Both sides are compared in plain form, so padded and unpadded spellings of one address
    // match.
    const QString address = netaddr::plain(ip.trimmed());
    QSqlQuery q(QSqlDatabase::database(connectionName));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT GRUPKODU, MAKKODU, IP, PORT, DESCRIPTION FROM NETPARAM "
                               "WHERE MAKKODU > 0 ORDER BY GRUPKODU, MAKKODU")))
        return QString();
    QStringList others;
    while (q.next()) {
        const int g = q.value(0).toInt(), m = q.value(1).toInt();
        // The machine's own stored row is skipped, so a machine is never reported as its own
        // duplicate.
        if (g == grupkodu && m == makkodu) continue;
        const QString other = q.value(2).toString().trimmed();
        if (!netaddr::isValid(other) || netaddr::plain(other) != address) continue;
        // The same address on another port is not counted.
        if (q.value(3).toInt() != port) continue;
        const QString description = q.value(4).toString().trimmed();
        // Each other machine is listed with its 1-based group, its stored machine number and its
        // description in quotes, if it has one, for example "2. grup 3. terazi".
        others << QStringLiteral("%1. grup %2. terazi%3")
                      .arg(g + 1)
                      .arg(m)
                      .arg(description.isEmpty() ? QString()
                                                 : QStringLiteral(" \"%1\"").arg(description));
    }
    if (others.isEmpty()) return QString();
    return QStringLiteral(
               "%1 adresi (port %2) başka bir terazide de kullanılıyor: %3. Bir "
               "teraziye tek bağlantı açılır: gönderim bu satırlara sırayla gönderir. "
               "Bir kopyalama hatasıysa adresi düzeltin !")
        .arg(address)
        .arg(port)
        .arg(others.join(QStringLiteral(", ")));
}
