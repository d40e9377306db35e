#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>

#include "seriallink/sim/SimScale.h"

// A simulated Astra on a serial line: reads framed queries and data records and answers each
// with six bytes (accepting by default). Configure before start().
class AstraSim : public SimScale {
public:
    // The answer to frame number `index` (0-based) with `content`; no value = no answer.
    using Reply = std::function<std::optional<QByteArray>(int index, const QByteArray& content)>;

    ~AstraSim() override { stop(); }

    // Six-byte answers: STX, "1", "1" (or "0" and the reason when refusing), ..., ETX, BCC.
    static QByteArray accepted();
    static QByteArray refused(char reason);

    void setReply(Reply reply) { reply_ = std::move(reply); }
    // Frame contents in the order received ("1I", "1P", "1E", or "1", 00h, n, data).
    QList<QByteArray> contents() const;
    int badBcc() const;

protected:
    int consume(const QByteArray& pending) override;

private:
    Reply reply_;
    QList<QByteArray> contents_;
    int badBcc_ = 0;
};
