/*
 * Builds the scale tree shown to the user from NETPARAM rows. readRows loads the rows ordered by
 * group and machine code; build turns each row with machine code 0 into a group node and nests the
 * following machine rows under it. Machine nodes are numbered grupkodu*1000+makkodu, which
 * positionNetParam decodes to move a dataset to that row. buttonsFor picks the actions a node
 * allows from its machine type.
 */
#include "scale/ScaleTree.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/MachineTypes.h"

namespace scaletree {

Link linkOf(int t) {
    // Unknown types have no link; among known types, only the SerialLink family is serial.
    const machinetypes::MachineType* m = machinetypes::find(t);
    if (!m) return Link::None;
    return m->family == machinetypes::Family::SerialLink ? Link::Serial : Link::Network;
}

namespace {

QString groupTypeName(const MachineRow& row) {
    return machinetypes::scaleCaption(row.maktipiNull ? 0 : row.maktipi);
}

QString namePart(const QString& description) {
    if (description.isEmpty()) return QStringLiteral(" Terazi ");
    // Names are padded to at least 25 characters so the connection details line up; an empty
    // description shows a generic label.
    return QLatin1Char(' ') + description.leftJustified(25, QLatin1Char(' ')) + QLatin1Char(' ');
}

}  // namespace

QString groupText(int counter, const MachineRow& row) {
    // Displayed group numbers and departments are one-based: counter 0 with DEPKODU 2 gives "1.
    // ..." and "Dep.:3".
    return QStringLiteral("%1. Terazi Grubu : [%2] [Şube No : %3 - Dep.:%4]")
        .arg(counter + 1)
        .arg(groupTypeName(row))
        .arg(row.subeno)
        .arg(row.depkodu + 1);
}

QString machineText(const MachineRow& row) {
    // A null machine type is drawn as a network scale, whereas a non-null type that find() does
    // not know yields Link::None.
    const Link link = row.maktipiNull ? Link::Network : linkOf(row.maktipi);
    const QString head =
        QString::number(row.makkodu) + QLatin1Char('.') + namePart(row.description);
    if (link == Link::Serial)
        return head + QStringLiteral(": [ COM %1 : %2] ").arg(row.port + 1).arg(row.ip);
    if (link == Link::Network)
        return head + QStringLiteral(": [ %1 : %2").arg(row.ip, QString::number(row.timeout)) +
               (row.notwork == 1 ? QStringLiteral("]    DEVRE DIŞI !  ") : QStringLiteral("]"));
    // Rows with an unknown type produce no text, and build drops them.
    return QString();
}

std::vector<Node> build(const std::vector<MachineRow>& rows) {
    std::vector<Node> top;
    int counter = 0;
    int selectedGroup = -1;  // index into top of the most recent group
    for (const MachineRow& r : rows) {
        if (r.makkodu == 0) {
            Node g;
            // Group nodes are numbered by their position (0, 1000, 2000 and so on), not by
            // GRUPKODU.
            g.number = counter * 1000;
            g.image = 0;
            g.text = groupText(counter, r);
            top.push_back(std::move(g));
            selectedGroup = static_cast<int>(top.size()) - 1;
            ++counter;
            continue;
        }
        const QString text = machineText(r);
        if (text.isEmpty()) continue;
        Node m;
        m.number = r.grupkodu * 1000 + r.makkodu;
        m.image = 1;
        m.text = text;
        // Machine rows that come before any group row stay at the top level.
        if (selectedGroup < 0)
            top.push_back(std::move(m));
        else
            top[selectedGroup].children.push_back(std::move(m));
    }
    return top;
}

std::vector<MachineRow> readRows(const QString& connectionName) {
    QSqlQuery q(QSqlDatabase::database(connectionName));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from NETPARAM ORDER BY GRUPKODU,MAKKODU")))
        throw DbError(q.lastError().databaseText());
    std::vector<MachineRow> rows;
    auto i = [&](const char* c) { return q.value(c).toInt(); };
    while (q.next()) {
        MachineRow r;
        r.subeno = i("SUBENO");
        r.depkodu = i("DEPKODU");
        r.grupkodu = i("GRUPKODU");
        r.makkodu = i("MAKKODU");
        r.maktipi = i("MAKTIPI");
        r.maktipiNull = q.value("MAKTIPI").isNull();
        r.ip = q.value("IP").toString();
        r.port = i("PORT");
        r.timeout = i("TIMEOUT");
        r.notwork = i("NOTWORK");
        r.description = q.value("DESCRIPTION").toString();
        rows.push_back(r);
    }
    return rows;
}

bool positionNetParam(DataSet& ds, int nodeNumber) {
    // Node 3005, for example, matches GRUPKODU 3 and MAKKODU 5. When no row matches, the dataset
    // is left at eof.
    const int grup = nodeNumber / 1000, mak = nodeNumber % 1000;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.asInt("GRUPKODU") == grup && ds.asInt("MAKKODU") == mak) return true;
    return false;
}

Buttons buttonsFor(bool machineNode, int t) {
    Buttons b;
    // Group nodes get no buttons. Machine nodes always allow the key and send actions; the others
    // depend on what the type supports, so an unknown type gets only those two.
    if (!machineNode) return b;
    b.terTus = b.tusSend = true;
    if (const machinetypes::MachineType* m = machinetypes::find(t)) {
        b.now = b.rapor = m->totals;
        b.dateSend = m->totals || m->date || m->fonts;
    }
    return b;
}

}  // namespace scaletree
