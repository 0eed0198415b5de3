// The scripted events that drive the real program: a picture taken in the middle of a script is
// the picture as the program left it at that point, and the script goes on after it.
#include <gtest/gtest.h>

#include "platform/image.h"
#include "platform/scripted_platform.h"
#include "support/fakes.h"

namespace nubo {
namespace {

TEST(ScriptedPlatform, APictureIsTakenBetweenTheEventsAroundIt) {
    std::string dir = test::MakeTempDir();
    test::FakePlatform fake;
    fake.OpenWindow("test", 64, 48);
    ScriptedPlatform scripted(fake, [] { return true; });
    scripted.Script = ScriptedPlatform::Parse("key:65,shot:" + dir + "first.bmp,wait:20,shot:" + dir +
                                              "second.bmp,key:66,shot:/no/such/folder/x.bmp,key:67");

    InputEvent e;
    ASSERT_TRUE(scripted.PollEvent(e));
    EXPECT_EQ(e.key, 65);
    Fill(fake.Picture(), {0, 0, 64, 48}, 0xFF102030u);  // what the program draws for the first key
    while (!scripted.PollEvent(e)) fake.clock.now += 5;  // the pause runs out on the program's clock
    EXPECT_EQ(e.key, 66);
    ASSERT_TRUE(scripted.PollEvent(e));  // a picture that cannot be written holds nothing up
    EXPECT_EQ(e.key, 67);

    for (const char* name : {"first.bmp", "second.bmp"}) {
        Image shot = ReadBmp(dir + name);
        ASSERT_TRUE(shot.valid()) << name;
        EXPECT_EQ(shot.w, 64);
        EXPECT_EQ(shot.h, 48);
        EXPECT_EQ(shot.at(10, 10) & 0xFFFFFFu, 0x102030u) << name;
    }
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
