// Where a help balloon opens: above the resting pointer where there is room, otherwise below the
// pointer and below the button it explains, so that it never covers that button's row.
#include <gtest/gtest.h>

#include "dispatch/pointer_aids.h"
#include "support/fakes.h"

namespace nubo {
namespace {

struct BalloonFixture : test::TestProgram {
    BalloonFixture() {
        p->start.LayoutWidth = 1280;
        p->start.LayoutHeight = 960;
        p->screen.SceneMask = 1 | 2;
        p->library.QuickHelp = true;
    }
    void addHelp(int n, int x, int y, int w, int h) {
        ScreenObject& o = p->screen.Objects[size_t(n)];
        o.Kind = kHelp;
        o.Scenes = 1;
        o.HelpText = "Play the song from the red bar (Space).";
        o.Coords = {int16_t(x), int16_t(y), int16_t(x), int16_t(y), 0, 0, 0, 0, int16_t(w), int16_t(h), 0};
        p->screen.HighestObject = std::max(p->screen.HighestObject, n);
    }
    // The pointer rests at (x, y) for a second of timer steps.
    void rest(int x, int y) {
        platform.pointerX = x;
        platform.pointerY = y;
        for (int i = 0; i < 50; ++i) {
            platform.clock.now += 20;
            PointerAidsStep(*p);
        }
    }
};

TEST(BalloonPlacement, ATopRowButtonsBalloonOpensBelowTheRow) {
    // A transport row at the top: buttons 40 high from y 6, as in the 1280 layout.
    struct Case { int objY, objH, restY; bool below; } cases[] = {
        {6, 40, 26, true}, {6, 40, 8, true}, {6, 40, 45, true}, {2, 20, 12, true},
        {300, 40, 320, false},  // room above: above the pointer, as always
    };
    for (const Case& c : cases) {
        BalloonFixture f;
        f.addHelp(406, 376, c.objY, 56, c.objH);
        f.rest(400, c.restY);
        const PointerAids& a = f->transport.Aids;
        ASSERT_TRUE(a.BalloonShown) << c.restY;
        if (c.below) {
            EXPECT_GE(a.BalloonY, c.objY + c.objH) << "rest at " << c.restY << ": the balloon covers the row";
            EXPECT_GE(a.BalloonY, c.restY + 28) << c.restY;
        } else {
            EXPECT_EQ(a.BalloonY, c.restY - a.BalloonH - 18) << c.restY;
        }
    }
}

TEST(Balloon, TakesTheLayoutsBalloonFontAndHidingItRedrawsTheSampleEditor) {
    BalloonFixture f;
    f->screen.BalloonFont = FontRecord{"Balloon Face", true, 17};
    f.addHelp(406, 376, 300, 56, 40);
    Image window(1280, 960);
    int invalidated = 0;
    f->controls.Fx.Invalidate = [&](const Rect&) { ++invalidated; };
    f->controls.Fx.SEEditInit(nullptr, 500, 500, 200, 32, 50, 0, 0, 16384, 1280, &window, {0, 0, 1280, 960});
    f.rest(400, 320);
    ASSERT_TRUE(f->transport.Aids.BalloonShown);
    ASSERT_FALSE(f.platform.drawnFonts.empty());
    const FontSpec& used = f.platform.drawnFonts.back();
    EXPECT_EQ(used.name, "Balloon Face");
    EXPECT_EQ(used.size, 17);
    EXPECT_TRUE(used.bold);
    int before = invalidated;
    HideBalloon(*f);
    EXPECT_GT(invalidated, before) << "the editor's handles are drawn again";
}

}  // namespace
}  // namespace nubo
