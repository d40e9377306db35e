#pragma once

struct KoraContext;

// "TarvikScale auto" without any window: one unattended import-and-send run, then the end.
namespace unattended {

// How long an "auto" start waits for another run in the same program folder (TARVIK_LOCK_WAIT
// seconds, default 60).
int lockWaitMs();

// The context's comms folder and producer flag, read from the scale list of its data module; a
// database fault is shown and leaves them as they were.
void readCommsSettings(KoraContext& ctx);

// Waits for the home lock, opens the database, runs the import and the sending, and returns the
// exit code: 0 after a completed run, 1 when an error or a stop request ended it (or the lock or
// the database could not be had, or the closing commit failed; the reason is shown), 2 when it
// completed but the sending did not reach every scale. Call StopSignals::install() first: a signal
// while waiting for the lock ends the wait. json: the run's summary goes to standard output as
// one JSON object (the messages stay on standard error).
int run(bool json = false);

}  // namespace unattended
