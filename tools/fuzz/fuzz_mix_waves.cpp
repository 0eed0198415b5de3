// libFuzzer target: the wave files stored in a mix. The input is the mix's wave section (count,
// then name, size and bytes of each file) behind a fixed valid mix that places samples of those
// names (same names from two folders, names differing in case, every format). The section is
// unpacked, its files entered as user samples, and each decoded as playing it would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/wave_cache.h"
#include "fuzz_program.h"
#include "mixfile/mix_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static nubo::fuzz::FuzzProgram f;
    static const std::vector<uint8_t> head = [] {
        nubo::fuzz::PlaceStoredWaveSamples(f, f.dir + "sent/");
        std::vector<uint8_t> mix = nubo::EncodeMix(f.p, true);
        mix.resize(nubo::EncodeMix(f.p, false).size());
        return mix;
    }();
    static nubo::WaveCache cache(size_t(64) << 20, size_t(256) << 20);
    static int64_t generation = 0;
    std::vector<uint8_t> mix(head);
    mix.insert(mix.end(), data, data + size);
    nubo::Program& p = f.p;
    if (nubo::ReadMixBytes(p, mix.data(), mix.size(), f.dir)) {
        for (int track = 0; track < nubo::kTrackCount; ++track) {
            const nubo::Track& t = p.arrangement.Tracks[size_t(track)];
            for (int i = 0; i < t.Count; ++i) {
                size_t n = size_t(t.Events[size_t(i)].SampleNo);
                if (n >= 10200 && n <= 12999 && p.library.Samples.Source[n] == nubo::kSourceFile) {
                    ++generation;
                    const nubo::CachedWave* w = cache.File(p.library.Samples.FilePath[n], generation, generation);
                    if (w && w->frames > 0 && w->pcm.size() < size_t(2 * w->frames)) __builtin_trap();
                }
            }
        }
    }
    cache.Clear();
    f.ForgetUnpackedWaves();
    p.dialogs.Shown.clear();
    return 0;
}
