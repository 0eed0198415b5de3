#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/grafik_fx.h"

namespace nubo {
namespace {

// A vertical fader 20 x 120 with a 20 x 20 knob: 100 pixels of travel, 327.67 per pixel.
struct Fixture {
    Image window{400, 400, 0xFF000000u};
    Image background{20, 120, 0xFF404040u};
    Image knob{20, 20, 0xFFFFFFFFu};
    Grafik_FX fx;
    ReglerStruct slider(int x, int y, int w, int h, int value, bool fixed = true) {
        ReglerStruct s;
        s.RHintergrundHDC = &background;
        s.RHintergrundBreite = w;
        s.RHintergrundHoehe = h;
        s.RKopfHDC = &knob;
        s.RKopfBreite = s.RKopfHoehe = 20;
        s.ZielHDC = s.AusgabeHDC = &window;
        s.ZielXPos = s.XClickPos = x;
        s.ZielYPos = s.YClickPos = y;
        s.ZielBreite = s.ClickPosBreite = w;
        s.ZielHoehe = s.ClickPosHoehe = h;
        s.ReglerDX = w;
        s.ReglerDY = h;
        s.RAktWert = value;
        s.FixFlag = fixed;
        return s;
    }
};

// Sizes from a damaged page file at the ends of the int range: no overflow, a usable slider.
TEST(Slider, ExtremeSizesGiveAUsableSlider) {
    Fixture f;
    ReglerStruct s = f.slider(10, 10, 20, 120, 0, false);
    s.ReglerDX = s.ReglerDY = -2147483647 - 1;  // vertical, and DY - knob height leaves the int range
    s.RKopfHoehe = 2147483647;
    int h = f.fx.ReglerInit(s);
    ASSERT_GE(h, 0);
    EXPECT_TRUE(std::isfinite(f.fx.Slot(h).WertProPixel));
    EXPECT_GT(f.fx.Slot(h).WertProPixel, 0.0);
}

TEST(Slider, HorizontalStartsAtTheLeftEndForZero) {
    Fixture f;
    Image wide(120, 20, 0xFF404040u);
    f.background = wide;
    int h = f.fx.ReglerInit(f.slider(10, 10, 120, 20, 0));
    ASSERT_EQ(h, 0);
    EXPECT_FALSE(f.fx.Slot(h).Vertikal);
    EXPECT_EQ(f.fx.ReglerGetWert(h), 0);
    EXPECT_EQ(f.window.at(10, 15), 0xFFFFFFFFu);   // the knob at the left end
    EXPECT_EQ(f.window.at(125, 15), 0xFF404040u);
    f.fx.ReglerSetWert(h, 32767);  // stored as given: 32767 is the left end as well
    EXPECT_EQ(f.window.at(10, 15), 0xFFFFFFFFu);
    EXPECT_EQ(f.fx.ReglerGetWert(h), 0);
}

TEST(Slider, APressAboveTheKnobStepsUpAndIsLimited) {
    Fixture f;
    int h = f.fx.ReglerInit(f.slider(100, 100, 20, 120, 30000));
    EXPECT_EQ(f.fx.MouseDown(1, 0, 110, 101), h);
    EXPECT_EQ(f.fx.ReglerGetWert(h), 32767);
    EXPECT_FALSE(f.fx.Slot(h).RActive);
    EXPECT_EQ(f.fx.MouseDown(2, 0, 110, 101), -1);  // the right button is not for sliders
}

TEST(Slider, DraggingTheKnobTenPixelsUpAdds3277) {
    Fixture f;
    int h = f.fx.ReglerInit(f.slider(100, 100, 20, 120, 10000));
    int knobTop = 100 + 120 - 20 - int(std::nearbyint(10000 / (32767.0 / 100)));
    ASSERT_EQ(f.fx.MouseDown(1, 0, 110, knobTop + 5), h);
    EXPECT_TRUE(f.fx.Slot(h).RActive);
    EXPECT_EQ(f.fx.MouseMove(1, 0, 110, knobTop - 5), h);
    EXPECT_EQ(f.fx.ReglerGetWert(h), 13277);
    EXPECT_EQ(f.fx.MouseUp(1, 0, 110, knobTop - 5), h);
    EXPECT_EQ(f.fx.MouseMove(1, 0, 110, 0), -1);
}

TEST(Slider, AQuickSliderPressedAtTheBottomOpensAtTheLimit) {
    Fixture f;
    ReglerStruct s = f.slider(50, 50, 40, 60, 16000, false);
    s.RKopfHoehe = 21;  // an odd knob: its centre under the pointer would pass the bottom
    int h = f.fx.ReglerInit(s);
    EXPECT_EQ(f.fx.MouseDown(1, 0, 60, 110), h);
    ASSERT_TRUE(f.fx.Popup.Shown);
    // The knob's top is the rectangle's bottom less the knob (89), not the pointer less half.
    double perPixel = 32767.0 / (60 - 21);
    EXPECT_EQ(f.fx.Popup.Y, int(std::nearbyint(89 + 21 - 60 + 16000 / perPixel)));
    f.fx.MouseUp(1, 0, 60, 110);
    EXPECT_FALSE(f.fx.Popup.Shown);
}

TEST(Slider, CloseLeavesThePictureAndSlotsRunOut) {
    Fixture f;
    int h = f.fx.ReglerInit(f.slider(100, 100, 20, 120, 32767));
    EXPECT_EQ(f.fx.ReglerClose(h), h);
    EXPECT_EQ(f.window.at(110, 105), 0xFFFFFFFFu);  // the knob stays drawn
    EXPECT_EQ(f.fx.ReglerGetWert(h), -1);
    EXPECT_EQ(f.fx.ReglerClose(65), -1);
    for (int i = 0; i < kSliderSlots; ++i) ASSERT_EQ(f.fx.ReglerInit(f.slider(0, 0, 20, 120, 0)), i);
    EXPECT_EQ(f.fx.ReglerInit(f.slider(0, 0, 20, 120, 0)), -1);
}

// A sample editor over a block at (100, 50), 32 high; with 128 pixels a bar one pixel is one tick.
struct Editor {
    Image window{1400, 200, 0xFF336699u};
    Grafik_FX fx;
    explicit Editor(int width = 512, int pixelsPerBar = 128, int volume = 16384) {
        fx.SEEditInit(nullptr, 100, 50, width, 32, pixelsPerBar, 0, 0, volume, 1280, &window, {0, 0, 1400, 200});
    }
};

TEST(SampleEditor, TheCutStartFollowsItsFlagOnTheSixteenthGrid) {
    struct Case { int toX, ticks; };
    // Pressed 2 pixels into the flag at 100: the cut lies at the pointer less 102 pixels.
    const Case cases[] = {
        {115, 16},    // 13 ticks
        {113, 8},     // 11
        {114, 16},    // 12: halves go up
        {50, 0},      // left of the sample's start
        {1000, 504},  // past the other cut: 9 pixels before it (503), then snapped
    };
    for (const Case& c : cases) {
        Editor e;
        ASSERT_EQ(e.fx.SEMouseDown(1, 0, 102, 52), kSECutStart);
        EXPECT_TRUE(e.fx.SEMouseMove(1, 0, c.toX, 52));
        EXPECT_EQ(e.fx.SEGetLinks(), c.ticks) << "to " << c.toX;
        EXPECT_EQ(e.fx.SEMouseUp(1, 0, c.toX, 52), -1);
    }
}

TEST(SampleEditor, TheCutEndMovesWithThePointerWhereverItsFlagWasPressed) {
    // 50 pixels a bar, a block of 200 ending at 300: the flag's press rectangle is 291..300.
    for (int press : {292, 295, 299}) {
        Editor e(200, 50);
        ASSERT_EQ(e.fx.SEMouseDown(1, 0, press, 78), kSECutEnd) << press;
        e.fx.SEMouseMove(1, 0, press - 50, 78);
        EXPECT_EQ(e.fx.SEGetRechts(), 128) << "one bar to the left, pressed at " << press;
        e.fx.SEMouseMove(1, 0, 0, 78);  // past the cut start: 9 pixels remain (23 ticks), snapped
        EXPECT_EQ(e.fx.SEGetRechts(), 488) << press;
    }
}

TEST(SampleEditor, VolumeLineAndTheWidestBlock) {
    EXPECT_EQ(Editor(512, 128, 32767).fx.SE.VolumeClickY, 50 - 4) << "full volume: the line at the top";
    EXPECT_EQ(Editor(512, 128, 0).fx.SE.VolumeClickY, 50 + 30 - 4) << "none: at the bottom";

    for (int width : {13000, 14001}) {
        Editor e(width, 50);
        EXPECT_TRUE(e.fx.SE.Aktive);
        Image frame = e.window;
        std::vector<Rect> drawn;
        e.fx.SEPaint(frame, drawn);
        EXPECT_EQ(drawn.empty(), width >= 14001) << width;
        EXPECT_EQ(frame.px == e.window.px, width >= 14001) << width;
    }
}

TEST(SampleEditor, DrawsItsHandlesOverTheFrameInsideTheClipOnly) {
    Image window{400, 120, 0xFF336699u};
    Grafik_FX fx;
    // The block starts left of the arrangement area (x 110): nothing is drawn left of it.
    fx.SEEditInit(nullptr, 100, 50, 200, 32, 50, 0, 0, 16384, 1280, &window, {110, 0, 290, 120});
    Image frame = window;
    std::vector<Rect> drawn;
    fx.SEPaint(frame, drawn);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 110; ++x) ASSERT_EQ(frame.at(x, y), window.at(x, y)) << x << "," << y;
    EXPECT_EQ(frame.at(300 - 1, 60), 0xFFFFFFFFu) << "the white right edge";
    EXPECT_EQ(frame.at(300 - 5, 50 + 32 - 4), 0xFF000000u) << "the cut-end flag";
    fx.SEClose();
    EXPECT_FALSE(fx.SE.Aktive);
    EXPECT_EQ(fx.SEMouseDown(1, 0, 295, 78), kSENone);
    EXPECT_EQ(fx.SEMouseUp(1, 0, 295, 78), 0);
}

}  // namespace
}  // namespace nubo
