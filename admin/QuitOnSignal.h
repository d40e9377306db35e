#pragma once

#include <functional>

// SIGTERM and SIGINT end the program through its event loop, so that the data module is closed
// as on any other end. blockTerminationSignals() comes first in main(), before any thread starts:
// every thread then inherits the block, no thread of the database engine is interrupted by the
// signal (the engine's own handlers would otherwise swallow it, and an interrupted engine thread
// hangs the closing of the database), and the signals wait for quitOnTerminationSignals(), which
// reads them on the window thread and calls `quit` there.
void blockTerminationSignals();
void quitOnTerminationSignals(std::function<void()> quit);
