#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "scale/SendTargets.h"

class TKoraDM;

// What the send dialog's controls say, and the sending itself: every family present in the
// database in the fixed order, then the bookkeeping of the change marks and deleted PLUs.
class SendRun {
public:
    struct ListItem {
        int code = 0;
        QString text;
    };

    // The dialog's two lists: the "all" item first, then the branches / departments.
    static QVector<ListItem> branchItems(const QString& connectionName);
    static QVector<ListItem> departmentItems(const QString& connectionName);

    struct Choices {
        bool oneBranch = false;      // RadSube on "Sadece seçili şubeye gönder"
        int branchIndex = 0;         // selected ComboSube item, -1 for none
        int branchCode = 0;          // SUBEKODU of that item
        bool oneDepartment = false;  // RadDep on "Sadece seçili departmana gönder"
        int departmentIndex = 0;     // selected ComboDep item
        int departmentCode = 0;      // DEPKODU of that item (0 for the "all" item)
        bool changedOnly = false;    // RadChange on its second item
        bool deleteAll = false;      // CheckDel
        bool messages = false;       // CheckMes
        bool storeInfo = false;      // CheckMag
    };

    // Which options the database allows (what the send window offers when it opens).
    struct Availability {
        bool checkDel = false;
        bool checkMes = false;
        bool checkMag = false;
    };
    Availability availability() const;
    // The dialog's default for RadChange from PLUGONTIPI, as the window opens with it.
    bool changedOnlyDefault() const;
    // What an unattended sending chooses: the send window's defaults (every branch and
    // department, the first item of each list, changed records only when the store says so).
    Choices unattendedChoices(const QString& connectionName) const;

    enum class Outcome {
        Done,     // the sending ran; result() tells whether the last transfer succeeded
        Refused,  // the choices cannot be sent (a branch must be chosen)
        Aborted,  // a control or command file could not be written, or a stop was requested:
                  // nothing after it ran
    };

    // dm: the data module whose scales and PLUs the sending serves.
    SendRun(TKoraDM& dm, SendTargets& targets) : dm_(dm), targets_(targets) {}
    Outcome send(const Choices& c);
    // An unattended sending with those choices; a database fault is shown and aborts it.
    Outcome sendUnattended(const QString& connectionName);
    // The same, branch by branch, for the branches of `storeBranches` (every branch when empty).
    Outcome sendUnattended(const QString& connectionName, const QVector<int>& storeBranches);

    // The branches this program folder serves: [Store] Branches= of Tarvik.ini, codes separated
    // by commas or spaces; empty when the setting is absent (every branch). The stores of a chain
    // that share one database each name their own, so that an unattended run imports, sends and
    // clears the marks of its own branches only. False, with the message, for a code that is not
    // a branch code (1 to 32767).
    static bool storeBranches(QVector<int>* out, QString* error);
    bool result() const { return result_; }
    // Branches kept as not delivered by the last sending: a network scale marked NOTSEND, a
    // serial link run that failed. everyBranchUndelivered(): a family failed for all of them.
    const QVector<int>& undelivered() const { return undelivered_; }
    bool everyBranchUndelivered() const { return allUndelivered_; }

    // Branches whose change marks the last sending cleared: it served at least one of their
    // scales and none of them missed it.
    const QVector<int>& servedBranches() const { return served_; }
    // Branches with changed PLUs and no scale the sending could serve (the summary log says so).
    struct Waiting {
        int branch = 0;
        int plus = 0;
    };
    const QVector<Waiting>& waitingBranches() const { return waiting_; }

    static QString refusalText();

private:
    void bookkeeping(const Choices& c);

    TKoraDM& dm_;
    SendTargets& targets_;
    // The branches of the scales of machine types `types` that are marked NOTSEND.
    QVector<int> markedBranches(const QVector<int>& types) const;
    void familyResult(bool ok, const QVector<int>& types);
    void fileResult(const SendTargets::FileRun& r);
    QVector<int> branchesWithScales(const Choices& c) const;
    void logWaitingBranches(const Choices& c, const QVector<int>& withScales);

    bool result_ = true;
    QVector<int> undelivered_;
    bool allUndelivered_ = false;
    // The families this sending ran: network machine types, the serial link, Avery Berkel.
    struct Ran {
        QVector<int> network;
        bool serial = false;
        bool avery = false;
    } ran_;
    QVector<int> served_;
    QVector<Waiting> waiting_;
};
