#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "comfiles/BerkelCommandFile.h"
#include "comfiles/BerkelControlFiles.h"
#include "comfiles/ComFile.h"
#include "comfiles/OlvadoFiles.h"
#include "comfiles/ProgramRun.h"
#include "data/TKoraDM.h"
#include "scale/ScaleAttempts.h"
#include "scale/SendTargets.h"
#include "scale/TransferShow.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "transfer/TransferError.h"
#include "ui/Messages.h"

namespace {

template <class Transfer>
bool runNetwork(const KoraContext& ctx, const SendTargets::NetFields& f, bool autoMode,
                TransferClock* clock, TransferShow& shown, bool storeInfo, const QString& by) {
    try {
        TransferSettings settings;
        static_cast<SendChoices&>(settings) = f;
        // Only the families that carry store data send it.
        settings.SendStoreInfo = storeInfo && f.SendStoreInfo;
        settings.AutoMode = autoMode;
        const std::unique_ptr<TransferView> view = shown.makeView();
        Transfer t(ctx, settings, view.get(), clock);
        shown.show(*view, t);
        t.FormShow();
        const bool sent = t.RunSend();
        scaleattempts::record(*ctx.KoraDM,
                              scaleattempts::ofTransfer(t, scaleattempts::sendingOperation(f), by));
        return sent;
    } catch (const TransferError& e) {
        msg::error(e.message());
        return false;
    }
}

}  // namespace

QString StoreSendTargets::by() const {
    if (!runBy_.isEmpty()) return runBy_;
    return QLatin1String(autoMode_ ? status::kByAuto : status::kByWindow);
}

TransferShow& StoreSendTargets::shown() const {
    return show_ ? *show_ : TransferShow::headless();
}

bool StoreSendTargets::runAcBc4000(const NetFields& f) {
    return runNetwork<TTrnAcBc4000>(ctx_, f, autoMode_, clock_, shown(), true, by());
}

bool StoreSendTargets::runAstraXT(const NetFields& f) {
    return runNetwork<TTrnAstraXT>(ctx_, f, autoMode_, clock_, shown(), false, by());
}

bool StoreSendTargets::runAClas(const NetFields& f) {
    return runNetwork<TTrnAClas>(ctx_, f, autoMode_, clock_, shown(), true, by());
}

namespace {

// The device serial port `com` is, as the serial link program finds it in the comms folder's
// Olvado.Ports, else the port's own name: the runs of one device follow one another.
QString portLane(const QString& commsFolder, int com) {
    const QString ports = findNoCase(commsFolder, QStringLiteral("Olvado.Ports"));
    QFile f(ports);
    if (!ports.isEmpty() && f.open(QIODevice::ReadOnly)) {
        const QString key = QStringLiteral("COM%1").arg(com);
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromLocal8Bit(raw).trimmed();
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
            const QString device = line.mid(eq + 1).trimmed();
            if (device.isEmpty()) continue;
            const QString real = QFileInfo(device).canonicalFilePath();
            return real.isEmpty() ? device : real;
        }
    }
    return QStringLiteral("COM%1").arg(com);
}

bool copyInto(const QString& from, const QString& to) {
    if (QFile::copy(from, to)) return true;
    msg::error(QDir::toNativeSeparators(to) + QStringLiteral(" dosyası yazılamadı !"));
    return false;
}

}  // namespace

