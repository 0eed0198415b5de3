#pragma once
// A headless program for the fuzz targets, with a small library so that entries can be kept.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "program/program.h"

namespace nubo::fuzz {

struct FuzzProgram {
    HeadlessPlatform platform;
    Engine engine{""};
    SoftGraphics gfx;
    ScriptedDialogs dialogs;
    Program p{platform, engine, gfx, dialogs};
    std::string dir;
    FuzzProgram() {
        char tmpl[] = "/tmp/nubo-fuzz-XXXXXX";
        dir = WithSlash(mkdtemp(tmpl) ? tmpl : "/tmp");
        const NumberRange ranges[] = {{"", 1, 1999}, {"", 10200, 12999}, {"", 7200, 10199}, {"", 2000, 7199},
                                      {"", 13000, 17099}};
        for (int i = 0; i < 5; ++i) p.library.NumberRanges[size_t(i)] = ranges[i];
        p.library.NumberRanges[10] = {"Pack", 2000, 3399};
        for (int n = 1; n < 3000; ++n) {
            p.library.Samples.Source[size_t(n)] = n % 7 ? kSourceMain : 0;
            p.library.Samples.Bars[size_t(n)] = n % 4 + 1;
        }
        p.start.TempDir = dir;
    }
    // Each input starts from an empty MIXWAVES (files kept from earlier inputs would only make
    // every later load compare against thousands of namesakes) and without the user samples the
    // last one entered (the free numbers would run out).
    void ForgetUnpackedWaves() {
        std::error_code ec;
        std::filesystem::remove_all(dir + "MIXWAVES", ec);
        for (size_t n = 10200; n <= 12999; ++n) {
            p.library.Samples.Source[n] = 0;
            p.library.Samples.FilePath[n].clear();
        }
    }
};

// Puts the input into a file for readers that take a path (no fsync: this is scratch).
inline bool WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The user samples of the mix that carries its waves (fuzz_mix_waves): two takes of one name from
// two folders, one more differing only in case, and a loop in each compressed format.
inline const char* const kStoredWaveFiles[] = {"a/take.wav", "b/take.wav", "c/TAKE.WAV", "loop.flac",
                                               "loop.ogg",   "loop.opus",  "loop.mp3",   "loop.aiff"};

// That mix's arrangement: each sample, a file under folder, placed once on a track of its own.
// EncodeMix(p, true) then stores the files; its wave section starts at EncodeMix(p, false).size()
// (the flag that says waves follow is the only other difference).
inline void PlaceStoredWaveSamples(FuzzProgram& f, const std::string& folder) {
    Program& p = f.p;
    int track = 0;
    for (const char* file : kStoredWaveFiles) {
        size_t n = size_t(10200 + track);
        p.library.Samples.Source[n] = kSourceFile;
        p.library.Samples.FilePath[n] = folder + file;
        p.library.Samples.Name[n] = file;
        p.library.Samples.Name2[n] = folder;
        p.library.Samples.Bars[n] = 1;
        Track& t = p.arrangement.Tracks[size_t(track)];
        t.Events[0] = PlacedSample{0, int16_t(n), 0, 0, 0, 0};
        t.Events[1] = PlacedSample{};
        t.Count = 1;
        ++track;
    }
}

}  // namespace nubo::fuzz
