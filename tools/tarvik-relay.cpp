// A delaying TCP relay on loopback, to try a program against a database server that is far
// away: tarvik-relay LISTEN_PORT TARGET_PORT DELAY_MS [DELAY_BACK_MS]
// Each chunk waits DELAY_MS on its way to the target and DELAY_BACK_MS (default DELAY_MS) on
// its way back. --trace prints a line per round trip (the wall clock in milliseconds, the
// connection's number). On SIGINT or SIGTERM it prints the round trips and bytes it counted and
// ends.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "tools/relay/DelayRelay.h"

namespace {
volatile std::sig_atomic_t stopSignal = 0;
void onSignal(int) {
    stopSignal = 1;
}
int number(const char* text, long max) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return end && *end == '\0' && v >= 0 && v <= max ? int(v) : -1;
}
}  // namespace

int main(int argc, char** argv) {
    const bool trace = argc > 1 && std::string(argv[1]) == "--trace";
    if (trace) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr,
                     "usage: %s [--trace] LISTEN_PORT TARGET_PORT DELAY_MS [DELAY_BACK_MS]\n",
                     argv[0]);
        return 2;
    }
    const int listen = number(argv[1], 65535), target = number(argv[2], 65535);
    const int up = number(argv[3], 60000), down = argc > 4 ? number(argv[4], 60000) : up;
    if (listen < 0 || target <= 0 || up < 0 || down < 0) {
        std::fprintf(stderr, "%s: ports are 0-65535, delays 0-60000 ms\n", argv[0]);
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    DelayRelay relay(uint16_t(target), up, down, uint16_t(listen));
    if (trace) relay.setTrace(stdout);
    std::string error;
    if (!relay.start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u, to 127.0.0.1:%d, %d ms / %d ms\n", relay.port(), target,
                up, down);
    std::fflush(stdout);
    while (!stopSignal) ::usleep(100000);
    relay.stop();
    const DelayRelay::Counts c = relay.counts();
    std::printf("round trips %lld, bytes up %lld, bytes down %lld, connections %lld\n",
                c.roundTrips, c.bytesUp, c.bytesDown, c.connections);
    return 0;
}
