// Export formats: the demo song rendered through the transport and the engine's export (what
// `nubo --render` runs) into each format, then normalised (two passes) and as stems, each
// beside the 16-bit wave as a ratio of its time. Best of [rounds] runs (default 3), as the
// machine may be busy.
//   build/bench/bench_export_formats [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "program/program.h"
#include "startup/render.h"
#include "startup/tool_program.h"

using namespace nubo;

// The round count is at least 1, so every job runs at least once and each entry of best ends up
// holding a real time.
int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string programDir = std::string(NUBO_TREE_DIR) + "/nubo/nubo/";
    const std::string demo = std::string(NUBO_TREE_DIR) + "/nubo/zeb/demo.mix";
    const std::string tmp = PrivateRuntimeDir() + "bench-formats/";
    ToolProgram tool(programDir, ToolProgram::Library::Load);
    Program& p = tool.p;

    struct Job {
        const char* what;
        const char* file;
        int kind;  // 0 plain, 1 24-bit, 2 normalised, 3 stems
    };
    const Job jobs[] = {
        {"wave 16-bit", "out.wav", 0}, {"wave 24-bit", "out24.wav", 1}, {"FLAC", "out.flac", 0},
        {"Ogg Vorbis", "out.ogg", 0},  {"Opus", "out.opus", 0},         {"MP3", "out.mp3", 0},
        {"wave, --normalize -14", "norm.wav", 2}, {"stems, wave", "stems", 3},
    };
    std::filesystem::create_directories(tmp);
    // Each entry starts at 1e9 seconds, so the first round's time always replaces it; later rounds
    // keep only the shortest.
    std::vector<double> best(std::size(jobs), 1e9);
    double songSeconds = 0;
    for (int round = 0; round < rounds; ++round)
        for (size_t j = 0; j < std::size(jobs); ++j) {
            const Job& job = jobs[j];
            std::string error;
            ExportOptions o;
            // Only the 24-bit job sets wave24; every other job keeps the default ExportOptions.
            o.wave24 = job.kind == 1;
            auto t0 = std::chrono::steady_clock::now();
            // Kind 2 renders normalised to -14 (the label's --normalize -14), kind 3 writes "wav"
            // stems under the path "stems", and kinds 0 and 1 go through RenderMix, whose output
            // format follows the file name given.
            bool ok = job.kind == 2   ? RenderMixNormalized(p, demo, tmp + job.file, -14.0, -1.0, error, nullptr, o)
                      : job.kind == 3 ? RenderStems(p, demo, tmp + job.file, "wav", error, nullptr, o)
                      : RenderMix(p, demo, tmp + job.file, error, nullptr, o);
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // A single failing export ends the whole benchmark with status 1, so no row is printed
            // for a partial set.
            if (!ok) {
                std::fprintf(stderr, "%s failed: %s\n", job.what, error.c_str());
                return 1;
            }
            best[j] = std::min(best[j], took);
            // The song's length comes from the first job's 16-bit stereo wave: the bytes after its
            // 44-byte header, at 176400 bytes a second (44100 frames of 2 channels of 2 bytes).
            // For example, 1,764,044 bytes gives 10.0 s.
            if (j == 0) {
                std::vector<uint8_t> bytes;
                ReadWholeFile(tmp + job.file, bytes);
                songSeconds = bytes.size() > 44 ? double(bytes.size() - 44) / 176400.0 : 0;
            }
        }
    std::printf("demo song, %.1f s; best of %d\n", songSeconds, rounds);
    // Real time is the song's seconds over the best time, and the last figure divides each job's
    // best by the 16-bit wave's best, so the first row always reads 1.00x.
    for (size_t j = 0; j < std::size(jobs); ++j)
        std::printf("%-24s %7.2f s  %6.0f x real time  %5.2fx the wave's time\n", jobs[j].what, best[j],
                    songSeconds / best[j], best[j] / best[0]);
    std::filesystem::remove_all(tmp);
    return 0;
}
