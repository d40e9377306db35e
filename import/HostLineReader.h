#pragma once

#include <QByteArray>

class QIODevice;

// Splits a host import file into lines. A line ends at CR LF, at a lone LF (files from Unix
// hosts) or at a lone CR; the end byte is not part of the line. A 1Ah byte (the MS-DOS end of
// file mark) ends the file where it stands: the bytes before it on its line still form a line,
// nothing after it is read. A last line without a line end is a line; a line end at the very
// end of the file does not start another, empty line.
class HostLineReader {
public:
    explicit HostLineReader(QIODevice& device) : dev_(device) {}

    // The next line, or false at the end of the file.
    bool next(QByteArray* line);

private:
    bool fill();

    QIODevice& dev_;
    QByteArray buf_;
    int pos_ = 0;
    bool atEnd_ = false;
    bool skipLf_ = false;  // the last line ended at a CR: an LF right after it belongs to it
};
