/*
 * Writes exchange files whose name is looked up on disk without regard to case. open resolves the
 * existing spelling, drops every other spelling when creating, and resets the failure state; line
 * encodes text to Windows-1254 with CR LF and hands it to raw; close flushes. ok_ and reported_
 * carry the first failure through all later calls, so open comes first and close last.
 */
#include "comfiles/ComFile.h"

#include <QDir>
#include <QFileInfo>

#include "data/Cp1254.h"
#include "ui/Messages.h"

namespace {

// Every entry of the folder (files, folders, hidden and system ones) whose name equals `name`
// ignoring case, in the listing's name order; an empty folder means the current one.
QStringList spellings(const QString& folder, const QString& name) {
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    QStringList found;
    const QStringList entries = dir.entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) found << e;
    return found;
}

// Splits a full name into its folder (with separator, or empty) and its last part.
void split(const QString& path, QString* folder, QString* name) {
    const int cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    *folder = path.left(cut + 1);
    *name = path.mid(cut + 1);
}

}  // namespace

QString findNoCase(const QString& folder, const QString& name) {
    const QStringList found = spellings(folder, name);
    if (found.isEmpty()) return QString();
    return folder + (found.contains(name) ? name : found.first());
}

QString pathNoCase(const QString& folder, const QString& name) {
    const QString existing = findNoCase(folder, name);
    return existing.isEmpty() ? folder + name : existing;
}

bool removeNoCase(const QString& folder, const QString& name) {
    bool all = true;
    for (const QString& e : spellings(folder, name)) {
        QFile f(folder + e);
        if (!f.remove()) all = false;
    }
    return all;
}

ComFile::~ComFile() {
    if (file_.isOpen()) file_.close();
}

QString ComFile::failureMessage(const QString& fileName) {
    return fileName + QStringLiteral(" adlı dosya yaratımında hata !");
}

void ComFile::fail() {
    ok_ = false;
    if (!reported_) {
        reported_ = true;
        msg::error(failureMessage(name_));
    }
}

bool ComFile::open(const QString& fileName, bool append) {
    if (file_.isOpen()) file_.close();
    name_ = fileName;
    if (name_.startsWith(QLatin1Char('\\'))) name_.remove(0, 1);
    // Reset on every open, so one ComFile can be reused and each name reports its own failure
    // once.
    reported_ = false;
    ok_ = true;

    QString folder, last;
    split(name_, &folder, &last);
    const QString path = pathNoCase(folder, last);
    if (!append) {
        // Other spellings of the same name would leave the readers a choice: keep only one.
        for (const QString& e : spellings(folder, last))
            if (folder + e != path) QFile::remove(folder + e);
    }
    file_.setFileName(path);
    // Append needs an existing file, because opening with Append alone would create it.
    const bool opened =
        append ? (QFileInfo::exists(path) && file_.open(QIODevice::WriteOnly | QIODevice::Append))
               : file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened) fail();
    return ok_;
}

bool ComFile::raw(const QByteArray& bytes) {
    if (!ok_) return false;
    // A short write counts as a failure.
    if (file_.write(bytes) != bytes.size()) fail();
    return ok_;
}

bool ComFile::line(const QString& text) {
    return raw(cp1254::encode(text) + "\r\n");
}

bool ComFile::close() {
    if (file_.isOpen()) {
        if (ok_ && !file_.flush()) fail();
        file_.close();
        if (ok_ && file_.error() != QFileDevice::NoError) fail();
    }
    return ok_;
}
