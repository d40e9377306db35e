#include "scale/UnattendedStart.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <memory>

#include "comfiles/CommsFolder.h"
#include "comfiles/PresenceTests.h"
#include "data/AppSettings.h"
#include "data/DbError.h"
#include "data/StopRequest.h"
#include "data/TKoraDM.h"
#include "scale/AutoDriver.h"
#include "scale/AutoRun.h"
#include "scale/HomeLock.h"
#include "scale/ScaleAttempts.h"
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

QJsonValue count(int n) {
    return n < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(n);
}

// {"import": {...}, "scales": [...], "exit_code": n}: what the run imported (per file and in
// all) and what each scale it turned to got.
void printSummary(const QVector<AutoRun::ImportedFile>& files,
                  const QVector<status::Attempt>& attempts, int code) {
    QJsonArray fileList;
    int lines = 0, added = 0, updated = 0, deleted = 0, skipped = 0;
    auto sum = [](int& total, int n) { total = total < 0 || n < 0 ? -1 : total + n; };
    for (const AutoRun::ImportedFile& f : files) {
        QJsonObject o;
        o.insert(QStringLiteral("branch"), f.branch);
        o.insert(QStringLiteral("file"), QDir::toNativeSeparators(f.file));
        o.insert(QStringLiteral("result"),
                 f.kept ? QStringLiteral("ok") : QStringLiteral("failed"));
        o.insert(QStringLiteral("lines_read"), f.lines);
        o.insert(QStringLiteral("added"), count(f.added));
        o.insert(QStringLiteral("updated"), count(f.updated));
        o.insert(QStringLiteral("deleted"), count(f.deleted));
        o.insert(QStringLiteral("skipped"), count(f.skipped));
        fileList.append(o);
        sum(lines, f.lines);
        sum(added, f.added);
        sum(updated, f.updated);
        sum(deleted, f.deleted);
        sum(skipped, f.skipped);
    }
    QJsonObject import;
    import.insert(QStringLiteral("files"), fileList);
    import.insert(QStringLiteral("lines_read"), count(lines));
    import.insert(QStringLiteral("added"), count(added));
    import.insert(QStringLiteral("updated"), count(updated));
    import.insert(QStringLiteral("deleted"), count(deleted));
    import.insert(QStringLiteral("skipped"), count(skipped));
    QJsonArray scales;
    for (const status::Attempt& a : attempts) {
        QJsonObject o;
        o.insert(QStringLiteral("group"), a.scale.group);
        o.insert(QStringLiteral("machine"), a.scale.machine);
        o.insert(QStringLiteral("branch"), a.scale.branch);
        o.insert(QStringLiteral("department"), a.scale.department);
        o.insert(QStringLiteral("operation"), a.operation);
        o.insert(QStringLiteral("by"), a.by);
        o.insert(QStringLiteral("result"), a.ok ? QStringLiteral("ok") : QStringLiteral("failed"));
        o.insert(QStringLiteral("to_send"), a.toSend);
        o.insert(QStringLiteral("records"), a.acked);
        o.insert(QStringLiteral("error"),
                 a.ok ? QJsonValue(QJsonValue::Null) : QJsonValue(a.error));
        scales.append(o);
    }
    QJsonObject out;
    out.insert(QStringLiteral("import"), import);
    out.insert(QStringLiteral("scales"), scales);
    out.insert(QStringLiteral("exit_code"), code);
    const QByteArray bytes = QJsonDocument(out).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int runOnce(QVector<AutoRun::ImportedFile>* files);

}  // namespace

int run(bool json) {
    QVector<status::Attempt> attempts;
    QVector<AutoRun::ImportedFile> files;
    if (json) scaleattempts::collectInto(&attempts);
    const int code = runOnce(&files);
    scaleattempts::collectInto(nullptr);
    // The run ends once its history is written.
    scaleattempts::flush();
    if (json) printSummary(files, attempts, code);
    return code;
}

namespace {

int runOnce(QVector<AutoRun::ImportedFile>* files) {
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

    // The run reads the comms folder and the producer flag before it begins.
    AutoDriver driver(ctx);
    driver.holdLock(&lock);
    driver.start({QStringLiteral("auto")});
    int code = driver.autoExitCode();
    *files = driver.importedFiles();
    if (!stoprequest::requested()) {
        readCommsSettings(ctx);
        // The checks the program's first start makes of the countdowns' settings: a run reports
        // a wrong interval as the windowed program does.
        driver.readTimerSettings();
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

}  // namespace

}  // namespace unattended
