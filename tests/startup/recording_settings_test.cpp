/*
 * Checks that ReadRecordOffsetMs takes the offset-ms line wherever it stands in the file and
 * clamps it to plus or minus 500. A malformed value, an empty file or a missing file reads as 0.
 */
#include <gtest/gtest.h>

#include "startup/recording_settings.h"
#include "support/fakes.h"

namespace nubo {
namespace {

TEST(RecordingSettings, TheOffsetLineLimitedAndAnythingElseIgnored) {
    struct Case { const char* text; int ms; };
    // A unit suffix as in 12ms, or an empty value, gives 0 rather than the digits before it.
    const Case cases[] = {
        {"offset-ms=25\n", 25},     {"offset-ms=-12\r\n", -12}, {"other=1\noffset-ms=7", 7},
        {"offset-ms=9000\n", 500},  {"offset-ms=-9000", -500},  {"offset-ms=12ms\n", 0},
        {"offset-ms=\n", 0},        {"", 0},
    };
    const std::string dir = test::MakeTempDir();
    for (const Case& c : cases) {
        test::WriteFile(dir + "recording", c.text);
        EXPECT_EQ(ReadRecordOffsetMs(dir + "recording"), c.ms) << c.text;
    }
    EXPECT_EQ(ReadRecordOffsetMs(dir + "missing"), 0);
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
