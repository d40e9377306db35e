#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

// A staging file of records, one per line, read back line by line: a line ends at CR, LF or CR LF
// (so a record holds no line-end byte). Records are written with CR LF into a new file that
// replaces the old one only when close() finds every line written: a failed write leaves the
// old file as it was, never half a file.
class StagingFile {
public:
    explicit StagingFile(const QString& path) : file_(path) {}

    bool openRead() { return file_.open(QIODevice::ReadOnly); }
    bool openRewrite();
    qint64 size() const { return file_.size(); }
    const QString fileName() const { return file_.fileName(); }

    // Next line without its end; false at the end of the file or on a read error (error()).
    bool readLine(QByteArray* line);
    bool error() const { return error_; }
    bool writeLine(const QByteArray& record);
    // Reading: closes. Writing: puts the new file in place; false (and the old file kept) when
    // any write failed.
    bool close();
    // Writing: drops what was written, the old file stays.
    void discard();

private:
    bool fill();
    QFile file_;
    std::unique_ptr<QSaveFile> save_;
    QByteArray buf_;
    int pos_ = 0;
    bool eof_ = false;
    bool error_ = false;
};
