// CPU share of the program's threads, idle and while the demo song plays: the real program runs
// headless (offscreen video, SDL's dummy audio driver), plays for a while and quits; its threads'
// CPU times are read from /proc.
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

void measure(const std::string& nubo, const std::string& events, int seconds, const char* label) {
    setenv("NUBO_TEST_EVENTS", events.c_str(), 1);
    const char* argv[] = {nubo.c_str(), "d", nullptr};
    pid_t pid;
    if (posix_spawn(&pid, nubo.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // start-up and the first frames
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
    std::printf("%-30s main thread %5.1f %%   audio thread %5.1f %%   others %5.1f %% of a core\n", label,
                100 * mainShare / wall, 100 * audioShare / wall, 100 * other / wall);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 8;
    std::string nubo = std::string(NUBO_TREE_DIR) + "/nubo/nubo/nubo";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("NUBO_TEST_ANSWERS", "yes", 1);
    measure(nubo, "", seconds, "idle");
    measure(nubo, "key:32", seconds, "playing the demo song");
    return 0;
}
