/*
 * Runs one unattended round through four replaceable hooks that useStoreDefaults fills. The import
 * round commits, imports each present file, renames each imported file to its backup name, and
 * sends when a file was imported and OTO_GONDER is 1. The control round resends unsent data to
 * each enabled scale family. Both end in finish(), which commits on success and otherwise rolls
 * back. Per-round state (imported_, importRan_, sent_, sendResult_) is reset at the start of each
 * import round and read afterwards by exitCode and importedFiles.
 */
#include "scale/AutoRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <memory>

#include "comfiles/PresenceTests.h"
#include "data/DbError.h"
#include "data/StopRequest.h"
#include "data/StoreBranches.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "import/UnattendedImport.h"
#include "scale/AutoMode.h"
#include "scale/ScaleAttempts.h"
#include "scale/SendRun.h"
#include "scale/SendTargets.h"
#include "scale/TransferShow.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "transfer/TransferError.h"
#include "ui/Messages.h"

// Appended to the file's native path in the error shown when an import was rolled back.
const QString AutoRun::kNotImported =
    QStringLiteral(" aktarılamadı: hiçbir değişiklik kaydedilmedi, dosya yerinde bırakıldı.");

namespace {

// A file counts only when its name is set and it names an existing regular file.
bool present(const QString& file) {
    return !file.isEmpty() && QFileInfo(file).isFile();
}

// Reads the store's defined branches, shows the transfer's view, resends what is unsent to those
// branches and records the scale attempts. A TransferError is shown here, while a DbError
// propagates to AutoControlAndSend.
template <class Transfer>
void resend(const KoraContext& ctx, TransferShow& shown) {
    // A store on a shared server resends to its own branches' scales only.
    QVector<int> branches;
    QString error;
    if (!storebranches::readDefined(QSqlDatabase::database(ctx.KoraDM->trnParamConnection()),
                                    &branches, &error)) {
        msg::error(error);
        return;
    }
    try {
        TransferSettings settings;
        settings.AutoMode = true;
        const std::unique_ptr<TransferView> view = shown.makeView();
        Transfer t(ctx, settings, view.get());
        shown.show(*view, t);
        t.FormShow();
        t.ResendUnsent(branches);
        scaleattempts::record(*ctx.KoraDM,
                              scaleattempts::ofTransfer(t, status::kPlu, status::kByKora));
    } catch (const TransferError& e) {
        msg::error(e.message());
    }
}

}  // namespace

// Only hooks that are still empty get defaults, so hooks set beforehand are kept. A null show
// means the headless transfer display.
void AutoRun::useStoreDefaults(SendTargets* targets, TransferShow* show) {
    TransferShow* shown = show ? show : &TransferShow::headless();
    const KoraContext* ctx = &ctx_;
    if (!importFile)
        importFile = [this, ctx](int branch, const QString& file) {
            ImportEngine::Result r;
            const bool kept = importAndSave(*ctx->KoraDM, branch, file, {}, &r);
            // The add, update, delete and skip counts are recorded only for a kept import; a
            // rolled-back file keeps zeros and only its line count.
            ImportedFile f;
            f.branch = branch;
            f.file = file;
            f.kept = kept;
            f.lines = r.lines;
            if (kept) {
                f.added = r.added;
                f.updated = r.updated;
                f.deleted = r.deleted;
                f.skipped = r.skipped;
            }
            imported_.push_back(f);
            return kept;
        };
    if (!sendAll)
        sendAll = [ctx, targets, shown](bool* result) {
            std::unique_ptr<SendTargets> own;
            if (!targets) {
                auto store = std::make_unique<StoreSendTargets>(*ctx, false, nullptr, shown);
                store->setRunBy(QLatin1String(status::kByAuto));
                own = std::move(store);
            }
            SendRun run(*ctx->KoraDM, targets ? *targets : *own);
            QVector<int> branches;
            QString error;
            if (!SendRun::storeBranches(&branches, &error)) {
                msg::error(error);
                return End::Error;
            }
            const SendRun::Outcome outcome =
                run.sendUnattended(ctx->KoraDM->trnParamConnection(), branches);
            *result = run.result();
            return outcome == SendRun::Outcome::Done ? End::Completed : End::Error;
        };
    if (!resendAstraXT) resendAstraXT = [ctx, shown] { resend<TTrnAstraXT>(*ctx, *shown); };
    if (!resendAcBc4000) resendAcBc4000 = [ctx, shown] { resend<TTrnAcBc4000>(*ctx, *shown); };
}

