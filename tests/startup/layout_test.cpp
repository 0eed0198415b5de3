#include <gtest/gtest.h>

#include <set>
#include <string>

#include "startup/layout.h"

namespace nubo {
namespace {

struct Case {
    int w, h;
    std::string sets;  // picture folders present, by letter
    int colourClass;
    int layoutW;
    char set;
    int originX, originY;
};

const Case kCases[] = {
    {1024, 768, "ef", 32000, 1024, 'E', 0, 0},   // both sets: the colour set on a true-colour display
    {1024, 768, "ef", 256, 1024, 'F', 0, 0},     // ... and the palette set on a palette display
    {1280, 1024, "ghe", 32000, 1152, 'G', 64, 80},  // no 1280 sets: 1152 when its set exists
    {1250, 960, "ij", 32000, 1280, 'I', 0, 0},   // width - 30 still fits
    {1249, 960, "ijhg", 32000, 1152, 'G', 48, 48},  // one pixel less does not; 48.5 rounds to even
    {1250, 940, "ijhg", 32000, 1152, 'G', 49, 38},  // keeps the candidate, fails the final height
    {640, 480, "i", 32000, 800, 'D', 0, 0},      // neither a nor b: 800x600 still (no 800 set: the palette letter)
    {640, 480, "a", 32000, 640, 'A', 0, 0},
    {1280, 1024, "i", 32000, 1280, 'I', 0, 32},  // centred: 32 rows above
    {800, 600, "", 32000, 800, 'D', 0, 0},       // no set at all: the palette letter
    {1920, 1080, "acegi", 32000, 1280, 'I', 320, 60},
};

TEST(ChooseLayout, FollowsScreenSizeAndPresentPictureSets) {
    for (const Case& c : kCases) {
        LayoutChoice l = ChooseLayout(c.w, c.h, c.colourClass, [&](char letter) {
            return c.sets.find(letter) != std::string::npos;
        });
        std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) + " sets " + c.sets;
        EXPECT_EQ(l.Width, c.layoutW) << where;
        EXPECT_EQ(l.SetLetter, c.set) << where;
        EXPECT_EQ(l.OriginX, c.originX) << where;
        EXPECT_EQ(l.OriginY, c.originY) << where;
        EXPECT_EQ(l.Scale * 32, l.Width) << where;
    }
}

}  // namespace
}  // namespace nubo
