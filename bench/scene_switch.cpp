// Scene switches at 1280 x 960 with the real picture set, engine picture loading and software
// drawing, against the 16.7 ms of one 60 Hz frame; and the cost of one fade step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "dispatch/scene_activation.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "platform/headless_platform.h"
#include "program/program.h"
#include "screen/fades.h"
#include "screen/page_files.h"
#include "screen/scenes.h"
#include "screen_bench.h"

using namespace nubo;
using Clk = std::chrono::steady_clock;

int main() {
    bench::ScreenBench b;
    if (!b.Load()) return 1;
    Program& p = b.p;

    struct Case {
        const char* name;
        std::function<void()> there, back;
    };
    // Builds a there-and-back pair for a panel. The lambdas copy the button and scene ids and hold
    // p by reference; p lives in b for all of main.
    auto toggle = [&](int button, Scene command, int close) {
        return std::pair<std::function<void()>, std::function<void()>>{
            [&p, button, command] { p.screen.SetState(button, 1); SzeneAktivieren(p, command, SceneChange::Follow); },
            [&p, command, close] { p.screen.SetState(close, 0); SzeneAktivieren(p, command, SceneChange::Close); }};
    };
    // For both panels, the button set on opening is the same one cleared on closing.
    auto mixer = toggle(17, Scene::Mixerbild, 17), stretch = toggle(15, Scene::TimeStretchbild, 15);
    // Base scenes return to the main scene with Follow, while panels close with Close.
    std::vector<Case> cases = {
        {"panel: browser -> mixer", mixer.first, mixer.second},
        {"panel: browser -> time stretch", stretch.first, stretch.second},
        {"base: main -> effects studio", [&] { p.screen.SetState(13, 1); SzeneAktivieren(p, Scene::Effektbild, SceneChange::Follow); },
         [&] { SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Follow); }},
        {"base: main -> hyper generator", [&] { p.screen.SetState(11, 1); SzeneAktivieren(p, Scene::Matrixbild, SceneChange::Follow); },
         [&] { SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Follow); }},
    };
    const double frame = 1000.0 / 60.0;
    std::printf("%-34s %10s %10s %10s %12s\n", "scene switch (1280 x 960)", "first ms", "median ms", "worst ms",
                "of a frame");
    for (Case& c : cases) {
        // The first switch reads the pictures from disk; the rest find them in the page cache.
        auto t0 = Clk::now();
        c.there();
        double first = std::chrono::duration<double, std::milli>(Clk::now() - t0).count();
        // The return is never timed, so every measured switch starts from the same scene.
        c.back();
        std::vector<double> there;
        // There are 30 timed switches, so the median is element 15 of the sorted times. The last
        // column gives it as a share of one frame: 4.2 ms is 25% of 16.67 ms.
        for (int i = 0; i < 30; ++i) {
            auto t0 = Clk::now();
            c.there();
            there.push_back(std::chrono::duration<double, std::milli>(Clk::now() - t0).count());
            c.back();
        }
        double worst = *std::max_element(there.begin(), there.end());
        std::printf("%-34s %10.2f %10.2f %10.2f %11.0f%%\n", c.name, first, bench::MedianMs(there), worst,
                    100 * bench::MedianMs(there) / frame);
    }
    // One fade step draws one object only.
    std::vector<double> steps;
    for (int i = 0; i < 200; ++i) {
        // Each round starts a fresh fade with 37 before the clock starts and ends it with
        // BlendFertig after the clock stops, so only the Blender step is measured, 200 times.
        FadeIn(p, 37);
        auto t0 = Clk::now();
        Blender(p);
        steps.push_back(std::chrono::duration<double, std::milli>(Clk::now() - t0).count());
        BlendFertig(p);
    }
    // The first and worst columns are left blank, since only the median is reported for fade
    // steps.
    std::printf("%-34s %10s %10.4f %10s %11.2f%%\n", "one fade step (play button)", "", bench::MedianMs(steps), "",
                100 * bench::MedianMs(steps) / frame);
    return 0;
}
