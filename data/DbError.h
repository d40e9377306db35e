#pragma once

#include <QString>
#include <stdexcept>

// A failure of the database layer (connection, statement, missing column). Windows show its
// text in an error box, as the platform's own database errors are shown.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
