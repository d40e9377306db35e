#pragma once

#include <QString>
#include <functional>

class TKoraDM;

// One run of the host file import on the data module: the branch step, the commit that begins
// the run, and the file import with its marker file. Everything a completed run writes (the
// removals of a rebuild or of a branch included) stays in the module's read-write transaction;
// the caller saves it with TKoraDM::commit() or drops it with TKoraDM::rollback(). A run that
// does not complete rolls its transaction back itself, leaves the file alone and puts the old
// marker back: it changes nothing.
class ImportEngine {
public:
    struct Result {
        enum class Status {
            Refused,    // stopped before the run's transaction began (no branch, database)
            Stopped,    // the run began but read no file (no name, "@", cannot open)
            Completed,  // the file was read to its end
            Failed,     // a line, the file or the database stopped the run; rolled back
            Aborted,    // the caller asked it to stop between lines; rolled back
        };
        Status status = Status::Refused;
        QString message;     // what to show the user; empty for nothing
        quint32 impNo = 0;   // the run's import number (SELECTED of the rows it touched)
        int lines = 0;       // lines processed, the counter the window shows
        bool began = false;  // the commit that begins the run happened
        int shortLines = 0;  // lines skipped for ending before the layout's last field
        int firstShortLine = 0;
        // What a completed run wrote (all 0 otherwise: nothing of it is kept): PLU rows added
        // and updated, rows removed (a rebuild's, a branch's, the deletion lines'), and lines
        // used for nothing (short, or not taken by the sale type filter). added and updated are
        // -1 when the table could not be counted.
        int added = 0;
        int updated = 0;
        int deleted = 0;
        int skipped = 0;
    };

    explicit ImportEngine(TKoraDM& dm);

    // Called after every line with the line counter; the window shows it and lets its events run.
    std::function<void(int lines)> onLine;
    // Asked after every line; true ends the run there (status Aborted).
    std::function<bool()> stopRequested;
    // Rows are written a few at a time where the result is the same; off writes each at once.
    bool batchWrites = true;
    // Import number of the next run; the default draws 0-29999 at random.
    std::function<quint32()> drawImpNo;

    Result run(int subeNum, const QString& fileName);

    // The file as named, or the entry of its folder whose name differs only in case.
    static QString resolveFile(const QString& path);
    static const QString& markerName();  // "ImportOK.txt"

    // The texts the run reports.
    static const QString kNoBranch;
    static const QString kNoFileName;
    static const QString kCannotOpen;
    static const QString kEmptyFile;   // %1: the file
    static const QString kNoPluLines;  // %1: the file
    static const QString kAborted;

    // Removes the marker beside a file (a completed run whose saving then failed).
    static bool removeMarker(const QString& fileName);

private:
    void abandon(Result* r);

    TKoraDM& dm_;
};
