#pragma once

#include <QString>
#include <QVector>
#include <functional>

#include "data/KoraContext.h"

class SendTargets;
class TransferShow;

// One unattended run: import the host file(s) that are present, keep a backup of each, and send
// when asked to; or poll the network scales that missed the last sending.
class AutoRun {
public:
    enum class End { Completed, Error };

    // ctx: the program's context, read at each run (it must outlive the run).
    explicit AutoRun(const KoraContext& ctx) : ctx_(ctx) {}

    // Imports one file for a branch through the import window, unattended. True when the run
    // completed and was saved; false (the window has shown why) when nothing of it was kept.
    std::function<bool(int branch, const QString& file)> importFile;
    // Sends through the send dialog with its defaults. Aborted when a file could not be written.
    std::function<End(bool* sendResult)> sendAll;
    // Polls the Astra XT / AC/BC 4000 scales marked NOTSEND.
    std::function<void()> resendAstraXT;
    std::function<void()> resendAcBc4000;

    // Store defaults for every hook left empty: the import and the sending as their windows run
    // them, and the transfers (targets null: the store's; show null: without a screen).
    void useStoreDefaults(SendTargets* targets = nullptr, TransferShow* show = nullptr);

    // Error: a file that was not imported (it keeps its name, nothing is sent), a backup that
    // could not be made, a sending that could not run, or a stop request.
    End AutoImportAndSend();
    static const QString kNotImported;  // after the file's name
    // The same as a round of its own: it starts from a fresh snapshot and commits at its end, or
    // rolls back after an error; a database fault is shown and ends it as an error.
    End AutoImportAndSendReported();
    // Polls the scales marked NOTSEND, committed at its end.
    void AutoControlAndSend();

    // The exit code of an unattended run that ended with `end`: 0 completed, 1 error, 2
    // completed but the sending did not reach every scale.
    int exitCode(End end) const;

    // The files the store's import took in the last round, for the run's summary.
    struct ImportedFile {
        int branch = 0;
        QString file;
        // kept: completed and saved; a count of -1 is not known.
        bool kept = false;
        int lines = 0, added = 0, updated = 0, deleted = 0, skipped = 0;
    };
    const QVector<ImportedFile>& importedFiles() const { return imported_; }

    bool importRan() const { return importRan_; }
    bool sent() const { return sent_; }
    bool sendResult() const { return sendResult_; }

private:
    End importOne(int branch, const QString& file);
    // The end of a round: commits what it wrote, or rolls it back.
    void finish(bool keep);

    const KoraContext& ctx_;
    bool importRan_ = false;
    bool sent_ = false;
    bool sendResult_ = true;
    QVector<ImportedFile> imported_;
};
