/*
 * Writes a mark to stderr at each named point when asked, and raises SIGTERM once at the point the
 * environment names.
 */
#include "platform/test_points.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nubo {

void TestPoint(const char* name) {
    // Process-wide, so only the first matching pass signals.
    static bool signalled = false;
    if (const char* marks = std::getenv("NUBO_TEST_MARKS"); marks && *marks) {
        std::fprintf(stderr, "nubo-test: %s\n", name);
        std::fflush(stderr);
    }
    const char* at = std::getenv("NUBO_TEST_SIGNAL_AT");
    if (at && !signalled && std::strcmp(at, name) == 0) {
        signalled = true;
        std::raise(SIGTERM);
    }
}

}  // namespace nubo
