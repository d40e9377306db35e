#pragma once

#include <QString>

class DataSet;

// Numbering and finding of groups and machines on the data module's NETPARAM data set.
namespace netparam {

// GrupNoBul: one more than the greatest GRUPKODU of all rows; 0 for an empty table.
int GrupNoBul(DataSet& netparam);
// MakNoBul: one more than the greatest MAKKODU among the rows of the group; 1 for a group
// without machines. A number freed by deletion comes back only when it was the greatest.
int MakNoBul(DataSet& netparam, int grupkodu);
// Moves to the first row whose GRUPKODU is key div 1000 and MAKKODU key mod 1000.
bool locateNode(DataSet& netparam, int key);
// Whether any row of the group is a machine (MAKKODU > 0).
bool groupHasMachines(DataSet& netparam, int grupkodu);
// The warning for a group put under a branch whose PLUs the import never fills (single-file
// mode fills branch 0 alone, multi-file mode each branch but 0); empty when it is filled.
QString importBranchWarning(bool multiFileMode, int subeno);
// The warning for a machine (group and machine numbers as stored) whose address and port
// another machine of NETPARAM already uses, as the list connection `connectionName` sees it:
// the sending would reach one scale from two rows. Addresses compare by their numbers
// ("192.168.001.010" is "192.168.1.10"). Empty when no other machine uses them; a database
// error gives empty too (the save itself is not held back by the check).
QString duplicateAddressWarning(const QString& connectionName, int grupkodu, int makkodu,
                                const QString& ip, int port);

}  // namespace netparam
