/*
 * Reads the device in 256 KiB chunks into a buffer and scans forward from pos_ for a line end,
 * topping the buffer up when a line spans chunks. When a line ends at a CR, the next call drops a
 * following LF, even if that LF only arrives with the next chunk.
 */
#include "import/HostLineReader.h"

#include <QIODevice>

namespace {
constexpr int kChunk = 256 * 1024;
constexpr char kEof = '\x1A';
}  // namespace

bool HostLineReader::fill() {
    if (atEnd_) return false;
    // Consumed bytes are dropped first, so the buffer holds only the unread tail plus the new
    // chunk.
    buf_.remove(0, pos_);
    pos_ = 0;
    const int had = buf_.size();
    buf_.resize(had + kChunk);
    const qint64 n = dev_.read(buf_.data() + had, kChunk);
    buf_.resize(had + (n > 0 ? int(n) : 0));
    // A read error (-1) is treated like the end of the file: reading stops for good.
    if (n <= 0) atEnd_ = true;
    return n > 0;
}

bool HostLineReader::next(QByteArray* line) {
    line->clear();
    if (skipLf_) {
        // The CR was the buffer's last byte, so more data is read to check whether an LF follows
        // it.
        if (pos_ >= buf_.size()) fill();
        if (pos_ < buf_.size() && buf_[pos_] == '\n') ++pos_;
        skipLf_ = false;
    }
    for (;;) {
        int i = pos_;
        const int end = buf_.size();
        const char* d = buf_.constData();
        while (i < end && d[i] != '\r' && d[i] != '\n' && d[i] != kEof) ++i;
        line->append(d + pos_, i - pos_);
        pos_ = i;
        if (i < end) {
            const char c = d[i];
            if (c == kEof) {
                // Nothing after the mark is read.
                atEnd_ = true;
                buf_.clear();
                pos_ = 0;
                return !line->isEmpty();
            }
            ++pos_;
            if (c == '\r') skipLf_ = true;
            return true;
        }
        if (!fill()) return !line->isEmpty();
    }
}
