// CPU share of the program's threads, idle, while the demo song plays and with a help balloon
// shown, and its resident memory after start: the real program runs (offscreen video without a
// display, else on the display, e.g. under xvfb-run; SDL's dummy audio driver), plays for a while
// and quits; its threads' CPU times and its RSS are read from /proc.
//   build/bench/bench_cpu_share [seconds]
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct ThreadTimes {
    std::string name;
    double cpu = 0;  // seconds
};

std::map<int, ThreadTimes> sample(pid_t pid) {
    std::map<int, ThreadTimes> out;
    std::string base = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(base.c_str());
    if (!d) return out;
    long hz = sysconf(_SC_CLK_TCK);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(base + "/" + e->d_name + "/stat");
        std::string line;
        std::getline(f, line);
        size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atol(field.c_str());
            if (i == 15) stime = std::atol(field.c_str());
        }
        out[std::atoi(e->d_name)] = {line.substr(open + 1, close - open - 1), double(utime + stime) / double(hz)};
    }
    closedir(d);
    return out;
}

double rssMegabytes(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Runs a tool to its end (xdotool); false when it cannot.
bool run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// setup: what to run once the program has started (move the pointer).
void measure(const std::string& nubo, const std::string& events, int seconds, const char* label,
             const std::vector<std::string>& setup = {}) {
    setenv("NUBO_TEST_EVENTS", events.c_str(), 1);
    const char* argv[] = {nubo.c_str(), "d", nullptr};
    pid_t pid;
    if (posix_spawn(&pid, nubo.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // start-up and the first frames
    double rss = rssMegabytes(pid);
    if (!setup.empty()) {
        run(setup);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the balloon waits for the rest
    }
    auto before = sample(pid);
    auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    auto after = sample(pid);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    double mainShare = 0, audioShare = 0, other = 0;
    for (auto& [tid, t] : after) {
        double used = t.cpu - (before.count(tid) ? before[tid].cpu : 0);
        if (tid == pid) mainShare += used;
        else if (t.name.find("SDLAudio") != std::string::npos) audioShare += used;
        else other += used;
    }
    std::printf("%-30s all threads %5.1f %%: main %5.1f %%, audio %5.1f %%, others %5.1f %% of a core;"
                " RSS after start %5.1f MB\n",
                label, 100 * (mainShare + audioShare + other) / wall, 100 * mainShare / wall, 100 * audioShare / wall,
                100 * other / wall, rss);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 8;
    std::string nubo = std::string(NUBO_TREE_DIR) + "/nubo/nubo/nubo";
    const char* display = std::getenv("DISPLAY");
    if (!display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("NUBO_TEST_ANSWERS", "yes", 1);
    std::printf("video driver: %s\n", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "default");
    measure(nubo, "", seconds, "idle");
    measure(nubo, "key:32", seconds, "playing the demo song");
    // The pointer rests on the play button (a new user has quick help on): its balloon shows.
    if (display && run({"xdotool", "mousemove", "0", "0"}))
        measure(nubo, "", seconds, "help balloon shown", {"xdotool", "mousemove", "403", "57"});
    else
        std::printf("help balloon shown: needs a display and xdotool\n");
    return 0;
}
