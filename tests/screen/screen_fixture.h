#pragma once
// A Program over the fake platform with the real engine's picture loading and the real graphics
// library, so that looks and fades leave pixels; plus a tiny page set written on the spot.
#include <memory>
#include <string>

#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include <algorithm>
#include <filesystem>

#include "program/program.h"
#include "support/fakes.h"

namespace nubo::test {

// Counts the cross-fade draws the screen asks for.
class CountingGraphics : public SoftGraphics {
public:
    int phases = 0;
    void GFX_AnimationPhase(Image& dst, const Image& picture, int x, int y, int w, int h, int tx, int ty, int fx,
                            int fy, int percent) override {
        ++phases;
        SoftGraphics::GFX_AnimationPhase(dst, picture, x, y, w, h, tx, ty, fx, fy, percent);
    }
};

struct ScreenProgram {
    FakePlatform platform;
    std::string dir = MakeTempDir();
    Engine engine{dir};
    CountingGraphics gfx;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> p;

    // Layout of w x h at the origin given; pictures are single colours per look so pixels tell
    // which look is shown: passive 0x101010, active 0xA0A0A0, alternate 0x505050 (base looks).
    ScreenProgram(int w = 200, int h = 150, int originX = 0, int originY = 0);
    ~ScreenProgram() { RemoveTree(dir); }
    Program& operator*() { return *p; }
    Program* operator->() { return p.get(); }
    // Adds object n with kind, scenes and rectangle; its looks at the standard panes.
    ScreenObject& Add(int n, int kind, int scenes, int x, int y, int w, int h);
    uint32_t Pixel(int x, int y) { return platform.picture.at(x, y) & 0xFFFFFFu; }
};



namespace fixture {

inline void picture(const std::string& path, int w, int h, std::initializer_list<uint32_t> panes) {
    Image img(w, h * int(panes.size()));
    int k = 0;
    for (uint32_t c : panes) Fill(img, {0, k++ * h, w, h}, 0xFF000000u | c);
    WriteBmp(path, img);
}

}  // namespace fixture

inline ScreenProgram::ScreenProgram(int w, int h, int originX, int originY) {
    p = std::make_unique<Program>(platform, engine, gfx, dialogs);
    platform.picture = Image(w + 2 * originX, h + 2 * originY, 0xFF777777u);
    Startup& st = p->start;
    st.LayoutWidth = w;
    st.LayoutHeight = h;
    st.OriginX = originX;
    st.OriginY = originY;
    st.ProgramDir = dir;
    st.PictureDir = dir + "grafiki/";
    st.PictureSetLetter = "I";
    st.IntroRunning = false;
    std::filesystem::create_directories(st.PictureDir);
    Screen& s = p->screen;
    const char* names[10][2] = {{}, {"base1", "looks1"}, {"panel2", ""}, {}, {"panel4", ""}, {"panel5", ""},
                                {"base6", "looks6"}, {"base7", "looks7"}, {}, {}};
    for (int sc = 1; sc < 10; ++sc)
        for (int slot = 0; slot < 2; ++slot)
            if (names[sc][slot] && *names[sc][slot]) s.ScenePictures[size_t(sc)][size_t(slot)] = names[sc][slot];
    for (const char* base : {"base1", "base6", "base7"}) fixture::picture(st.PictureDir + base + "I.bmp", w, h, {0x101010});
    for (const char* looks : {"looks1", "looks6", "looks7"})
        fixture::picture(st.PictureDir + looks + "I.bmp", w, h, {0x101010, 0xA0A0A0, 0x505050});
    for (const char* panel : {"panel2", "panel4", "panel5"})
        fixture::picture(st.PictureDir + panel + "I.bmp", w, h / 2, {0x202020, 0xB0B0B0, 0x606060});
    s.HighestObject = 0;
    gfx.GFX_SetActiveWindow(&platform.picture);
    gfx.GFX_AnimationSwapInit(400, 400);
    // The panel anchors: the lower half of the layout.
    for (int anchor : {349, 237, 307}) {
        int bit = anchor == 349 ? kSceneSound : anchor == 237 ? kSceneMixer : kSceneStretch;
        ScreenObject& a = Add(anchor, 0, bit, 0, h / 2, w, h / 2);
        a.Coords = {0, int16_t(h / 2), 0, 0, 0, int16_t(h / 2), 0, int16_t(h), int16_t(w), int16_t(h / 2), 0};
    }
}

inline ScreenObject& ScreenProgram::Add(int n, int kind, int scenes, int x, int y, int w, int h) {
    Screen& s = p->screen;
    ScreenObject& o = s.Objects[size_t(n)];
    int H = p->start.LayoutHeight;
    o.Kind = int16_t(kind);
    o.Scenes = uint16_t(scenes);
    o.ObjectName = "X_" + std::to_string(n);
    o.Coords = {int16_t(x), int16_t(y), int16_t(x), int16_t(y), int16_t(x), int16_t(y + H), int16_t(x),
                int16_t(y + 2 * H), int16_t(w), int16_t(h), 0};
    s.HighestObject = std::max(s.HighestObject, n);
    return o;
}

}  // namespace nubo::test
