#pragma once

// A request to stop, made by a signal handler (SIGTERM, SIGINT) and asked for by long work at
// its safe points: between the lines of an import, between the scale families of a sending.
// Making the request is async-signal-safe.
namespace stoprequest {

void request();
bool requested();
void reset();  // tests

}  // namespace stoprequest
