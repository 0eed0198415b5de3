// Loading a mix that carries many same-named wave files ("take.wav" from as many folders, each a
// different recording): the whole load (unpacking into MIXWAVES and entering the samples), into
// an empty MIXWAVES and again into the one the first load filled, beside reading the mix's bytes.
// The time per wave should stay flat as the count grows.
//   build/bench/bench_unpack_waves [count ...]      (default: 200 1000 3000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/wave_entry.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "program/program.h"

using namespace nubo;

namespace {

using Steady = std::chrono::steady_clock;
double Ms(Steady::time_point a, Steady::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void Put32(std::vector<uint8_t>& b, int64_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutStr(std::vector<uint8_t>& b, const std::string& s) {
    Put16(b, int(s.size() + 2));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    b.push_back(1);
}

// An empty mix with wave files from the program's writer, its track blocks and wave section then
// rebuilt: `count` placed entries on 16 tracks, each naming <folder i>/take.wav, and that many
// short waves of different sound (the writer alone could not: the library has 2800 user slots).
std::vector<uint8_t> MixOfSameNamedWaves(Program& p, int count) {
    std::vector<uint8_t> empty = EncodeMix(p, true);
    // The end: field 14, 17 empty track blocks (number, count 0), the end marker, no waves.
    size_t field14 = empty.size() - 4 - 4 - 17 * 5 - 4;
    std::vector<uint8_t> b(empty.begin(), empty.begin() + ptrdiff_t(field14));
    Put32(b, 0);
    auto path = [](int i) { return "/home/user/takes/" + std::to_string(i) + "/take.wav"; };
    for (int track = 0; track < 17; ++track) {
        b.push_back(uint8_t(track + 1));
        int onTrack = track < 16 ? (count - track + 15) / 16 : 0;
        Put32(b, onTrack);
        for (int k = 0; k < onTrack; ++k) {
            int i = k * 16 + track;
            b.push_back(1);
            Put32(b, ~int64_t(k * 128));
            Put16(b, 10200);
            PutStr(b, path(i));
            PutStr(b, "Take " + std::to_string(i));
            PutStr(b, "");
            Put16(b, 10);
            Put32(b, 1);
            Put16(b, 0);
        }
    }
    size_t s = b.size() - field14;
    for (int i = 0; i < 4; ++i) b[field14 + size_t(i)] = uint8_t(uint32_t(s) >> (8 * i));
    Put32(b, kMixEndMarker);
    Put32(b, count);
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> wave = WaveHeader(64 * 4);
        for (int f = 0; f < 64 * 2; ++f) Put16(wave, (i * 131 + f * 7) % 20000 - 10000);
        PutStr(b, path(i));
        Put32(b, int64_t(wave.size()));
        b.insert(b.end(), wave.begin(), wave.end());
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty()) counts = {200, 1000, 3000};
    std::string tmp = PrivateRuntimeDir();
    if (tmp.empty()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    HeadlessPlatform platform;
    Engine engine("");
    SoftGraphics gfx;
    ScriptedDialogs dialogs;
    std::printf("%8s %10s %12s %12s %10s %12s %10s\n", "waves", "mix bytes", "read (ms)", "first (ms)", "per wave",
                "again (ms)", "per wave");
    for (int count : counts) {
        Program writer(platform, engine, gfx, dialogs);
        std::vector<uint8_t> mix = MixOfSameNamedWaves(writer, count);
        std::string file = tmp + "bench-unpack.mix";
        std::string base = tmp + "bench-unpack-" + std::to_string(count) + "/";
        WriteFileAtomically(file, mix.data(), mix.size());
        double times[2] = {0, 0};
        auto r0 = Steady::now();
        std::vector<uint8_t> bytes;
        ReadWholeFile(file, bytes);
        double readMs = Ms(r0, Steady::now());
        for (double& t : times) {
            Program p(platform, engine, gfx, dialogs);
            auto t0 = Steady::now();
            if (!ReadMix(p, file, base)) {
                std::fprintf(stderr, "the mix of %d waves did not load\n", count);
                return 1;
            }
            t = Ms(t0, Steady::now());
        }
        std::printf("%8d %10zu %12.1f %12.1f %10.3f %12.1f %10.3f\n", count, mix.size(), readMs, times[0],
                    times[0] / count, times[1], times[1] / count);
        std::fflush(stdout);
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
        RemoveFile(file);
    }
    return 0;
}
