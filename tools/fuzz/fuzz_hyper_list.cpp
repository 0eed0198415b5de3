// libFuzzer target: any bytes as the hyper generator's sound list ("hypsound"): the menus built
// from it, every entry they lead to selected and shown, the last one prepared for the studio voice
// from the sample folder (which holds two short wave files the list may name).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/audio/wave_entry.h"
#include "fuzz_program.h"
#include "program/objects.h"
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
    // The four groups and entry 0's item at most; submenus within each group's count.
    std::vector<nubo::MenuItem> menu = nubo::HyperMenu(p);
    if (menu.size() > 5) __builtin_trap();
    for (size_t g = 0; g < 4 && g < menu.size(); ++g)
        if (menu[g].Children.size() > 13) __builtin_trap();
    // Every menu item leads to its entry, as a choice from the menu selects it; the last one chosen
    // is prepared for the voice (one decoding an input: the voice's work is not what is tested).
    for (const auto& [position, entry] : p.studios.Hyper.MenuPosition) {
        if (entry < 1 || entry > nubo::kHyperEntries) __builtin_trap();
        nubo::SelectHyperEntry(p, entry);
        nubo::ShowHyperSound(p);
    }
    nubo::PrepareHyperSound(p);
    p.dialogs.Shown.clear();
    return 0;
}
