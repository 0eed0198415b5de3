#pragma once
// Kill tests for writers of user data: the writer runs in a child process, over and over, and is
// killed with SIGKILL at random moments. After each kill the target must hold the old content or
// a complete new one; the caller checks that and the temporaries left behind.
#include <functional>
#include <string>
#include <vector>

namespace nubo::test {

// Forks `rounds` children that each run `writeForever` (it should not return, and calls `wrote`
// after each complete write); each is killed after a random delay in [minDelayUs, maxDelayUs],
// counted from the fork in even rounds and from the first complete write in odd ones (so that the
// new content is seen whatever the machine's load); then `check(round)` runs here. False when a
// child could not be made, ended on its own or wrote nothing within a minute.
bool KillAtRandomMoments(int rounds, long minDelayUs, long maxDelayUs, unsigned seed,
                         const std::function<void(const std::function<void()>& wrote)>& writeForever,
                         const std::function<void(int round)>& check);

// Runs `work` in a child process and waits for it at most `seconds`: "" when it returned true,
// else what went wrong ("hung", "returned false", "died of signal N"). A reader that blocks on a
// FIFO, or a writer killed by SIGPIPE, fails the test instead of stopping it.
std::string RunsToItsEnd(int seconds, const std::function<bool()>& work);

// The names in dir that look like AtomicFile's temporaries (".<name>.tmp...").
std::vector<std::string> Temporaries(const std::string& dir);

// The whole content of a file ("" when missing).
std::string Contents(const std::string& path);

}  // namespace nubo::test
