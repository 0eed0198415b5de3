#pragma once
// Shared by the screen benchmarks: a headless program with the 1280 x 960 picture set loaded and
// the main scene shown, plus the median of a run of timings.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/scene_activation.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "platform/headless_platform.h"
#include "program/program.h"
#include "screen/page_files.h"
#include "screen/scenes.h"

namespace nubo::bench {

inline double MedianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct ScreenBench {
    HeadlessPlatform platform;
    Engine engine{std::filesystem::temp_directory_path().string() + "/"};
    SoftGraphics gfx;
    ScriptedDialogs dialogs;
    Program p{platform, engine, gfx, dialogs};
    ScreenBench() = default;

    // False (with a message) when the picture set has not been built.
    bool Load(void (*beforeScene)(Program&) = nullptr) {
        std::string program = std::string(NUBO_TREE_DIR) + "/nubo/nubo/";
        if (!std::filesystem::exists(program + "grafiki/nubo10I.npix")) {
            std::printf("picture set I missing: build the default target first\n");
            return false;
        }
        p.start.ProgramDir = p.start.StartDir = program;
        p.start.PictureDir = program + "grafiki/";
        p.start.PictureSetLetter = "I";
        gfx.GFX_SetActiveWindow(&platform.Picture());
        gfx.GFX_AnimationSwapInit(400, 400);
        Laden(p);
        if (beforeScene) beforeScene(p);
        p.start.ActivationComplete = true;
        SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Follow);
        return true;
    }
};

}  // namespace nubo::bench
