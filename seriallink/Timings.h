#pragma once

// Time limits of the link in milliseconds. The defaults are the protocol's own; the two limits
// at the end are off (0) in a run with a person at the screen and set for headless runs.
struct Timings {
    int handshakeMs = 4000;    // AC/BC 3000 answer to ENQ
    int frameAckMs = 9000;     // AC/BC 3000 acknowledgement of a frame
    int reportStartMs = 9000;  // AC/BC 3000 ENQ that starts a report
    int reportPollMs = 100;    // AC/BC 3000 report polling step
    int queryMs = 500;         // Astra answer to a DOWNLOAD query
    int recordMs = 3000;       // Astra answer to a data record or end of transmission
    int countdownTickMs = 1000;
    int pauseSeconds = 12;
    int pollSliceMs = 20;  // longest stretch without a look at the window's events
    int portWaitMs = 300000;  // a line another run holds is waited for this long

    int reportIdleLimitMs = 0;  // a report that stays silent this long ends (0: never)
    int queryLimitMs = 0;       // an unanswered DOWNLOAD query gives up after this (0: never)

    // The limits of a run without a person to press a button.
    static Timings headless() {
        Timings t;
        t.reportIdleLimitMs = 30000;
        t.queryLimitMs = 30000;
        return t;
    }
};
