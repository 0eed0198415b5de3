// libFuzzer target: any bytes as the hyper generator's sound list ("hypsound"): the menus built
// from it, then an entry chosen from the menus and stepped from, each prepared for the studio
// voice from the sample folder (which holds two short wave files the list may name).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/audio/wave_entry.h"
#include "fuzz_program.h"
#include "program/objects.h"
#include "studios/effects.h"
#include "studios/hyper_sounds.h"

namespace {

struct HyperProgram : nubo::fuzz::FuzzProgram {
    HyperProgram() {
        nubo::Program& q = p;
        q.screen.SceneMask = nubo::kSceneMatrix;
        q.screen.HighestObject = 800;
        q.screen.SetState(nubo::B_PAT1, 1);
        q.screen.SetState(nubo::B_CHAIN1, 1);
        q.start.RootDir = dir;
        q.start.ProgramDir = dir + "nubo/";
        q.start.EngineTempFile14 = dir + "eng14.tmp";
        std::filesystem::create_directories(dir + "zeb/hyps");
        for (const char* name : {"zeb/hyps/a.wav", "zeb/hyps/b.wav"}) {
            std::vector<uint8_t> w = nubo::WaveHeader(4 * 256, 2, 44100, 16);
            for (int i = 0; i < 4 * 256; ++i) w.push_back(uint8_t(i * 29));
            nubo::fuzz::WriteScratch(dir + name, w.data(), w.size());
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HyperProgram f;
    nubo::Program& p = f.p;
    nubo::BuildHypMenu(p, std::string(reinterpret_cast<const char*>(data), size));
    std::vector<nubo::MenuItem> menu = nubo::HyperMenu(p);
    // The last item of the first submenu that has one, as a user picks it, then a step back and
    // forth (each prepares the chosen sound: the voice's decoding is not what is tested here, so
    // only these few).
    bool picked = false;
    for (size_t g = 0; g < menu.size() && g < 4 && !picked; ++g)
        for (size_t s = 0; s < menu[g].Children.size() && !picked; ++s)
            if (!menu[g].Children[s].Children.empty()) {
                nubo::SetHyper(p, int(g) * 100 + int(s), int(menu[g].Children[s].Children.size()) - 1);
                picked = true;
            }
    nubo::HyperRunter(p);
    nubo::HyperRauf(p);
    nubo::Effektstop(p, "immer");
    p.dialogs.Shown.clear();
    return 0;
}