// Example: a round that completed and sent, but whose send result is false, gives 2; a round that
// did not send gives 0.
int AutoRun::exitCode(End end) const {
    if (end == End::Error) return 1;
    return sent_ && !sendResult_ ? 2 : 0;
}

// A stop request skips the file untouched. After a kept import, any older backup is deleted and
// the file is renamed to its backup name; if the rename fails the round ends in error, although
// the import itself was kept.
AutoRun::End AutoRun::importOne(int branch, const QString& file) {
    if (stoprequest::requested()) return End::Error;
    if (!importFile(branch, file)) {
        // The run was rolled back: the file stays for the next run, as it is, and nothing of
        // this run is sent.
        msg::error(QDir::toNativeSeparators(file) + kNotImported);
        return End::Error;
    }
    importRan_ = true;
    const QString backup = automode::backupName(file);
    if (QFileInfo::exists(backup)) QFile::remove(backup);
    if (!QFile::rename(file, backup)) {
        msg::error(backup + QStringLiteral(" adlı yedek dosyasını yaratamıyorum ."));
        return End::Error;
    }
    return End::Completed;
}

// The first readDefined call only checks that the branch settings can be read; its list is
// discarded. In multi-file mode the branch rows are collected before any import, and the first
// failing file ends the round, leaving later files for the next round.
AutoRun::End AutoRun::AutoImportAndSend() {
    imported_.clear();
    importRan_ = false;
    sent_ = false;
    sendResult_ = true;
    TKoraDM& dm = *ctx_.KoraDM;
    {
        // A setting that names a branch the table does not hold would import and send nothing
        // for it, in silence.
        QVector<int> own;
        QString error;
        if (!storebranches::readDefined(QSqlDatabase::database(dm.trnParamConnection()), &own,
                                        &error)) {
            msg::error(error);
            return End::Error;
        }
    }
    VarParam p(dm.IBTblParam);
    if (p.asInt("MULTIFILEMODE") == 1) {
        // A store of a chain imports its own branches' files only.
        QVector<int> own;
        QString error;
        if (!SendRun::storeBranches(&own, &error)) {
            msg::error(error);
            return End::Error;
        }
        // Branch rows first: the import commits and reopens the tables as it goes.
        QVector<QPair<int, QString>> files;
        DataSet& sube = dm.IBSube;
        for (sube.first(); !sube.eof(); sube.next())
            if ((own.isEmpty() || own.contains(sube.asInt("SUBEKODU"))) &&
                present(sube.asString("SUBEIMPDOSYA")))
                files.push_back({sube.asInt("SUBEKODU"), sube.asString("SUBEIMPDOSYA")});
        for (const auto& [branch, file] : files)
            if (importOne(branch, file) == End::Error) return End::Error;
    } else {
        const QString file = p.asString("IMPORTDOSYA");
        if (present(file) && importOne(0, file) == End::Error) return End::Error;
    }
    if (stoprequest::requested()) return End::Error;
    // The sending flag is read afresh after the imports, and sending happens only when at least
    // one file was imported.
    if (importRan_ && VarParam(dm.IBTblParam).asInt("OTO_GONDER") == 1) {
        sent_ = true;
        if (sendAll(&sendResult_) == End::Error) return End::Error;
    }
    return End::Completed;
}

// A DbError from the opening commit or the round becomes an error round, and finish(false) then
// rolls back.
AutoRun::End AutoRun::AutoImportAndSendReported() {
    TKoraDM& dm = *ctx_.KoraDM;
    End end = End::Error;
    try {
        // A round starts from what is committed now and ends committed or rolled back: no
        // transaction stays open until the next round, holding rows other programs need.
        dm.commit();
        end = AutoImportAndSend();
    } catch (const DbError& e) {
        msg::error(e.message());
        end = End::Error;
    }
    finish(end == End::Completed);
    return end;
}

void AutoRun::AutoControlAndSend() {
    try {
        ctx_.KoraDM->commit();
        if (AstraXT_var(*ctx_.KoraDM)) resendAstraXT();
        if (AcBc4000_var(*ctx_.KoraDM)) resendAcBc4000();
        finish(true);
    } catch (const DbError& e) {
        msg::error(e.message());
        finish(false);
    }
}

// A failed commit falls through to the rollback, so a round never leaves its transaction open.
void AutoRun::finish(bool keep) {
    TKoraDM& dm = *ctx_.KoraDM;
    try {
        if (keep) {
            dm.commit();
            return;
        }
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    // A failed step keeps nothing (an import rolled itself back already).
    try {
        dm.rollback();
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}