SendTargets::FileRun StoreSendTargets::runSerial(int branch, int department, int pluDepartment,
                                                 bool changedOnly) {
    const QVector<int> branches =
        branch >= 0 ? QVector<int>{branch} : SerialLinkBranches(*ctx_.KoraDM, department);
    // One run per branch and serial line, so that the lines work at the same time.
    struct Planned {
        int branch, port;
        QString lane;
    };
    QVector<Planned> planned;
    QStringList lanes;
    for (int b : branches)
        for (int port : SerialLinkPorts(*ctx_.KoraDM, b, department)) {
            planned.push_back({b, port, portLane(ctx_.MX100_Path, port + 1)});
            if (!lanes.contains(planned.back().lane)) lanes << planned.back().lane;
        }
    if (lanes.size() <= 1)
        return runSerialOneLine(branches, department, pluDepartment, changedOnly);

    FileRun r;
    // Each run works in a folder of its own; the process id keeps two programs sending from one
    // comms folder apart, and what an earlier run of this id left goes first.
    const QDir comms(ctx_.MX100_Path.isEmpty() ? QDir::currentPath() : ctx_.MX100_Path);
    const QString root = comms.absoluteFilePath(
        QStringLiteral("Olvado.Runs/%1").arg(QCoreApplication::applicationPid()));
    QDir(root).removeRecursively();
    const auto cleanUp = [&] {
        QDir(root).removeRecursively();
        comms.rmdir(QStringLiteral("Olvado.Runs"));  // only when no other program uses it
    };
    const QString ports = findNoCase(ctx_.MX100_Path, QStringLiteral("Olvado.Ports"));
    QVector<OlvadoRun> runs;
    QVector<QVector<SerialLinkScale>> scalesOf;
    QString branchFolder;
    for (int i = 0; i < planned.size(); ++i) {
        const Planned& p = planned[i];
        const QString folder = root + QStringLiteral("/S%1-COM%2/").arg(p.branch).arg(p.port + 1);
        KoraContext own = ctx_;
        own.MX100_Path = folder;
        bool ok = QDir().mkpath(folder);
        if (!ok)
            msg::error(QDir::toNativeSeparators(folder) + QStringLiteral(" klasörü açılamadı !"));
        ok = ok && CreNetworkDef_Olvado(own, p.branch, department, p.port);
        // The branch's command file is written once and copied to its other lines' runs.
        if (ok && (i == 0 || planned[i - 1].branch != p.branch)) {
            ok = CrePluDef_Olvado(own, p.branch, pluDepartment, changedOnly);
            branchFolder = folder;
        } else if (ok) {
            ok = copyInto(branchFolder + QStringLiteral("Olvado.INI"),
                          folder + QStringLiteral("Olvado.INI")) &&
                 copyInto(branchFolder + QStringLiteral("Kora.CMD"),
                          folder + QStringLiteral("Kora.CMD"));
        }
        if (ok && !ports.isEmpty()) ok = copyInto(ports, folder + QStringLiteral("Olvado.Ports"));
        if (!ok) {
            cleanUp();
            r.aborted = true;
            r.result = false;
            return r;
        }
        runs.push_back({folder, p.lane});
        scalesOf.push_back(SerialLinkScales(*ctx_.KoraDM, p.branch, department, p.port));
    }
    CallOlvadoRuns(ctx_.MX100_Path, runs);
    // A run that failed fails its own scales; the others are kept as they went.
    for (int i = 0; i < runs.size(); ++i) {
        if (!runs[i].ok) {
            r.result = false;
            if (!r.failedBranches.contains(planned[i].branch))
                r.failedBranches.push_back(planned[i].branch);
        }
        scaleattempts::record(*ctx_.KoraDM, scaleattempts::ofSerialRun(scalesOf[i], runs[i].folder,
                                                                       status::kPlu, by()));
    }
    cleanUp();
    return r;
}

SendTargets::FileRun StoreSendTargets::runSerialOneLine(const QVector<int>& branches,
                                                        int department, int pluDepartment,
                                                        bool changedOnly) {
    FileRun r;
    // One run of the serial link program per branch: the command file of a run holds only its
    // own branch's PLUs, and NETWORK.DEF only that branch's scales.
    for (int b : branches) {
        if (!CreNetworkDef_Olvado(ctx_, b, department) ||
            !CrePluDef_Olvado(ctx_, b, pluDepartment, changedOnly)) {
            r.aborted = true;
            r.result = false;
            return r;
        }
        const QVector<SerialLinkScale> scales = SerialLinkScales(*ctx_.KoraDM, b, department);
        RemoveOlvadoResults(ctx_.MX100_Path);
        if (!CallOlvado(ctx_.MX100_Path)) {
            r.result = false;
            r.failedBranches.push_back(b);
        }
        scaleattempts::record(
            *ctx_.KoraDM, scaleattempts::ofSerialRun(scales, ctx_.MX100_Path, status::kPlu, by()));
    }
    return r;
}

SendTargets::FileRun StoreSendTargets::runAvery(int department, bool changedOnly,
                                                bool sendDeleted) {
    FileRun r;
    BerkelDeletions deletions;
    if (!CreBerkelControlFiles(ctx_) || !CrePluDef_Berkel(ctx_, department, changedOnly) ||
        (sendDeleted && !CreDelDef_Berkel(ctx_, deletions, department))) {
        r.aborted = true;
        r.result = false;
        return r;
    }
    r.result = CallBerkel(ctx_.MX100_Path);
    QString operation = QLatin1String(status::kPlu);
    if (sendDeleted) operation += QLatin1Char('+') + QLatin1String(status::kDeletions);
    scaleattempts::record(*ctx_.KoraDM,
                          scaleattempts::ofAveryRun(*ctx_.KoraDM, r.result, operation, by()));
    // The deletions leave DELETEDPLU only once the comms program that carries them started.
    if (r.result && sendDeleted) RemoveDelDef_Berkel(*ctx_.KoraDM, deletions);
    return r;
}
