#pragma once

#include <QDateTime>
#include <QString>

// What the caller of a transfer decides before it starts: which branch, departments and kinds of
// data go, and the scale the one-scale operations (keys, date, totals) serve.
struct TransferSettings {
    int BranchNo = -1;         // -1: every branch of SUBETANIM
    int ScaleDepartment = -1;  // -1: every department's scales
    int PluDepartment = -1;    // -1: PLUs of every department
    bool ChangedOnly = false;
    bool SendDeleted = false;
    bool SendMessages = false;
    bool SendStoreInfo = false;
    int GroupCode = 0;
    int MachineCode = 0;
    QString MachineDescription;
    QDateTime DateToSend;
    bool AutoMode = false;  // the unattended run: no opening header, no closing box
};
