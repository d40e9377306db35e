#pragma once

#include <QString>
#include <vector>

// The tree of scale groups and machines of the administration program, built from the NETPARAM
// rows in the order GRUPKODU, MAKKODU. Every node carries the number GRUPKODU x 1000 + MAKKODU
// (a group: GRUPKODU x 1000), so a group holds at most 999 machines.
namespace admintree {

// How a machine type is reached, which decides its dialog and its node text.
enum class Kind { None, Serial, Network, AClas, Avery };
Kind kindOf(int makTipi);  // by the type's family in machinetypes

// The type names of the group texts and of the group dialog's list (" " + name there): the
// captions of machinetypes.
QString typeName(int makTipi);
int typeCount();  // the types a group can be created with: every type of machinetypes

// TCP or UDP port a new machine of a type gets; 0 where the dialog asks for it.
int defaultPort(int makTipi);

struct MachineRow {
    int subeno = 0;
    int depkodu = 0;
    int grupkodu = 0;
    int makkodu = 0;
    int maktipi = 0;
    QString ip;
    int port = 0;
    int timeout = 0;
    int notwork = 0;
    int isno = 0;
    int hostno = 0;
    int slaveno = 0;
    QString description;
};

struct Node {
    int key = 0;    // GRUPKODU x 1000 + MAKKODU
    int image = 0;  // 0 group, 1 machine
    QString text;
    std::vector<Node> children;
    bool isMachine() const { return image == 1; }
};

QString groupText(int grupkodu, int makTipi, int subeno, int depkodu);
QString groupText(const MachineRow& row);
QString namePart(const QString& description);
// Empty for a type that gets no node.
QString machineText(const MachineRow& row);

// Groups at the top level; a machine goes under the group added last (at the top level when no
// group came before it). Rows of types without a node are left out.
std::vector<Node> build(const std::vector<MachineRow>& rows);

// Reads "select * from NETPARAM ORDER BY GRUPKODU,MAKKODU" on the given connection.
// Throws DbError.
std::vector<MachineRow> readRows(const QString& connectionName);

}  // namespace admintree
