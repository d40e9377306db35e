#include "scale/UnattendedStart.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <memory>

#include "comfiles/KoraComFiles.h"
#include "data/AppSettings.h"
#include "data/DbError.h"
#include "data/StopRequest.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "scale/AutoMode.h"
#include "scale/AutoRun.h"
#include "scale/HomeLock.h"
#include "scale/StopSignals.h"
#include "ui/Messages.h"

namespace unattended {

int lockWaitMs() {
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("TARVIK_LOCK_WAIT", &ok);
    return (ok && s >= 0 ? s : 60) * 1000;
}

void readCommsSettings(KoraContext& ctx) {
    try {
        ctx.MX100_Path = ScaleCommsFolder(*ctx.KoraDM);
        ctx.Ac4000_Urt_fl = Ac4000Urt_var(*ctx.KoraDM);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

namespace {

// The checks the program's first start makes of the timers of the unattended mode: a run
// reports a wrong interval as the windowed program does.
void reportTimerSettings(TKoraDM& dm) {
    automode::Config config;
    try {
        config = automode::readConfig(VarParam(dm.IBTblParam));
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    for (const QString& m : config.messages) msg::error(m);
}

}  // namespace

int run() {
    // One unattended run at a time per program folder; a second one waits, then gives up.
    HomeLock lock(HomeLock::pathIn(app::DBPath()));
    QString failure;
    if (!lock.acquire(lockWaitMs(), &failure)) {
        msg::error(failure);
        return 1;
    }
    // A timer run waits longer for a row another program holds than a person at a window.
    std::unique_ptr<TKoraDM> dm = TKoraDM::create(&failure, lockwait::kUnattendedSeconds);
    if (!dm) {
        msg::error(failure);
        if (!QFileInfo::exists(app::GDBFileName()))
            msg::error(QStringLiteral("Boş bir veritabanı şu komutla oluşturulur: tarvikdb create "
                                      "\"%1\"")
                           .arg(QDir::toNativeSeparators(app::DBPath())));
        return 1;
    }
    // A store never set up has nothing to import or send: that is no completed run.
    try {
        if (dm->IBTblParam.isEmpty()) {
            msg::error(
                QStringLiteral("Sistem parametreleri tanımlanmamış (VARPARAM tablosunda kayıt "
                               "yok) ! Önce yönetim programında \"Sistem parametreleri\" "
                               "kaydedilmeli."));
            return 1;
        }
    } catch (const DbError& e) {
        msg::error(e.message());
        return 1;
    }
    // The run's context: the data module now, the comms folder and the producer flag next.
    KoraContext ctx;
    ctx.KoraDM = dm.get();
    // Again after the database opened: its client library sets handlers of its own.
    StopSignals::install();
    // Before the run: the files must land in the comms folder, not wherever the program began.
    readCommsSettings(ctx);

    int code = 1;  // stopped before it began: the run did not happen
    if (!stoprequest::requested()) {
        AutoRun run(ctx);
        run.useStoreDefaults();
        code = run.exitCode(run.AutoImportAndSendReported());
    }
    if (!stoprequest::requested()) {
        readCommsSettings(ctx);
        reportTimerSettings(*dm);
    }
    // The run's last changes (the marks of what was sent) are kept here, where a failure can
    // still be told, not silently when the data module ends.
    try {
        dm->commit();
    } catch (const DbError& e) {
        msg::error(e.message());
        code = 1;
    }
    return code;
}

}  // namespace unattended
