// Writes the demo song that Nubo loads at start: an arrangement of the generated library's loops
// in sections (intro, groove, full, break, full again, outro), saved with the program's own mix
// writer. Deterministic: the same library gives the same song.
//   nubo_demosong PROGRAM_DIR OUT.mix
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "arrangement/tracks.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "program/program.h"
#include "startup/render.h"
#include "startup/tool_program.h"

using namespace nubo;

namespace {

struct Part {
    int track, group, firstBar, lastBar;  // bars 0-based, last excluded
    int variant;                          // which loop of the group, counted from the best fit
};

// Sections of 8 bars: the groups that play, and on which track.
const Part kParts[] = {
    {4, 4, 0, 16, 0},   {9, 9, 0, 8, 0},    {5, 5, 8, 24, 0},   {0, 1, 8, 24, 0},   {2, 2, 8, 24, 0},
    {1, 12, 16, 24, 0}, {0, 1, 24, 40, 1},  {2, 2, 24, 40, 1},  {3, 3, 24, 40, 0},  {4, 4, 24, 40, 1},
    {8, 8, 24, 40, 0},  {1, 12, 24, 40, 1}, {7, 7, 32, 40, 0},  {4, 4, 40, 48, 2},  {6, 6, 40, 48, 0},
    {7, 7, 40, 48, 1},  {9, 9, 40, 44, 1},  {0, 1, 48, 64, 2},  {2, 2, 48, 64, 2},  {3, 3, 48, 64, 1},
    {5, 5, 48, 64, 1},  {6, 6, 48, 64, 1},  {8, 8, 48, 64, 1},  {1, 12, 48, 64, 2}, {10, 3, 56, 64, 2},
    {4, 4, 64, 72, 0},  {0, 1, 64, 68, 0},  {2, 2, 64, 68, 0},  {9, 9, 68, 72, 2},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nubo_demosong PROGRAM_DIR OUT.mix\n");
        return 2;
    }
    ToolProgram tool(argv[1], ToolProgram::Library::Load);
    Program& p = tool.p;

    // Loops by group: melodic groups prefer the 4- and 8-bar lines that follow the progression.
    std::map<int, std::vector<int>> byGroup;
    const SampleTable& st = p.library.Samples;
    for (int n = 1; n < kSampleSlots; ++n) {
        bool library = (n <= 1999) || (n >= 13000 && n <= 17099);
        if (!library || st.Source[size_t(n)] == 0 || st.Bars[size_t(n)] <= 0) continue;
        byGroup[st.SoundGroup[size_t(n)]].push_back(n);
    }
    for (auto& [group, list] : byGroup) {
        bool rhythmic = group == 1 || group == 12;
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            auto score = [&](int n) {
                int bars = st.Bars[size_t(n)];
                return rhythmic ? (bars == 2 ? 0 : bars == 1 ? 1 : 2) : (bars == 4 ? 0 : bars == 8 ? 1 : 2);
            };
            return score(a) < score(b);
        });
    }
    int placed = 0;
    for (const Part& part : kParts) {
        auto it = byGroup.find(part.group);
        if (it == byGroup.end() || it->second.empty()) continue;
        const std::vector<int>& list = it->second;
        int sample = list[size_t(part.variant * 3 + part.track) % list.size()];
        int bars = std::max(1, int(st.Bars[size_t(sample)]));
        for (int bar = part.firstBar; bar + bars <= part.lastBar; bar += bars)
            if (PlaceSample(p, part.track, bar * kTicksPerBar, sample) >= 0) ++placed;
    }
    if (placed == 0) {
        std::fprintf(stderr, "nubo_demosong: the library in %s holds no loops\n", argv[1]);
        return 1;
    }
    p.mix.Settings.SongName = "Nubo Demo";
    p.mix.Settings.Composer = "Nubo";
    p.mix.Settings.TrackVolume.fill(26800);
    if (!WriteMix(p, argv[2], false)) {
        std::fprintf(stderr, "nubo_demosong: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("demo song: %d placed loops in %s\n", placed, argv[2]);
    return 0;
}
