// The undo history on the demo song: 200 steps of everyday edits (moving, placing and erasing
// loops, tempo, faders), their memory beside 200 whole mixes as the mix file stores them, and the
// time to make a step, undo it and redo it.
//   build/bench/bench_history [steps]
// Uses the library and demo song the build generated in build/tree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arrangement/tracks.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "dispatch/history.h"
#include "dispatch/mix_commands.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "program/program.h"
#include "startup/render.h"

using namespace nubo;
using Steady = std::chrono::steady_clock;

namespace {

// Returns the time from a to b in microseconds.
double Us(Steady::time_point a, Steady::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// One everyday edit, chosen by the step number; false when the song had nothing to do it on.
void edit(Program& p, int i) {
    Arrangement& a = p.arrangement;
    // The first track from i % 16 onward that holds a loop, wrapping after track 15.
    int track = i % 16;
    while (a.Tracks[size_t(track)].Count == 0) track = (track + 1) % 16;
    Track& t = a.Tracks[size_t(track)];
    // The step number picks one of five edits in turn, so 200 steps make 40 of each.
    switch (i % 5) {
        case 0: {  // move a loop one bar on
            int index = i % t.Count;
            // The record is copied before RemoveAt, as the removal shifts the later records of the
            // track into its slot.
            PlacedSample s = t.Events[size_t(index)];
            RemoveAt(p, track, index);
            // The loop goes one bar (128 ticks) later, clamped to kLastPlaceableTick; when that
            // place is refused (a negative index), it goes back where it was.
            if (PlaceSample(p, track, std::min(s.Position + 128, kLastPlaceableTick), s.SampleNo) < 0)
                PlaceSample(p, track, s.Position, s.SampleNo);
            break;
        }
        // Steps the tempo through 120..160: 140 gives 120 + 21 % 41 = 141, and 160 gives 120 + 41
        // % 41 = 120.
        case 1: p.mix.Settings.Tempo = 120 + (p.mix.Settings.Tempo - 119) % 41; break;
        // The multiplication comes first, so the volume is 8000 plus (i * 97) % 24000; for i = 7
        // that is 8000 + 679 = 8679, always within 8000..31999.
        case 2: p.mix.Settings.TrackVolume[size_t(track)] = int16_t(8000 + i * 97 % 24000); break;
        // Copies the track's first loop to the track five further on, at bar 64 plus two bars a
        // step (i = 3 gives tick 8192 + 768 = 8960, bar 70); a refused place is ignored.
        case 3: PlaceSample(p, (track + 5) % 16, 64 * 128 + i * 256, t.Events[0].SampleNo); break;
        default: RemoveAt(p, track, t.Count - 1); break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The step count is at least 1 and defaults to 200.
    int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // NUBO_BENCH_TREE, when set, replaces the build's tree as the place of the library and demo
    // song.
    std::string tree = std::string(std::getenv("NUBO_BENCH_TREE") ? std::getenv("NUBO_BENCH_TREE") : NUBO_TREE_DIR) + "/nubo/";
    std::string demo = tree + "zeb/demo.mix";
    if (!FileExists(demo)) {
        std::fprintf(stderr, "no demo song at %s: build it first\n", demo.c_str());
        return 1;
    }
    HeadlessPlatform platform;
    Engine engine("");
    SoftGraphics gfx;
    ScriptedDialogs dialogs;
    Program p(platform, engine, gfx, dialogs);
    SetUpFoldersForTools(p, tree + "nubo/");
    LoadLibraryForTools(p);
    // LoadMixFile is handed the demo song through LastDialogPath.
    p.mix.LastDialogPath = demo;
    LoadMixFile(p, MixLoad::Start);
    int placed = 0;
    for (const Track& t : p.arrangement.Tracks) placed += t.Count;
    size_t mixBytes = EncodeMix(p, false).size();
    // The history's size right after loading, before any edit.
    size_t startBytes = HistoryBytes(p);

    std::vector<double> record, undo, redo;
    for (int i = 0; i < steps; ++i) {
        edit(p, i);
        // Only RecordStep is timed; the edit before it is not.
        auto t0 = Steady::now();
        RecordStep(p);
        record.push_back(Us(t0, Steady::now()));
    }
    // The figures below use the number of steps the history holds, which need not equal the number
    // of edits made.
    size_t made = HistoryStepCount(p);
    size_t bytes = HistoryBytes(p);
    // The edited song's encoding, to compare with the song after undoing every step and redoing
    // every step.
    std::vector<uint8_t> edited = EncodeMix(p, false);
    for (size_t i = 0; i < made; ++i) {
        auto t0 = Steady::now();
        UndoStep(p);
        undo.push_back(Us(t0, Steady::now()));
    }
    for (size_t i = 0; i < made; ++i) {
        auto t0 = Steady::now();
        RedoStep(p);
        redo.push_back(Us(t0, Steady::now()));
    }
    bool same = EncodeMix(p, false) == edited;

    // The vector is taken by copy so sorting leaves the recorded order alone; for an even count
    // this gives the upper of the two middle values.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    std::printf("demo song: %d placed loops, %zu bytes as a mix\n", placed, mixBytes);
    std::printf("%zu steps: history %zu bytes (%.1f KB; %zu at the start)\n", made, bytes, bytes / 1024.0, startBytes);
    // The starting song plus one mix for each step gives made + 1 whole mixes.
    std::printf("  whole mixes would take %zu bytes: the history is %.3f of that\n", mixBytes * (made + 1),
                double(bytes) / double(mixBytes * (made + 1)));
    // A full copy of every track's record array (kMaxPlaced + 1 records on each of kTrackCount
    // tracks) for each of the made + 1 states.
    size_t held = sizeof(PlacedSample) * (kMaxPlaced + 1) * kTrackCount * (made + 1);
    std::printf("  copies of the tracks as the program holds them would take %zu bytes: %.5f of that\n", held,
                double(bytes) / double(held));
    std::printf("  per step: record %.1f us (worst %.1f), undo %.1f us (worst %.1f), redo %.1f us (worst %.1f)\n",
                median(record), worst(record), median(undo), worst(undo), median(redo), worst(redo));
    std::printf("  undo all then redo all gives the edited song again: %s\n", same ? "yes" : "NO");
    // Exits with status 1 when undoing and redoing everything does not give back the edited song.
    return same ? 0 : 1;
}
