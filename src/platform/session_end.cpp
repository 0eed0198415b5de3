/*
 * SIGTERM, SIGHUP and SIGINT only set a flag, which SessionEnding reads and ResetSessionEnd
 * clears.
 */
#include "platform/session_end.h"

#include <csignal>
#include <initializer_list>

namespace nubo {

namespace {

// volatile sig_atomic_t is the type a signal handler may write.
volatile std::sig_atomic_t ending = 0;

extern "C" void onSessionEnd(int) { ending = 1; }

}  // namespace

void WatchSessionEnd() {
    struct sigaction sa{};
    sa.sa_handler = &onSessionEnd;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

bool SessionEnding() { return ending != 0; }

void ResetSessionEnd() { ending = 0; }

}  // namespace nubo
