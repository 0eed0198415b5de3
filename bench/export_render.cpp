// Export speed: a 5-minute song of 16 busy tracks rendered to a wave file through the transport
// and the engine's export (what `nubo --render` runs) at tempo 140 and 155, and the demo song
// through `nubo --render` itself, all as x real time.
//   build/bench/bench_export_render
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "arrangement/tracks.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "program/program.h"
#include "startup/render.h"
#include "startup/tool_program.h"

extern char** environ;
using namespace nubo;

static double seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

int main() {
    std::string programDir = std::string(NUBO_TREE_DIR) + "/nubo/nubo/";
    std::string tmp = PrivateRuntimeDir();
    ToolProgram tool(programDir, ToolProgram::Library::Load);
    Program& p = tool.p;
    std::vector<int> loops;
    for (int n = 1; n < 2000; ++n)
        if (p.library.Samples.Source[size_t(n)] && p.library.Samples.Bars[size_t(n)] > 0) loops.push_back(n);
    if (loops.empty()) {
        std::fprintf(stderr, "no library in %s\n", programDir.c_str());
        return 1;
    }
    // 5 minutes at 140 BPM are 175 bars; every track busy all the way.
    const int bars = 175;
    for (int track = 0; track < 16; ++track) {
        int sample = loops[size_t(track * 7) % loops.size()];
        int len = p.library.Samples.Bars[size_t(sample)];
        for (int bar = 0; bar + len <= bars; bar += len) PlaceSample(p, track, bar * 128, sample);
    }
    std::string mix = tmp + "bench-16.mix", wav = tmp + "bench-16.wav";
    double songSeconds = bars * 302400.0 / 176400.0;

    // The same song at tempo 140 (no resampling) and 155 (the whole mix through the tempo stage),
    // alternately, five times each: the best run of each counts, as the machine may be busy.
    double best[2] = {1e9, 1e9};
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < 2; ++i) {
            p.mix.Settings.Tempo = i == 0 ? 140 : 155;
            WriteMix(p, mix, false);
            Program q(tool.platform, tool.engine, tool.gfx, tool.scriptedDialogs);
            SetUpFoldersForTools(q, programDir);
            LoadLibraryForTools(q);
            auto t0 = std::chrono::steady_clock::now();
            std::string error;
            if (!RenderMix(q, mix, wav, error)) {
                std::fprintf(stderr, "render failed: %s\n", error.c_str());
                return 1;
            }
            best[i] = std::min(best[i], seconds(t0));
        }
    for (int i = 0; i < 2; ++i) {
        int tempo = i == 0 ? 140 : 155;
        double played = songSeconds * 140.0 / tempo;
        char what[64];
        std::snprintf(what, sizeof what, "export, 16 tracks, 5 minutes, tempo %d", tempo);
        std::printf("%-48s %7.2f s for %5.1f s  %7.0f x real time", what, best[i], played, played / best[i]);
        if (i == 1) std::printf("  (%.2fx the time of tempo 140)", best[1] / best[0]);
        std::printf("\n");
    }

    std::string demo = std::string(NUBO_TREE_DIR) + "/nubo/zeb/demo.mix";
    std::string nubo = programDir + "nubo", out = tmp + "bench-demo.wav";
    const char* argv[] = {nubo.c_str(), "--render", demo.c_str(), out.c_str(), nullptr};
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, nubo.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    double took = seconds(t0);
    std::vector<uint8_t> bytes;
    ReadWholeFile(out, bytes);
    double demoSeconds = bytes.size() > 44 ? (bytes.size() - 44) / 176400.0 : 0;
    std::printf("%-48s %7.2f s for %5.1f s  %7.0f x real time (start-up included)\n", "nubo --render demo.mix", took,
                demoSeconds, demoSeconds / took);
    RemoveFile(mix);
    RemoveFile(wav);
    RemoveFile(out);
    return 0;
}
