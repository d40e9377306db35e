/*
 * Turns NETPARAM rows into the administration tree. readRows reads every row ordered by group and
 * machine number, and build walks them once: each row with MAKKODU 0 becomes a top-level node, and
 * each machine row goes under the most recent such node. Node texts come from groupText and
 * machineText, which pick their layout by the Kind that kindOf derives from the machine type's
 * family. A machine whose kind is None gets empty text and is dropped. Because build relies on
 * each group row coming before its machines, it expects rows in the readRows order.
 */
#include "admin/AdminTree.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/DbError.h"
#include "data/MachineTypes.h"

namespace admintree {

// Maps a type number to its Kind through the family recorded for it in machinetypes. A type that
// find does not know gives None, and so does a family value outside the switch, through the final
// return.
Kind kindOf(int t) {
    const machinetypes::MachineType* m = machinetypes::find(t);
    if (!m) return Kind::None;
    switch (m->family) {
        case machinetypes::Family::SerialLink:
            return Kind::Serial;
        case machinetypes::Family::AcBc4000:
        case machinetypes::Family::AstraXT:
            return Kind::Network;
        case machinetypes::Family::AClas:
            return Kind::AClas;
        case machinetypes::Family::AveryBerkel:
            return Kind::Avery;
    }
    return Kind::None;
}

QString typeName(int t) {
    return machinetypes::caption(t);
}

int typeCount() {
    return machinetypes::all().size();
}

// Gives 0 both for an unknown type and for a type whose record carries port 0; beginMachine then
// leaves PORT unset.
int defaultPort(int t) {
    const machinetypes::MachineType* m = machinetypes::find(t);
    return m ? m->defaultPort : 0;
}

// grupkodu and depkodu are stored 0-based and shown 1-based. For example, grupkodu 2, depkodu 0
// and subeno 5 give "3. Terazi Grubu : [name] [Şube No : 5 - Dep.:1]".
QString groupText(int grupkodu, int makTipi, int subeno, int depkodu) {
    return QStringLiteral("%1. Terazi Grubu : [%2] [Şube No : %3 - Dep.:%4]")
        .arg(grupkodu + 1)
        .arg(typeName(makTipi))
        .arg(subeno)
        .arg(depkodu + 1);
}

QString groupText(const MachineRow& r) {
    return groupText(r.grupkodu, r.maktipi, r.subeno, r.depkodu);
}

// Pads the description to at least 25 characters so the bracketed part of machine texts lines up.
// leftJustified does not cut here, so a longer description pushes the bracket to the right. An
// empty description gives the fixed word instead.
QString namePart(const QString& description) {
    if (description.isEmpty()) return QStringLiteral(" Terazi ");
    return QLatin1Char(' ') + description.leftJustified(25, QLatin1Char(' ')) + QLatin1Char(' ');
}

QString machineText(const MachineRow& r) {
    const QString head = QString::number(r.makkodu) + QLatin1Char('.') + namePart(r.description);
    // For Serial, PORT holds the COM number minus one, so port 0 shows "COM 1". The IP column
    // holds the stored line settings text, not an address.
    switch (kindOf(r.maktipi)) {
        case Kind::Serial:
            return head + QStringLiteral(": [ COM %1 : %2] ").arg(r.port + 1).arg(r.ip);
        case Kind::Network:
        case Kind::AClas:
            // NOTWORK 1 adds the disabled mark after the closing bracket; any other value shows
            // the bracket alone.
            return head + QStringLiteral(": [ %1 : %2").arg(r.ip, QString::number(r.timeout)) +
                   (r.notwork == 1 ? QStringLiteral("]    DEVRE DIŞI !  ") : QStringLiteral("]"));
        case Kind::Avery: {
            // ISNO 0 means host, and its HOSTNO is stored 0-based and shown plus one. Otherwise
            // the slave number and, below, PORT are shown as stored.
            const QString role = r.isno == 0 ? QStringLiteral("Host %1").arg(r.hostno + 1)
                                             : QStringLiteral("Slave %1").arg(r.slaveno);
            return head +
                   QStringLiteral(": [ %1 ] [%2 : %3 ] ").arg(role, r.ip, QString::number(r.port));
        }
        case Kind::None:
            break;
    }
    // Kind::None ends here with an empty text, which build takes as the sign to leave the row out.
    return QString();
}

std::vector<Node> build(const std::vector<MachineRow>& rows) {
    std::vector<Node> top;
    top.reserve(64);
    int lastGroup = -1;
    for (const MachineRow& r : rows) {
        // A row with MAKKODU 0 is a group row. Its key is grupkodu * 1000, so group 3 gets 3000
        // and its machine 7 gets 3007.
        if (r.makkodu == 0) {
            Node g;
            g.key = r.grupkodu * 1000;
            g.text = groupText(r);
            top.push_back(std::move(g));
            // Keeps an index rather than a reference, because an index stays valid when later
            // push_back calls grow top.
            lastGroup = static_cast<int>(top.size()) - 1;
            continue;
        }
        QString text = machineText(r);
        if (text.isEmpty()) continue;
        Node m;
        m.key = r.grupkodu * 1000 + r.makkodu;
        m.image = 1;
        m.text = std::move(text);
        // Attachment goes by position only, not by grupkodu. A machine row goes under whichever
        // group row came last, or to the top level if none came before it.
        if (lastGroup < 0)
            top.push_back(std::move(m));
        else
            top[lastGroup].children.push_back(std::move(m));
    }
    return top;
}

// Columns are looked up by name once, so the column order of select * does not matter.
std::vector<MachineRow> readRows(const QString& connectionName) {
    QSqlQuery q(QSqlDatabase::database(connectionName));
    // Forward-only, since the rows are read once, in order.
    q.setForwardOnly(true);
    // A failed query throws DbError carrying the database's own text, and no rows are returned.
    if (!q.exec(QStringLiteral("select * from NETPARAM ORDER BY GRUPKODU,MAKKODU")))
        throw DbError(q.lastError().databaseText());
    const QSqlRecord rec = q.record();
    const int cSube = rec.indexOf("SUBENO"), cDep = rec.indexOf("DEPKODU"),
              cGrup = rec.indexOf("GRUPKODU"), cMak = rec.indexOf("MAKKODU"),
              cTip = rec.indexOf("MAKTIPI"), cIp = rec.indexOf("IP"), cPort = rec.indexOf("PORT"),
              cTime = rec.indexOf("TIMEOUT"), cNot = rec.indexOf("NOTWORK"),
              cIs = rec.indexOf("ISNO"), cHost = rec.indexOf("HOSTNO"),
              cSlave = rec.indexOf("SLAVENO"), cDesc = rec.indexOf("DESCRIPTION");
    std::vector<MachineRow> rows;
    auto i = [&](int c) { return q.value(c).toInt(); };
    while (q.next()) {
        MachineRow r;
        r.subeno = i(cSube);
        r.depkodu = i(cDep);
        r.grupkodu = i(cGrup);
        r.makkodu = i(cMak);
        r.maktipi = i(cTip);
        r.ip = q.value(cIp).toString();
        r.port = i(cPort);
        r.timeout = i(cTime);
        r.notwork = i(cNot);
        r.isno = i(cIs);
        r.hostno = i(cHost);
        r.slaveno = i(cSlave);
        r.description = q.value(cDesc).toString();
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace admintree
