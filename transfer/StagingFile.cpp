/*
 * Reads a staging file through a buffer refilled in 64 KiB chunks and hands out lines whose CR, LF
 * or CR LF end may fall across two chunks. It also rewrites the file through a QSaveFile, so the
 * old file is replaced only when the commit succeeds and is otherwise left as it was.
 */
#include "transfer/StagingFile.h"

bool StagingFile::fill() {
    if (eof_) return false;
    if (pos_ > 0) {
        // Drops the bytes already handed out, so the buffer holds only unread data and pos_
        // restarts at 0. readLine relies on this shift to move its scan index back by the same
        // amount.
        buf_.remove(0, pos_);
        pos_ = 0;
    }
    char chunk[65536];
    const qint64 n = file_.read(chunk, sizeof chunk);
    if (n < 0) {
        // A read error also sets eof_, so later calls stop at once and readLine can tell the
        // caller through error().
        error_ = true;
        eof_ = true;
        return false;
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    buf_.append(chunk, static_cast<int>(n));
    return true;
}

bool StagingFile::readLine(QByteArray* line) {
    int scan = pos_;
    while (true) {
        for (; scan < buf_.size(); ++scan) {
            const char c = buf_[scan];
            if (c == '\r' || c == '\n') {
                // A CR at the end of the buffer may be followed by LF in the next chunk.
                if (c == '\r' && scan + 1 >= buf_.size() && !eof_) break;
                *line = buf_.mid(pos_, scan - pos_);
                int next = scan + 1;
                if (c == '\r' && next < buf_.size() && buf_[next] == '\n') ++next;
                pos_ = next;
                return true;
            }
        }
        const int consumed = pos_;
        if (!fill()) {
            if (error_) return false;
            // At the end, the remainder without a line end is the last line: a file ending in
            // "abc" with no line end still yields "abc".
            if (pos_ < buf_.size()) {
                *line = buf_.mid(pos_);
                // A lone CR left at the very end.
                if (line->endsWith('\r')) line->chop(1);
                pos_ = buf_.size();
                return true;
            }
            return false;
        }
        scan -= consumed;  // fill() moved the unread part to the front
    }
}

bool StagingFile::openRewrite() {
    save_ = std::make_unique<QSaveFile>(file_.fileName());
    return save_->open(QIODevice::WriteOnly);
}

bool StagingFile::writeLine(const QByteArray& record) {
    if (!save_) return false;
    return save_->write(record) == record.size() && save_->write("\r\n", 2) == 2;
}

bool StagingFile::close() {
    if (save_) {
        const bool ok = save_->isOpen() && save_->commit();
        save_.reset();
        return ok;
    }
    file_.close();
    return file_.error() == QFileDevice::NoError;
}

void StagingFile::discard() {
    if (!save_) return;
    // cancelWriting makes the following commit throw away the temporary file instead of replacing
    // the target.
    save_->cancelWriting();
    save_->commit();
    save_.reset();
}
