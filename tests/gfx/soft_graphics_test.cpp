// Our graphics library: cross-fades mix two looks, meters light in proportion and hold their
// peak, and the intro draws its keys over its background and ends with a fade.
#include <gtest/gtest.h>

#include "engine/gfx/soft_graphics.h"

namespace nubo {
namespace {

Image twoLooks() {
    Image pic(20, 20, 0xFF000000u);
    Fill(pic, {0, 10, 20, 10}, 0xFFC8C8C8u);  // the second look: light grey
    return pic;
}

TEST(GFX_AnimationPhase, MixesThePercentageOfTheSecondLook) {
    SoftGraphics g;
    g.GFX_AnimationSwapInit(400, 400);
    Image pic = twoLooks(), dst(40, 40, 0xFF123456u);
    struct Case { int percent; uint32_t grey; };
    for (Case c : {Case{0, 0x00}, Case{50, 0x64}, Case{100, 0xC8}}) {
        g.GFX_AnimationPhase(dst, pic, 0, 0, 20, 10, 5, 5, 0, 10, c.percent);
        EXPECT_EQ(dst.at(10, 10) & 0xFF, c.grey) << c.percent;
    }
    EXPECT_EQ(dst.at(4, 4), 0xFF123456u);  // nothing outside the target
    // Clipped at the window's edge without harm.
    g.GFX_AnimationPhase(dst, pic, 0, 0, 20, 10, 30, 35, 0, 10, 100);
    EXPECT_EQ(dst.at(39, 39) & 0xFF, 0xC8u);
}

TEST(GFX_VolBar, LightsInProportionAndHoldsThePeak) {
    SoftGraphics g;
    Image dst(20, 120, 0xFF000000u);
    int m = g.GFX_VolBarInit(0, 0, 10, 120);
    auto litRows = [&] {
        int n = 0;
        for (int y = 0; y < 120; ++y) n += (dst.at(5, y) & 0xFF00u) > 0x8000u && (dst.at(5, y) >> 16 & 0xFF) < 0x80;
        return n;
    };
    g.GFX_VolBarDraw(m, 32767, dst);
    int full = litRows();
    g.GFX_VolBarDraw(m, 1000, dst);
    int quiet = litRows();
    EXPECT_GT(full, 60);
    EXPECT_LT(quiet, full);
    bool peak = false;  // the peak mark stays at the top
    for (int y = 0; y < 3; ++y) peak |= dst.at(5, y) == 0xFFF4F7FAu;
    EXPECT_TRUE(peak);
    g.GFX_VolBarDraw(99, 1000, dst);          // an unknown meter draws nothing
}

TEST(GFX_Intro, DrawsItsKeysAndFadesOut) {
    SoftGraphics g;
    Image window(100, 80, 0xFF000000u);
    Image background(100, 80, 0xFF202020u);
    Image looks(100, 240, 0xFF000000u);
    Fill(looks, {0, 0, 100, 80}, 0xFF3030F0u);     // passive
    Fill(looks, {0, 80, 100, 80}, 0xFFFFFFFFu);    // active (glow)
    g.GFX_SetActiveWindow(&window);
    int v[8] = {10, 10, 20, 20, 20, 100, 20, 180};
    g.GFX_IntroSetKey("I_N", 20, 20, v);
    g.GFX_IntroSetKey("I_N", 30, 20, v);  // read again: replaced, not doubled
    g.GFX_IntroSetPictures(&background, &looks, 0, 0);
    EXPECT_NE(g.GFX_IntroRefresh(0), 0);
    EXPECT_EQ(window.at(5, 5), 0xFF202020u);  // the background
    g.GFX_IntroRefresh(5100);  // between two beats: no glow
    EXPECT_EQ(window.at(35, 25), 0xFF3030F0u);  // the key in its passive look, at its place
    EXPECT_EQ(window.at(25, 25), 0xFF202020u);
    int steps = 0;
    while (g.GFX_IntroRefresh(-1) != 0 && steps < 100) ++steps;
    EXPECT_LT(steps, 100);
    EXPECT_LT(window.at(5, 5) & 0xFF, 0x08u);  // faded to black
    g.GFX_IntroClose();
}

}  // namespace
}  // namespace nubo
