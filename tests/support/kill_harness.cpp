/*
 * Kill-and-recover tests: each round forks a child that writes forever and SIGKILLs it after a
 * seeded random delay, then lets the caller check what was left on disk. On odd rounds the parent
 * first waits for the child to report one finished write over a pipe, so the kill lands after real
 * progress; on even rounds it may land before any. RunsToItsEnd runs work in a child under a
 * deadline and reports how it ended as text.
 */
#include "support/kill_harness.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "platform/files.h"

namespace nubo::test {

bool KillAtRandomMoments(int rounds, long minDelayUs, long maxDelayUs, unsigned seed,
                         const std::function<void(const std::function<void()>& wrote)>& writeForever,
                         const std::function<void(int round)>& check) {
    // A fixed seed repeats the same delays, so a failing round can be replayed.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> delay(minDelayUs, maxDelayUs);
    for (int round = 0; round < rounds; ++round) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return false;
        pid_t child = ::fork();
        if (child < 0) return false;
        if (child == 0) {
            ::close(pipeFds[0]);
            writeForever([&] {
                char c = 1;
                // The callback sends one byte per finished write; a failed write ends the child,
                // which the parent then counts as a failure.
                if (::write(pipeFds[1], &c, 1) < 0) ::_exit(1);
            });
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        bool ok = true;
        if (round % 2 == 1) {
            pollfd p{pipeFds[0], POLLIN, 0};
            char c = 0;
            // Waits up to 60 s for the first byte; timeout or a short read fails the whole run.
            ok = ::poll(&p, 1, 60000) == 1 && ::read(pipeFds[0], &c, 1) == 1;
        }
        if (ok) ::usleep(useconds_t(delay(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        // A child that exited by itself instead of being killed means the kill never met a running
        // writer.
        if (!ok || !WIFSIGNALED(status)) return false;
        check(round);
    }
    return true;
}

std::string RunsToItsEnd(int seconds, const std::function<bool()>& work) {
    pid_t child = ::fork();
    if (child < 0) return "no child process";
    // _exit skips the parent's atexit handlers and stdio flushing inherited by the fork.
    if (child == 0) ::_exit(work() ? 0 : 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // Checks every 10 ms without blocking until the child ends or the deadline passes.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return "hung (still running after " + std::to_string(seconds) + " s)";
        }
        ::poll(nullptr, 0, 10);
    }
    if (WIFSIGNALED(status)) return "died of signal " + std::to_string(WTERMSIG(status));
    // An empty string means the work finished and returned true.
    return WEXITSTATUS(status) == 0 ? "" : "returned false";
}

std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        // Keeps hidden names containing ".tmp", such as ".mix.tmp"; a bare "." is skipped.
        if (name.size() > 1 && name[0] == '.' && name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    return found;
}

std::string Contents(const std::string& path) {
    std::string s;
    ReadTextFile(path, s);
    return s;
}

}  // namespace nubo::test
