#pragma once

#include <QDateTime>
#include <QString>

// What a sending takes: which branch, departments and kinds of data go.
struct SendChoices {
    int BranchNo = -1;         // -1: every branch of SUBETANIM
    int ScaleDepartment = -1;  // -1: every department's scales
    int PluDepartment = -1;    // -1: PLUs of every department
    bool ChangedOnly = false;
    bool SendDeleted = false;
    bool SendMessages = false;
    bool SendStoreInfo = false;
};

// What the caller of a transfer decides before it starts: the sending's choices, and the scale
// the one-scale operations (keys, date, totals) serve.
struct TransferSettings : SendChoices {
    int GroupCode = 0;
    int MachineCode = 0;
    QString MachineDescription;
    QDateTime DateToSend;
    bool AutoMode = false;  // the unattended run: no opening header, no closing box
    // Scales served at the same time; 0 takes [Sending] Parallel= of Tarvik.ini (default 16),
    // 1 serves them one after another.
    int Parallel = 0;
};
