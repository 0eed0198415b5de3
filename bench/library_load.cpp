// The start-up load of the sound library (read the library file, build the sort lists, set the
// block widths, open the archives), side by side with reading the library file's bytes alone.
//   build/bench/bench_library_load [runs]
// Uses the library the build generated in build/tree (the full library under `make bench`).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "library/archives.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "program/library_state.h"
#include "program/program.h"

using namespace nubo;

namespace {

using Steady = std::chrono::steady_clock;
// Returns the time from a to b in milliseconds.
double Ms(Steady::time_point a, Steady::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Takes the vector by copy and sorts it; for an even count this is the upper of the two middle
// values. Since runs is at least 1, no vector passed here is empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The run count is at least 1 and defaults to 15.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::string root = std::string(std::getenv("NUBO_BENCH_TREE") ? std::getenv("NUBO_BENCH_TREE") : NUBO_TREE_DIR) + "/nubo/";
    std::string inf = root + "zeb/l_demo20.inf";
    if (!FileExists(inf)) {
        std::fprintf(stderr, "no library at %s: build it first\n", inf.c_str());
        return 1;
    }
    HeadlessPlatform platform;
    Engine engine("");
    SoftGraphics gfx;
    ScriptedDialogs dialogs;
    std::vector<double> raw, read, sort, widths, open, total;
    int samples = 0;
    for (int r = 0; r < runs; ++r) {
        // A new Program is made on each run, so each load starts from an empty library rather than
        // from the previous run's.
        auto p = std::make_unique<Program>(platform, engine, gfx, dialogs);
        p->start.RootDir = root;
        p->start.SampleDir = root + "zeb/";
        p->start.WindowsDir = "/nonexistent/";
        std::vector<uint8_t> bytes;
        // Six timestamps split a run into stages. The first gap, reading the raw bytes, is the
        // baseline and is left out of the total, which runs from t1 to t5.
        auto t0 = Steady::now();
        ReadWholeFile(inf, bytes);
        auto t1 = Steady::now();
        LoadZEBs(*p);
        auto t2 = Steady::now();
        RebuildImportOrder(*p);
        sorting(*p, false);
        auto t3 = Steady::now();
        SetPixelWidths(*p);
        auto t4 = Steady::now();
        OpenArchives(*p, root + "zeb/l_demo20", "");
        SetNumberRanges(*p);
        auto t5 = Steady::now();
        raw.push_back(Ms(t0, t1));
        read.push_back(Ms(t1, t2));
        sort.push_back(Ms(t2, t3));
        widths.push_back(Ms(t3, t4));
        open.push_back(Ms(t4, t5));
        total.push_back(Ms(t1, t5));
        // The sample count is read after each run, so it is the last run's value that is printed.
        samples = p->library.GroupListEnd[kListBlocks];
    }
    double base = Median(raw);
    std::printf("library: %d samples, %zu bytes of library file; median of %d runs\n", samples,
                size_t(std::filesystem::file_size(inf)), runs);
    // Each row prints a stage's median beside its ratio to reading the library file's bytes, so
    // the baseline row always reads 1.0 x.
    auto row = [&](const char* what, double ms) { std::printf("%-46s %8.3f ms %9.1f x\n", what, ms, ms / base); };
    row("read the library file's bytes (baseline)", base);
    row("LoadZEBs: read and parse into the table", Median(read));
    row("RebuildImportOrder + sorting", Median(sort));
    row("PixelWidth for every slot", Median(widths));
    row("OpenArchives (+ SetNumberRanges)", Median(open));
    row("start-up library load, all of it", Median(total));
    return 0;
}
