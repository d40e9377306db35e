#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A staging file of records, one per line, read back line by line: a line ends at CR, LF or CR LF
// (so a record holds no line-end byte). Records are written with CR LF.
class StagingFile {
public:
    explicit StagingFile(const QString& path) : file_(path) {}

    bool openRead() { return file_.open(QIODevice::ReadOnly); }
    bool openRewrite() { return file_.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    qint64 size() const { return file_.size(); }
    const QString fileName() const { return file_.fileName(); }

    // Next line without its end; false at the end of the file or on a read error (error()).
    bool readLine(QByteArray* line);
    bool error() const { return error_; }
    bool writeLine(const QByteArray& record);
    bool close();

private:
    bool fill();
    QFile file_;
    QByteArray buf_;
    int pos_ = 0;
    bool eof_ = false;
    bool error_ = false;
};
