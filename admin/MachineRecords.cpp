/*
 * Copies the plain value structs of the machine dialogs to and from the current NETPARAM row of a
 * DataSet. insertGroup appends and posts a group row. updateGroup rewrites a group together with
 * all its machine rows and leaves the cursor on the group row. A new machine starts with
 * beginMachine, which leaves the row in insert state so that one of the write functions can fill
 * in its kind's fields before the caller posts. The read functions and rowOf read the current row
 * back.
 */
#include "admin/MachineRecords.h"

#include "admin/NetParamRules.h"
#include "data/DataSet.h"
#include "data/DbError.h"

namespace machines {

void insertGroup(DataSet& ds, int grupkodu, const GroupValues& v) {
    ds.append();
    ds.setValue("SUBENO", v.subeno);
    ds.setValue("GRUPKODU", grupkodu);
    // MAKKODU 0 marks the row as a group row for the tree and the numbering functions.
    ds.setValue("MAKKODU", 0);
    ds.setValue("MAKTIPI", v.type);
    // DEPKODU holds a position in the department list, which groupText shows plus one.
    ds.setValue("DEPKODU", v.depPos);
    ds.post();
}

void updateGroup(DataSet& ds, int grupkodu, const GroupValues& v) {
    // The machine rows repeat their group's columns: they follow it.
    for (ds.first(); !ds.eof(); ds.next()) {
        if (ds.asInt("GRUPKODU") != grupkodu) continue;
        ds.edit();
        // Only the group row takes the new type; machine rows keep the MAKTIPI they were created
        // with.
        if (ds.asInt("MAKKODU") == 0) ds.setValue("MAKTIPI", v.type);
        ds.setValue("DEPKODU", v.depPos);
        ds.setValue("SUBENO", v.subeno);
        ds.post();
    }
    // When the group row is missing, the machine rows are already posted when this throws; undoing
    // them is left to the caller's rollback.
    if (!netparam::locateNode(ds, grupkodu * 1000))
        throw DbError(QStringLiteral("%1. grup bulunamadı").arg(grupkodu + 1));
}

void beginMachine(DataSet& ds, int grupkodu, int subeno, int depkodu, int maktipi, int makkodu) {
    ds.append();
    ds.setValue("GRUPKODU", grupkodu);
    ds.setValue("SUBENO", subeno);
    ds.setValue("DEPKODU", depkodu);
    ds.setValue("MAKKODU", makkodu);
    ds.setValue("MAKTIPI", maktipi);
    ds.setValue("NOTWORK", 0);
    ds.setValue("NOTSEND", 0);
    // Set only when the type fixes a nonzero port; otherwise PORT is left for the dialog to fill.
    if (const int port = admintree::defaultPort(maktipi)) ds.setValue("PORT", port);
    if (admintree::kindOf(maktipi) == admintree::Kind::Avery) {
        // The dialog's own defaults: host 1, UDP, transaction and data security on.
        ds.setValue("ISNO", 0);
        ds.setValue("HOSTNO", 0);
        ds.setValue("SLAVENO", 0);
        // PROTOKOL is written as text, as writeAvery does with QString::number, and readAvery
        // trims it and converts it back.
        ds.setValue("PROTOKOL", QStringLiteral("0"));
        ds.setValue("TRANSNO", 1);
        ds.setValue("DATASEC", 1);
        ds.setValue("KEYBOARD", 0);
    }
}

void writeNetwork(DataSet& ds, const NetworkValues& v, bool withEprom) {
    ds.setValue("IP", v.ip);
    ds.setValue("TIMEOUT", v.timeout);
    ds.setValue("DESCRIPTION", v.description);
    ds.setValue("NOTWORK", v.notWork ? 1 : 0);
    // Written only when withEprom is set, so otherwise the column keeps what it holds.
    if (withEprom) ds.setValue("PROD_EPROM", v.prodEprom ? 1 : 0);
}

NetworkValues readNetwork(const DataSet& ds) {
    NetworkValues v;
    // Trimmed, so blanks around the stored address do not reach the dialog.
    v.ip = ds.asString("IP").trimmed();
    v.timeout = ds.asInt("TIMEOUT");
    v.description = ds.asString("DESCRIPTION");
    // Only the value 1 counts as true, both here and for PROD_EPROM.
    v.notWork = ds.asInt("NOTWORK") == 1;
    v.prodEprom = ds.asInt("PROD_EPROM") == 1;
    return v;
}

void writeSerial(DataSet& ds, const SerialValues& v) {
    ds.setValue("PORT", v.port);
    // Serial machines keep their line settings as text in the IP column; readSerial parses them
    // back.
    ds.setValue("IP", v.settings.text());
    ds.setValue("PROD_EPROM", v.prodEprom ? 1 : 0);
    ds.setValue("DESCRIPTION", v.description);
    ds.setValue("FIAT_BOLEN", v.fiatBolen);
}

bool readSerial(const DataSet& ds, SerialValues* v, QString* error) {
    v->port = ds.asInt("PORT");
    v->prodEprom = ds.asInt("PROD_EPROM") == 1;
    v->description = ds.asString("DESCRIPTION");
    v->fiatBolen = ds.asInt("FIAT_BOLEN");
    // The other fields are already filled when the settings fail to parse, so the caller still has
    // them.
    return v->settings.read(ds.asString("IP"), error);
}

void writeAvery(DataSet& ds, const AveryValues& v) {
    ds.setValue("IP", v.ip);
    ds.setValue("PORT", v.port);
    ds.setValue("DESCRIPTION", v.description);
    ds.setValue("ISNO", v.isno);
    ds.setValue("HOSTNO", v.hostno);
    ds.setValue("SLAVENO", v.slaveno);
    ds.setValue("PROTOKOL", QString::number(v.protokol));
    ds.setValue("TRANSNO", v.trans ? 1 : 0);
    ds.setValue("DATASEC", v.dataSec ? 1 : 0);
    ds.setValue("KEYBOARD", v.keyboard);
    // A scrollkod of -1 leaves SCROLLKOD untouched. readAvery gives -1 for a null column, so
    // reading and then writing keeps the null.
    if (v.scrollkod >= 0) ds.setValue("SCROLLKOD", v.scrollkod);
}

AveryValues readAvery(const DataSet& ds) {
    AveryValues v;
    v.ip = ds.asString("IP").trimmed();
    v.port = ds.asInt("PORT");
    v.description = ds.asString("DESCRIPTION");
    v.isno = ds.asInt("ISNO");
    v.hostno = ds.asInt("HOSTNO");
    v.slaveno = ds.asInt("SLAVENO");
    v.protokol = ds.asString("PROTOKOL").trimmed().toInt();
    v.trans = ds.asInt("TRANSNO") == 1;
    v.dataSec = ds.asInt("DATASEC") == 1;
    v.keyboard = ds.asInt("KEYBOARD");
    v.scrollkod = ds.isNull("SCROLLKOD") ? -1 : ds.asInt("SCROLLKOD");
    return v;
}

// Fills the same fields as readRows, but from the current data set row instead of a query.
admintree::MachineRow rowOf(const DataSet& ds) {
    admintree::MachineRow r;
    r.subeno = ds.asInt("SUBENO");
    r.depkodu = ds.asInt("DEPKODU");
    r.grupkodu = ds.asInt("GRUPKODU");
    r.makkodu = ds.asInt("MAKKODU");
    r.maktipi = ds.asInt("MAKTIPI");
    r.ip = ds.asString("IP");
    r.port = ds.asInt("PORT");
    r.timeout = ds.asInt("TIMEOUT");
    r.notwork = ds.asInt("NOTWORK");
    r.isno = ds.asInt("ISNO");
    r.hostno = ds.asInt("HOSTNO");
    r.slaveno = ds.asInt("SLAVENO");
    r.description = ds.asString("DESCRIPTION");
    return r;
}

}  // namespace machines
