// CPU share of the program's threads, idle, while the demo song plays and with a help balloon
// shown, and its resident memory after start: the real program runs (offscreen video without a
// display, else on the display, e.g. under xvfb-run; SDL's dummy audio driver), plays for a while
// and quits; its threads' CPU times and its RSS are read from /proc. Beside it, a bare SDL player
// of the same size as the anchor.
//   build/bench/bench_cpu_share [seconds]
#include <SDL.h>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// The anchor: a bare SDL player of the program's size, drawn the way the program draws (the window
// surface, a meter-sized rectangle sent once per 60 Hz frame) and an audio callback filling the
// device's buffer with a tone.
int barePlayer() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the program: no OpenGL behind the surface
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare player", 0, 0, 1280, 960, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!surface) return 1;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    static double phase = 0;
    want.callback = [](void*, Uint8* stream, int len) {
        float* out = reinterpret_cast<float*>(stream);
        for (int i = 0; i < len / 8; ++i, phase += 0.0627) out[2 * i] = out[2 * i + 1] = float(0.2 * std::sin(phase));
    };
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) return 1;
    SDL_PauseAudioDevice(dev, 0);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(w);
    for (Uint32 frame = 0;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        SDL_Rect meter{1200, 100, 10, 60};
        SDL_FillRect(surface, &meter, SDL_MapRGB(surface->format, 0, Uint8(frame * 7), 0));
        SDL_UpdateWindowSurfaceRects(w, &meter, 1);
        SDL_WaitEventTimeout(nullptr, 16);
    }
}

// setup: what to run once the program has started (move the pointer).
double measure(const std::string& nubo, const std::string& events, int seconds, const char* label,
               const std::vector<std::string>& setup = {}, const char* arg = "d") {
    setenv("NUBO_TEST_EVENTS", events.c_str(), 1);
    const char* argv[] = {nubo.c_str(), arg, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, nubo.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return 0;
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
    return (mainShare + audioShare + other) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare-player") return barePlayer();
    int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 8;
    std::string nubo = std::string(NUBO_TREE_DIR) + "/nubo/nubo/nubo";
    const char* display = std::getenv("DISPLAY");
    if (!display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("NUBO_TEST_ANSWERS", "yes", 1);
    std::printf("video driver: %s\n", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "default");
    measure(nubo, "", seconds, "idle");
    double playing = measure(nubo, "key:32", seconds, "playing the demo song");
    double bare = measure(argv[0], "", seconds, "bare SDL player (anchor)", {}, "--bare-player");
    if (bare > 0) std::printf("%-30s %5.2f x (aim: at most 2 x)\n", "ratio playing / bare player", playing / bare);
    // The pointer rests on the play button (a new user has quick help on): its balloon shows.
    if (display && run({"xdotool", "mousemove", "0", "0"}))
        measure(nubo, "", seconds, "help balloon shown", {"xdotool", "mousemove", "403", "57"});
    else
        std::printf("help balloon shown: needs a display and xdotool\n");
    return 0;
}
