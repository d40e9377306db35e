/*
 * Starts the external communication programs: RunEXECOM starts one detached, and RunEXEWait blocks
 * until it ends. OlvadoProgram finds the serial link program, and CallBerkel and CallOlvado add
 * folder checks and failure messages around those runs. CallOlvadoRuns keeps a queue of runs per
 * lane and keeps one run of each lane going. A local event loop wakes on a process's finished
 * signal or on a 50 ms tick.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <vector>

#include "comfiles/ComFile.h"
#include "comfiles/ProgramRun.h"
#include "data/StopRequest.h"
#include "ui/Messages.h"

namespace {

// Start results in the terms the callers know: above 31 started, 2 file not found.
constexpr int kStarted = 32;
constexpr int kNotFound = 2;

// An empty folder stays empty so that a bare name is used as it is; "comms" becomes "comms/",
// while "comms/" and "comms\" are kept unchanged.
QString withSeparator(QString dir) {
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

// The comms folder as a process's working folder: the current folder when none is set.
QString workingFolder(const QString& commsFolder) {
    return commsFolder.isEmpty() ? QDir::currentPath() : commsFolder;
}

QString pathMessage(const QString& folder) {
    return folder + QStringLiteral(" isimli yol(Path) bulunamadı !");
}

// A program name taken in `workDir` when it is not a full path, found without regard to case.
QString resolveProgram(const QString& name, const QString& workDir) {
    const QString n = name.trimmed();
    // An absolute name is used exactly as given, with no search that ignores case.
    if (QFileInfo(n).isAbsolute()) return n;
    const QString folder = withSeparator(workDir.isEmpty() ? QDir::currentPath() : workDir);
    return pathNoCase(folder, n);
}

}  // namespace

int RunEXECOM(const QString& Progname, const QString& Params, const QString& workDir) {
    const QString program = resolveProgram(Progname, workDir);
    if (!QFileInfo(program).isFile()) return kNotFound;
    qint64 pid = 0;
    const bool started =
        QProcess::startDetached(program, QProcess::splitCommand(Params),
                                workDir.isEmpty() ? QDir::currentPath() : workDir, &pid);
    // 11 means the file exists but startDetached failed; a started program always gives 32.
    return started ? kStarted : 11;
}

int RunEXEWait(const QString& program, const QString& params, const QString& workDir) {
    if (!QFileInfo(program).isFile()) return kNotFound;
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(QProcess::splitCommand(params));
    if (!workDir.isEmpty()) proc.setWorkingDirectory(workDir);
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    proc.setInputChannelMode(QProcess::ForwardedInputChannel);
    proc.start();
    if (!proc.waitForStarted(-1)) return 5;
    proc.waitForFinished(-1);
    // A crash gives 255; otherwise only the low byte is kept, so an exit code of 289 becomes 33.
    if (proc.exitStatus() == QProcess::CrashExit) return 255;
    return proc.exitCode() & 0xFF;
}

QString OlvadoProgram(const QString& commsFolder, const QString& besideDir) {
    const QString comms = withSeparator(commsFolder.isEmpty() ? QDir::currentPath() : commsFolder);
    // The comms folder is searched first, in this order and ignoring case; isFile rejects a folder
    // that happens to be named Olvado.
    for (const char* name : {"Olvado.EXE", "Olvado"}) {
        const QString p = findNoCase(comms, QLatin1String(name));
        if (!p.isEmpty() && QFileInfo(p).isFile()) return p;
    }
#ifdef Q_OS_WIN
    const QString own = QStringLiteral("Olvado.exe");
#else
    const QString own = QStringLiteral("Olvado");
#endif
    // The folder beside the program is checked with the exact name only.
    const QString beside = withSeparator(besideDir) + own;
    return QFileInfo(beside).isFile() ? beside : QString();
}

bool CallBerkel(const QString& commsFolder) {
    const QString folder = workingFolder(commsFolder);
    if (!QFileInfo(folder).isDir()) {
        msg::error(pathMessage(commsFolder));
        return false;
    }
    // Removed before the start, so any Rt_Comms.TXT found afterwards was written after this call.
    removeNoCase(withSeparator(folder), QStringLiteral("Rt_Comms.TXT"));
    const int result = RunEXECOM(QStringLiteral("Rt_Comms.EXE "), QString(), folder);
    // RunEXECOM gives 32 on a start and 2 or 11 otherwise, so "31 or below" covers both failures,
    // and the code is shown in the message.
    if (result <= 31) {
        // Nothing reached the scales: the send must not count as done.
        msg::error(QStringLiteral(" Avery Berkel ile iletişim kurulamadı (") +
                   QString::number(result) + QStringLiteral(") !"));
        return false;
    }
    return true;
}

bool CallOlvado(const QString& commsFolder) {
    const QString folder = workingFolder(commsFolder);
    if (!QFileInfo(folder).isDir()) {
        msg::error(pathMessage(commsFolder));
        return false;
    }
    const QString program = OlvadoProgram(folder, QCoreApplication::applicationDirPath());
    // A missing program goes down the same failure path as exit code 2.
    const int result = program.isEmpty() ? kNotFound : RunEXEWait(program, QString(), folder);
    if (result != 0 && result != 33) {
        msg::error(QStringLiteral(" Ishida ile iletişim kurulamadı !"));
        return false;
    }
    return true;
}

void CallOlvadoRuns(const QString& commsFolder, QVector<OlvadoRun>& runs) {
    // Cleared first, so every early return leaves each run marked as failed.
    for (OlvadoRun& r : runs) r.ok = false;
    const QString comms = workingFolder(commsFolder);
    if (!QFileInfo(comms).isDir()) {
        msg::error(pathMessage(commsFolder));
        return;
    }
    const QString program = OlvadoProgram(comms, QCoreApplication::applicationDirPath());
    if (program.isEmpty()) {
        // One message per run, matching the count of failures a run that was tried would report.
        for (int i = 0; i < runs.size(); ++i)
            msg::error(QStringLiteral(" Ishida ile iletişim kurulamadı !"));
        return;
    }
    QMap<QString, QList<int>> waiting;
    // QMap keeps the lanes sorted and each queue in the order given: lanes A, B, A give A:[0,2]
    // and B:[1].
    for (int i = 0; i < runs.size(); ++i) waiting[runs[i].lane].append(i);

    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    // The tick ends loop.exec() every 50 ms, so a stop request is seen even while no process
    // finishes.
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::vector<std::unique_ptr<QProcess>> procs(runs.size());
    int going = 0;
    // A sending asked to stop before its serial lines came starts none of them.
    bool stopping = stoprequest::requested();
    QDeadlineTimer killAt;

    const auto failed = [] { msg::error(QStringLiteral(" Ishida ile iletişim kurulamadı !")); };
    // startNext starts at most one run of a lane. A run whose folder is missing or whose start
    // fails gets a message and keeps ok false, and the next run in the queue is tried. Once
    // stopping is set, nothing more starts.
    const auto startNext = [&](const QString& lane) {
        QList<int>& queue = waiting[lane];
        while (!queue.isEmpty() && !stopping) {
            const int i = queue.takeFirst();
            auto p = std::make_unique<QProcess>();
            p->setProgram(program);
            p->setWorkingDirectory(runs[i].folder);
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            QObject::connect(p.get(), &QProcess::finished, &loop, &QEventLoop::quit);
            p->start();
            if (!QFileInfo(runs[i].folder).isDir() || !p->waitForStarted(-1)) {
                failed();
                continue;
            }
            procs[i] = std::move(p);
            ++going;
            return;
        }
    };
    for (auto it = waiting.keyBegin(); it != waiting.keyEnd(); ++it) startNext(*it);
    tick.start();
    // going counts the processes still held; the loop ends once all of them have been reaped and
    // no queue could start another run.
    while (going > 0) {
        loop.exec();
        if (!stopping && stoprequest::requested()) {
            // Every line stops now; what a scale did not confirm stays to be sent.
            stopping = true;
            // Processes get 5 s after terminate(); after that, each pass kills the ones still
            // running.
            killAt = QDeadlineTimer(5000);
            for (const auto& p : procs)
                if (p && p->state() != QProcess::NotRunning) p->terminate();
        }
        if (stopping && killAt.hasExpired())
            for (const auto& p : procs)
                if (p && p->state() != QProcess::NotRunning) p->kill();
        // Each ended process is judged like RunEXEWait judges one (0 or 33 is success) and then
        // released. After a stop, failures get no message, and startNext of the lane does nothing.
        for (int i = 0; i < runs.size(); ++i) {
            QProcess* p = procs[i].get();
            if (!p || p->state() != QProcess::NotRunning) continue;
            const int code = p->exitStatus() == QProcess::CrashExit ? 255 : p->exitCode() & 0xFF;
            runs[i].ok = code == 0 || code == 33;
            procs[i].reset();
            --going;
            if (!runs[i].ok && !stopping) failed();
            startNext(runs[i].lane);
        }
    }
}
