/*
 * Reads STX-framed records from the pending bytes. Each frame's content is appended and bad frames
 * are counted under the shared mutex. The frame is then answered with the configured reply, or
 * with the six-byte acceptance when no reply is set. A frame whose ETX or BCC is wrong is still
 * recorded and answered.
 */
#include "seriallink/sim/AstraSim.h"

namespace {

constexpr char STX = 0x02, ETX = 0x03;

char bcc(const QByteArray& contentAndEtx) {
    char b = 0;
    for (char c : contentAndEtx) b ^= c;
    return b;
}

QByteArray framed(const QByteArray& content) {
    QByteArray f;
    f.append(STX).append(content).append(ETX).append(bcc(content + ETX));
    return f;
}

}  // namespace

QByteArray AstraSim::accepted() {
    return framed("110");
}

QByteArray AstraSim::refused(char reason) {
    return framed(QByteArray("10") + reason);
}

QList<QByteArray> AstraSim::contents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return contents_;
}

int AstraSim::badBcc() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return badBcc_;
}

int AstraSim::consume(const QByteArray& p) {
    // Any byte in front of STX is dropped one at a time until a frame start lines up.
    if (p.at(0) != STX) return 1;
    if (p.size() < 3) return 0;
    // A short frame carries two content bytes. When the third byte is 00h, the fourth gives a
    // length n and the content grows to 3 + n. For example, n = 5 gives an 8-byte content and a
    // frame of 1 + 8 + 2 = 11 bytes.
    int contentSize = 2;
    if (p.at(2) == '\0') {
        if (p.size() < 4) return 0;
        contentSize = 3 + static_cast<unsigned char>(p.at(3));
    }
    const int total = 1 + contentSize + 2;
    if (p.size() < total) return 0;
    const QByteArray content = p.mid(1, contentSize);
    const bool good =
        p.at(1 + contentSize) == ETX && bcc(p.mid(1, contentSize + 1)) == p.at(total - 1);
    int index = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        index = static_cast<int>(contents_.size());
        contents_.append(content);
        if (!good) ++badBcc_;
    }
    // The index is taken under the lock, but the reply runs outside it. No value or an empty
    // answer sends nothing.
    const std::optional<QByteArray> answer = reply_ ? reply_(index, content) : accepted();
    if (answer && !answer->isEmpty()) send(*answer);
    return total;
}
