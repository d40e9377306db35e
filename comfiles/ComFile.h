#pragma once

#include <QFile>
#include <QString>

// One exchange file being written: Windows-1254 text, every line ended by CR LF, no byte-order
// mark. The name's last part is matched without regard to case, so writing Kora.CMD over an
// existing KORA.CMD replaces that file instead of putting a second one beside it (the programs
// that read these files were written for a file system that does not tell the two apart).
//
// The first failure (open, write or close) shows the message
// name + " adlı dosya yaratımında hata !" once; later writes do nothing and ok() stays false, so a
// writer stops and its caller ends the whole sequence of files.
class ComFile {
public:
    ComFile() = default;
    ~ComFile();
    ComFile(const ComFile&) = delete;
    ComFile& operator=(const ComFile&) = delete;

    // Creates the file anew (append false) or opens an existing one for appending.
    bool open(const QString& fileName, bool append);
    // Writes the line and CR LF. False once anything failed.
    bool line(const QString& text);
    // Writes bytes as they are (for the few files whose lines are not plain text).
    bool raw(const QByteArray& bytes);
    // Flushes and closes; false when that or anything before failed.
    bool close();

    bool ok() const { return ok_; }
    const QString& name() const { return name_; }

    // The file message of the unit, for a name as the caller passed it.
    static QString failureMessage(const QString& fileName);

private:
    void fail();

    QFile file_;
    QString name_;
    bool ok_ = false;
    bool reported_ = false;
};

// The path of `name` in `folder` as it exists on disk, found without regard to case; when several
// spellings exist the exact one wins, else the first in sorted order. Empty when none exists.
QString findNoCase(const QString& folder, const QString& name);
// findNoCase, or folder + name when no spelling exists. `folder` may be empty (current folder)
// and must end with a separator otherwise.
QString pathNoCase(const QString& folder, const QString& name);
// Removes every spelling of `name` in `folder`; true when none is left.
bool removeNoCase(const QString& folder, const QString& name);
