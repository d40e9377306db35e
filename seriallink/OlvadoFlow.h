#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "seriallink/Clock.h"
#include "seriallink/CommandTable.h"
#include "seriallink/LinkSession.h"
#include "seriallink/OlvadoView.h"
#include "seriallink/PortLock.h"
#include "seriallink/RowFit.h"
#include "seriallink/RunState.h"
#include "seriallink/ScaleEntry.h"
#include "seriallink/SerialLine.h"
#include "seriallink/Timings.h"

// One pass of the program over the scales of NETWORK.DEF, with the command table of Kora.Cmd,
// reported to a view. The window's buttons call the Command handlers.
class OlvadoFlow {
public:
    // Exit codes of the program.
    enum Exit {
        Delivered = 0,      // every scale took its whole table
        NotDelivered = 1,   // a step failed, a handshake failed, the user cancelled or stopped
        NoNetworkDef = 2,   // NETWORK.DEF missing or unreadable
        NoCommandFile = 3,  // Kora.Cmd missing or unreadable
        PortNotOpened = 4,  // a scale's port could not be opened
    };

    OlvadoFlow(QString folder, SerialLine& port, Clock& clock, OlvadoView& view,
               Timings timings = Timings());

    // What each scale of NETWORK.DEF got in the last run, written to Olvado.Results in the
    // folder (one line per entry: "NUMBER;ok|failed;ROWS;TAKEN;REASON", Windows-1254, CR LF) for
    // the scale program's history. An entry the run did not reach is failed.
    struct ScaleOutcome {
        int entry = 0;  // the record number of NETWORK.DEF
        bool reached = false;
        bool ok = false;
        int rows = 0;   // command rows meant for the scale; for a totals request the report
                        // lines it sent besides
        int taken = 0;  // rows it took (and report lines read)
        QString reason;
    };
    const QVector<ScaleOutcome>& outcomes() const { return outcomes_; }
    static QString resultsFileName() { return QStringLiteral("Olvado.Results"); }

    // The folder of the lines' lock files (see PortLocks); none: lines are not locked.
    void setPortLockFolder(const QString& folder) { portLocks_.setFolder(folder); }

    void ReadIniFile();
    // Lines appended to the scale program's Status.log (its folder from Olvado.Ini); nothing when
    // the folder is not known.
    void logStatus(const QStringList& lines);
    int RunAllScales();

    void Command1_Click();  // play: resume
    void Command2_Click();  // pause
    void Command3_Click();  // stop
    void Command4_Click();  // cancel the DOWNLOAD wait
    void Timer2_Timer();    // one second of the pause countdown

    int divisor() const { return divisor_; }
    const RunState& state() const { return state_; }
    const ScaleTable& scales() const { return scales_; }

private:
    void SendAcBcCommands(const ScaleEntry& scale);
    void SendAstraCommands(const ScaleEntry& scale);
    // Waits out a pause, then shows the progress of `row` (1-based).
    void beginRow(int row);
    // Notes what building a PLU row did for the scale being served.
    void noteFit(const QStringList& row, const RowFit& fit, int result);
    // The PLUs of the scale that could not go, and the fields cut, in Status.log (and a box for
    // the PLUs left out).
    void reportFit(const ScaleEntry& scale);

    QString folder_;
    SerialLine& port_;
    Clock& clock_;
    OlvadoView& view_;
    Timings timings_;
    RunState state_;
    LinkSession session_;
    int divisor_ = 1;
    QString programFolder_;
    QStringList leftOut_;      // PLU numbers of the scale being served that were not sent
    QMap<QString, int> cuts_;  // fields cut for that scale, with their count
    ScaleTable scales_{};
    QVector<ScaleOutcome> outcomes_;
    int taken_ = 0;        // rows the scale being served took
    int totalsRead_ = -1;  // report lines it sent for a totals request; -1: none asked of it
    int runAll();
    void writeResults();
    CommandTable commands_;
    PortLocks portLocks_;
};
