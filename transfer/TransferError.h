#pragma once

#include <QString>
#include <stdexcept>

// A failure that ends a run operation (a read time-out or a malformed reply where no one catches
// it on the way): it reaches the program's general error display.
class TransferError : public std::runtime_error {
public:
    explicit TransferError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
