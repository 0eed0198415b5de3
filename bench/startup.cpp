// Start-up to the first main-loop pass (and out again), side by side with a bare SDL program that
// opens a window and shows one frame through its surface, both as whole processes on this machine.
//   build/bench/bench_startup [runs]
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

// Drawn the way the program draws: into the window's surface, no renderer (a renderer would
// bring up OpenGL and make the anchor slower than the program it measures).
static int bareWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the program: no OpenGL behind the surface
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 1280, 960, SDL_WINDOW_SHOWN);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s) return 1;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateWindowSurface(w);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {}
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

static double runMs(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare") return bareWindow();
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The program quits at its first main-loop pass: the close request, answered yes.
    setenv("NUBO_TEST_EVENTS", "close", 1);
    setenv("NUBO_TEST_ANSWERS", "yes", 1);
    std::string self = argv[0];
    std::string nubo = std::string(NUBO_TREE_DIR) + "/nubo/nubo/nubo";
    std::vector<double> bare, prog;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(runMs({self, "--bare"}));
        prog.push_back(runMs({nubo, "d"}));
        if (bare.back() < 0 || prog.back() < 0) {
            std::fprintf(stderr, "a run failed (bare %.1f, nubo %.1f)\n", bare.back(), prog.back());
            return 1;
        }
    }
    double b = median(bare), p = median(prog);
    std::printf("video driver: %s\n", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "default");
    std::printf("%-44s %8.1f ms\n", "bare SDL window, one frame (median)", b);
    std::printf("%-44s %8.1f ms\n", "nubo start to first main-loop pass (median)", p);
    std::printf("%-44s %8.2f x\n", "ratio nubo / bare", p / b);
    return 0;
}
