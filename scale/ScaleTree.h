#pragma once

#include <QString>
#include <QVariant>
#include <vector>

class DataSet;

// The tree of scale groups and machines of the scale program, built from NETPARAM rows in the
// order GRUPKODU, MAKKODU.
namespace scaletree {

struct MachineRow {
    int subeno = 0;
    int depkodu = 0;
    int grupkodu = 0;
    int makkodu = 0;
    int maktipi = 0;
    bool maktipiNull = false;
    QString ip;
    int port = 0;
    int timeout = 0;
    int notwork = 0;
    QString description;
};

struct Node {
    int number = 0;  // group: counter x 1000; machine: GRUPKODU x 1000 + MAKKODU
    int image = 0;   // 0 default (group), 1 machine
    QString text;
    std::vector<Node> children;
    bool isMachine() const { return image == 1; }
};

enum class Link { None, Serial, Network };
Link linkOf(int makTipi);

QString groupText(int counter, const MachineRow& row);
QString machineText(const MachineRow& row);  // empty for a type without a node

// Top-level nodes; machines that come before any group are top-level nodes too.
std::vector<Node> build(const std::vector<MachineRow>& rows);

// Reads "select * from NETPARAM ORDER BY GRUPKODU,MAKKODU" on the given connection.
std::vector<MachineRow> readRows(const QString& connectionName);

// Walks NETPARAM from its first row to the machine of a node number and leaves it there.
bool positionNetParam(DataSet& netparam, int nodeNumber);

// Which of the scale tree's buttons a selection enables.
struct Buttons {
    bool terTus = false;    // BtnTerTus
    bool tusSend = false;   // BtnTusSend
    bool dateSend = false;  // BtnDateSend
    bool now = false;       // EdtNow
    bool rapor = false;     // BtnRapor
    bool operator==(const Buttons& o) const {
        return terTus == o.terTus && tusSend == o.tusSend && dateSend == o.dateSend &&
               now == o.now && rapor == o.rapor;
    }
};
Buttons buttonsFor(bool machineNode, int makTipi);

}  // namespace scaletree
