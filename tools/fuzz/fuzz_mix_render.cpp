// libFuzzer target: any bytes as a mix file, then played: the transport schedules what was loaded
// and the engine renders the first bars offline from a small archive of four loops. Tempo, cuts
// and lengths read from the file reach the arithmetic of both.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/wave_entry.h"
#include "fuzz_program.h"
#include "library/archives.h"
#include "mixfile/mix_format.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"

namespace {

struct RenderProgram : nubo::fuzz::FuzzProgram {
    RenderProgram() {
        // Four one-bar loops at 140 BPM (75600 frames), 44.1 kHz 16-bit stereo.
        std::vector<uint8_t> archive(16, 0);
        int32_t offsets[4], lengths[4];
        for (int k = 0; k < 4; ++k) {
            const int64_t frames = 75600;
            std::vector<uint8_t> entry = nubo::WaveHeader(frames * 4);
            for (int64_t i = 0; i < frames; ++i) {
                auto v = int16_t(8000 * std::sin(double(i) * 0.01 * (k + 1)));
                for (int c = 0; c < 2; ++c) {
                    entry.push_back(uint8_t(v & 0xff));
                    entry.push_back(uint8_t((v >> 8) & 0xff));
                }
            }
            offsets[k] = int32_t(archive.size());
            lengths[k] = int32_t(entry.size());
            archive.insert(archive.end(), entry.begin(), entry.end());
        }
        std::string path = dir + "l_fuzz";
        nubo::fuzz::WriteScratch(path, archive.data(), archive.size());
        nubo::SampleTable& t = p.library.Samples;
        for (int n = 1; n < 3000; ++n) {
            if (t.Source[size_t(n)] != nubo::kSourceMain) continue;
            t.Offset[size_t(n)] = offsets[n % 4];
            t.ByteLength[size_t(n)] = lengths[n % 4];
        }
        p.start.SampleDir = dir;
        nubo::OpenArchives(p, path, "");
        engine.AInit();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RenderProgram f;
    if (!nubo::ReadMixBytes(f.p, data, size, f.dir)) {
        f.ForgetUnpackedWaves();
        return 0;
    }
    nubo::Transport& t = f.p.transport;
    t.RedBar = 0;
    t.LoopOn = false;
    f.p.start.EngineReady = 1;
    nubo::PlayInit(f.p, nubo::PlayStart::Normal);
    static std::vector<float> block(2 * 4096);
    // About two bars at the output rate.
    for (int i = 0; i < 40 && t.Playing; ++i) {
        nubo::PlayUpdate(f.p, nubo::PlayPhase::Regular);
        f.engine.Render(block.data(), 4096);
    }
    nubo::AllStop(f.p, nubo::StopKind::Normal);
    f.ForgetUnpackedWaves();
    return 0;
}
