// libFuzzer target: any bytes as a wave file, read as the archives' entry walker, the length
// measure of separate files and the wave cache read it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/engine.h"
#include "engine/audio/wave_cache.h"
#include "engine/audio/wave_entry.h"
#include "fuzz_program.h"
#include "platform/files.h"
#include "platform/mapped_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static nubo::fuzz::FuzzProgram f;
    static int64_t generation = 0;
    static nubo::WaveCache cache(size_t(64) << 20);
    nubo::WaveData w = nubo::FindWaveData(data, size, 0);
    if (w.valid()) {
        volatile uint8_t sink = w.pcm[0];
        sink = w.pcm[w.bytes - 1];
        (void)sink;
    }
    std::string path = f.dir + "x.wav";
    if (nubo::fuzz::WriteScratch(path, data, size)) {
        f.engine.AWaveDauer(path);
        nubo::MappedFile m;
        if (m.Open(path, false)) f.engine.BWaveDauer(&m, 0);
    }
    // A key of its own for each input (a known key is served from the cache); older entries are
    // free to go.
    ++generation;
    cache.Memory(std::to_string(generation), data, size, generation, generation);
    return 0;
}
