#pragma once
// A headless program for the fuzz targets, with a small library so that entries can be kept.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dispatch/hooks.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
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
        InstallHooks(p);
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

}  // namespace nubo::fuzz
