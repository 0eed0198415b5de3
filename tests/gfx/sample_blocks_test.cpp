/*
 * Checks how sample blocks are drawn on a track surface in software: a block fills exactly its
 * given width over the whole track height, each of twelve groups looks different, the texture
 * repeats every eight bars, and selection changes the pixels. The Blocks fixture builds one
 * surface and one texture pair, and records every string handed to the text painter, so tests can
 * check which text was drawn and in what order. Low tracks and out-of-range arguments are covered
 * too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/gfx/soft_graphics.h"

namespace nubo {
namespace {

// A block surface at the 1280 layout (50 pixels a bar, tracks 32 high) over the generated
// fallback textures (no texture files), with a text painter that records what it is asked.
struct Blocks {
    SoftGraphics gfx;
    Image* surface = nullptr;
    int set = -1;
    std::vector<std::string> texts;
    Blocks(int trackHeight = 32) {
        gfx.GFX_SampleSetTextPainter(
            [this](Image& dst, int x, int y, const std::string& t, uint32_t colour, const Rect& clip) {
                texts.push_back(t);
                // The painter also fills a box six pixels per character, so drawn text shows up in
                // the pixels as well as in the list.
                Fill(dst, {x, y, 6 * int(t.size()), 10}, colour, &clip);
            },
            12);
        surface = gfx.GFX_SampleInit(trackHeight, 2560, 50, 0, 0, "Liberation Sans", 12);
        set = gfx.GFX_SampleAddTexturePair("/nonexistent/texture.bmp", "/nonexistent/texture2.bmp", "", 12, 25, 112);
    }
};

TEST(SampleBlocks, ABlockCoversExactlyItsWidthAndTheTrackHeight) {
    Blocks b;
    ASSERT_NE(b.surface, nullptr);
    EXPECT_EQ(b.surface->w, 2560);
    EXPECT_EQ(b.surface->h, 32);
    Fill(*b.surface, b.surface->bounds(), 0xFF123456u);
    b.gfx.GFX_SampleZeichne(b.set, 3, 150, "Drums", "Funk", 0, 0);
    for (int y = 0; y < 32; ++y) {
        EXPECT_NE(b.surface->at(149, y), 0xFF123456u) << y;
        // A width of 150 covers columns 0 to 149, so column 150 must keep the fill colour.
        EXPECT_EQ(b.surface->at(150, y), 0xFF123456u) << y;
    }
    EXPECT_EQ(b.texts, (std::vector<std::string>{"Drums", "Drums", "Funk", "Funk"}));  // shadow, then text
}

TEST(SampleBlocks, GroupsSelectionAndTheEightBarRepeatShowInThePixels) {
    Blocks b;
    auto column = [&](int x) {
        std::vector<uint32_t> c;
        for (int y = 0; y < 32; ++y) c.push_back(b.surface->at(x, y));
        return c;
    };
    std::set<uint32_t> groupLooks;
    for (int g = 0; g < 12; ++g) {
        b.gfx.GFX_SampleZeichne(b.set, g, 2560, "", "", 0, 0);
        // One pixel per group; the set below must end with twelve distinct values.
        groupLooks.insert(b.surface->at(200, 16));
        // The texture repeats every 8 bars, so the view may copy from one period further left.
        EXPECT_EQ(column(900), column(900 - 400)) << g;
    }
    EXPECT_EQ(groupLooks.size(), 12u);
    b.gfx.GFX_SampleZeichne(b.set, 0, 400, "", "", 0, 0);
    auto plain = column(200);
    b.gfx.GFX_SampleZeichneSel(b.set, 0, 400, "", "", 0, 0);
    EXPECT_NE(column(200), plain);
    EXPECT_EQ(b.surface->at(200, 0), 0xFFF4F7FAu);  // the selected frame
}

TEST(SampleBlocks, LowTracksGetBothNamesOnOneLineAndBadArgumentsDrawNothing) {
    struct Case { std::string name, name2, line; } cases[] = {
        {"Beat", "Room Kit", "Beat / Room Kit"}, {"Bass", "", "Bass"}, {"", "Deep", "Deep"}};
    for (const Case& c : cases) {
        // At height 18 both names share one line joined by " / ", or the non-empty one alone, each
        // drawn twice.
        Blocks low(18);
        low.gfx.GFX_SampleZeichne(low.set, 0, 100, c.name, c.name2, 0, 0);
        EXPECT_EQ(low.texts, (std::vector<std::string>{c.line, c.line})) << c.line;
    }

    Blocks b;
    Fill(*b.surface, b.surface->bounds(), 0xFF123456u);
    // Groups 12 and -1 lie outside 0 to 11, b.set + 1 was never added, and width 0 draws nothing,
    // so pixel (0,0) keeps its fill.
    b.gfx.GFX_SampleZeichne(b.set, 12, 100, "x", "y", 0, 0);
    b.gfx.GFX_SampleZeichne(b.set + 1, 0, 100, "x", "y", 0, 0);
    b.gfx.GFX_SampleZeichne(b.set, -1, 100, "x", "y", 0, 0);
    b.gfx.GFX_SampleZeichne(b.set, 0, 0, "x", "y", 0, 0);
    EXPECT_EQ(b.surface->at(0, 0), 0xFF123456u);
    b.gfx.GFX_SampleZeichne(b.set, 0, 99999, "x", "y", 0, 0);  // wider than the surface: clipped
    // Column 2559 is the last of the 2560, so it shows the clipped block.
    EXPECT_NE(b.surface->at(2559, 16), 0xFF123456u);
}

}  // namespace
}  // namespace nubo
