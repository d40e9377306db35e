#pragma once

// State of one run of the program, shared by the flow and the protocol steps.
struct RunState {
    int errorCode = 0;
    bool timeout = false;
    bool cancel = false;
    bool paused = false;
    bool stop = false;
    int countdown = 0;
    // Something was not delivered: a refused or unanswered step, a failed handshake, a cancel.
    bool failed = false;
};

// Thrown out of a wait when the stop button was pressed.
struct StopRequested {};
