#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "comfiles/KoraComFiles.h"
#include "ui/Messages.h"

namespace {

// Start results in the terms the callers know: above 31 started, 2 file not found.
constexpr int kStarted = 32;
constexpr int kNotFound = 2;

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
    if (proc.exitStatus() == QProcess::CrashExit) return 255;
    return proc.exitCode() & 0xFF;
}

QString OlvadoProgram(const QString& commsFolder, const QString& besideDir) {
    const QString comms = withSeparator(commsFolder.isEmpty() ? QDir::currentPath() : commsFolder);
    for (const char* name : {"Olvado.EXE", "Olvado"}) {
        const QString p = findNoCase(comms, QLatin1String(name));
        if (!p.isEmpty() && QFileInfo(p).isFile()) return p;
    }
#ifdef Q_OS_WIN
    const QString own = QStringLiteral("Olvado.exe");
#else
    const QString own = QStringLiteral("Olvado");
#endif
    const QString beside = withSeparator(besideDir) + own;
    return QFileInfo(beside).isFile() ? beside : QString();
}

bool CallBerkel(const QString& commsFolder) {
    const QString folder = workingFolder(commsFolder);
    if (!QFileInfo(folder).isDir()) {
        msg::error(pathMessage(commsFolder));
        return false;
    }
    removeNoCase(withSeparator(folder), QStringLiteral("Rt_Comms.TXT"));
    const int result = RunEXECOM(QStringLiteral("Rt_Comms.EXE "), QString(), folder);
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
    const int result = program.isEmpty() ? kNotFound : RunEXEWait(program, QString(), folder);
    if (result != 0 && result != 33) {
        msg::error(QStringLiteral(" Ishida ile iletişim kurulamadı !"));
        return false;
    }
    return true;
}
