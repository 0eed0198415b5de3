// Redrawing the whole arrangement view at 1280 x 960 with the real page files, picture set and
// software sample blocks, with every track full (999 one-bar loops each), against the 16.7 ms of
// one 60 Hz frame; and placing into a full track.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "platform/headless_platform.h"
#include "program/program.h"
#include "screen/page_files.h"
#include "screen/scenes.h"
#include "screen_bench.h"

using namespace nubo;
using Clk = std::chrono::steady_clock;

namespace {

double ms(Clk::time_point t0) { return std::chrono::duration<double, std::milli>(Clk::now() - t0).count(); }

}  // namespace

int main() {
    bench::ScreenBench b;
    if (!b.Load([](Program& q) { InitSampleBlocks(q); })) return 1;
    Program& p = b.p;

    // Samples 1..24: one-bar loops in all twelve groups, with names.
    SampleTable& st = p.library.Samples;
    for (int n = 1; n <= 24; ++n) {
        st.SoundGroup[size_t(n)] = int16_t((n - 1) % 12 + 1);
        st.Bars[size_t(n)] = 1;
        st.PixelWidth[size_t(n)] = p.screen.PixelsPerBar;
        st.Name[size_t(n)] = "Loop " + std::to_string(n);
        st.Name2[size_t(n)] = "Bench Kit";
    }
    // same: every track one loop repeated (the block cache draws it once a row);
    // mixed: neighbours always differ, so every block is drawn anew.
    const double frame = 1000.0 / 60.0;
    std::printf("%-44s %10s %10s %12s\n", "redraw all 16 rows (1280 x 960)", "median ms", "worst ms", "of a frame");
    for (bool mixed : {false, true}) {
        ClearArrangement(p);
        for (int t = 0; t < 16; ++t)
            for (int bar = 0; bar < 999; ++bar) PlaceSample(p, t, bar * 128, mixed ? 1 + (bar + t) % 24 : 1 + t);
        std::vector<double> runs;
        for (int i = 0; i < 60; ++i) {
            // A scroll by one bar: all rows redrawn, as the slider and the edge scrolling do.
            p.arrangement.FirstVisibleBar = (i * 37) % 900;
            auto t0 = Clk::now();
            ZSpuren(p);
            runs.push_back(ms(t0));
        }
        double worst = *std::max_element(runs.begin(), runs.end());
        std::printf("%-44s %10.3f %10.3f %11.1f%%\n", mixed ? "999 loops a track, neighbours differ" : "999 loops a track, one loop a track",
                    bench::MedianMs(runs), worst, 100 * bench::MedianMs(runs) / frame);
    }

    // Placing into a full track: binary search plus one shift of the records after it.
    ClearArrangement(p);
    for (int bar = 0; bar < 999; ++bar)
        for (int k = 0; k < 2 && bar * 2 + k < 2499; ++k) PlaceSample(p, 0, bar * 128 + k * 64, 1);
    std::vector<double> places;
    for (int i = 0; i < 200; ++i) {
        int tick = ((i * 7919) % 999) * 128 + 8;
        auto t0 = Clk::now();
        int idx = PlaceSample(p, 0, tick, 2);
        places.push_back(ms(t0) * 1000);
        if (idx >= 0) RemoveAt(p, 0, idx);
    }
    std::printf("%-44s %10.2f us (track of %d records)\n", "place into a nearly full track", bench::MedianMs(places), p.arrangement.Tracks[0].Count);
    return 0;
}
