#pragma once

#include <QString>
#include <QVector>
#include <atomic>

#include "transfer/FramedLink.h"
#include "transfer/ScaleList.h"
#include "ui/Messages.h"

// One scale of a branch served on a worker thread. The worker never writes the database, the
// logs or a box: what it would have written is kept here in the order it happened, and the main
// thread writes it once the worker ended, scale by scale in the branch's order. While it runs,
// the main thread reads its progress and may ask it to stop.
struct ScaleJob {
    enum class State { Waiting, Sending, Done, Failed };

    // What the worker would have written.
    struct Action {
        enum class Kind { Error, Status, Summary, Box, NotSend };
        Kind kind = Kind::Error;
        QString text, header;
        bool isError = false;
        msg::Kind boxKind = msg::Kind::Information;
        int value = 0;
    };

    // Set by the main thread before the worker starts.
    ScaleRow row;
    bool failedBefore = false;  // failed earlier in the run (its staging file could not be written)

    // Progress, read by the main thread while the worker runs.
    std::atomic<int> toSend{0};
    std::atomic<int> sent{0};
    std::atomic<State> state{State::Waiting};
    std::atomic<bool> stop{false};  // set by the main thread
    std::atomic<bool> ended{false};

    // Read by the main thread once the worker ended: what serving the scale wrote, then what
    // its closing wrote (the closing runs only when the scale was not marked).
    QVector<Action> sendActions, closeActions;
    ScaleResults::Scale result;
    bool errorFlag = false;
};
