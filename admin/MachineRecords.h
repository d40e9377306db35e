#pragma once

#include <QString>

#include "admin/AdminTree.h"
#include "admin/SerialSettings.h"

class DataSet;

// What the windows write into NETPARAM rows, as plain values, and the writing itself. Each
// function works on the data set's current row and posts where it says so; committing is the
// caller's (AdminWork).
namespace machines {

struct GroupValues {
    int type = 1;    // MAKTIPI
    int depPos = 0;  // DEPKODU: position in the department list
    int subeno = 0;  // branch code, 0 for none
};

// Ishida AC/BC 4000, Astra XT and ACLAS machines.
struct NetworkValues {
    QString ip;  // as the address field gives it
    int timeout = 0;
    QString description;
    bool notWork = false;
    bool prodEprom = false;
};

struct SerialValues {
    int port = 0;  // COM port - 1
    SerialSettings settings;
    bool prodEprom = false;
    QString description;
    int fiatBolen = 0;
};

struct AveryValues {
    QString ip;
    int port = 0;
    QString description;
    int isno = 0;  // 0 host, 1 slave
    int hostno = 0;
    int slaveno = 0;
    int protokol = 0;  // 0 UDP, 1 TCP
    bool trans = true;
    bool dataSec = true;
    int keyboard = 0;
    int scrollkod = -1;  // -1: no message chosen, the column keeps its value
};

// Appends and posts a group row.
void insertGroup(DataSet& ds, int grupkodu, const GroupValues& v);
// The group row of `grupkodu` (located) and its machines take the type, department and branch.
void updateGroup(DataSet& ds, int grupkodu, const GroupValues& v);

// Appends a machine row of the group (left in insert state, not posted): the group's GRUPKODU,
// SUBENO, DEPKODU and MAKTIPI, the machine number, NOTWORK and NOTSEND 0, and the port of its
// type where the type fixes one.
void beginMachine(DataSet& ds, int grupkodu, int subeno, int depkodu, int maktipi, int makkodu);

void writeNetwork(DataSet& ds, const NetworkValues& v, bool withEprom);
NetworkValues readNetwork(const DataSet& ds);
void writeSerial(DataSet& ds, const SerialValues& v);
// False (and *error) when the stored line settings could not all be read.
bool readSerial(const DataSet& ds, SerialValues* v, QString* error);
void writeAvery(DataSet& ds, const AveryValues& v);
AveryValues readAvery(const DataSet& ds);

// The current row as the tree reads it.
admintree::MachineRow rowOf(const DataSet& ds);

}  // namespace machines
