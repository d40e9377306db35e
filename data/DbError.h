#pragma once

#include <QString>
#include <stdexcept>

#include "data/LockWait.h"

// A failure of the database layer (connection, statement, missing column). Windows show its
// text in an error box, as the platform's own database errors are shown; a row held by another
// program is told in words a user understands, never as the engine's "deadlock".
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()),
          message_(lockwait::isLockConflict(message) ? lockwait::lockMessage(QString()) : message) {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};
