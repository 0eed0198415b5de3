// The tempo a loop's length gives.
#include <gtest/gtest.h>

#include "studios/tempo_detection.h"

namespace nubo {
namespace {

TEST(DetectedTempo, FoldsTheLengthIntoOneBeat) {
    struct Case {
        int64_t bytes;
        int tempo;
    } cases[] = {
        {75600, 140},      // one beat at 140
        {302400, 140},     // a bar folds to one beat
        {88200, 120},      // Int(0.2 + 44100 / 88200 x 240)
        {58700, 180},      // between the limits: left unfolded
        {705600, 120},     // two bars at 120
        {2 * 151200 * 2, 140},
        {99, 140},         // too short to tell
        {50000, 106},      // doubled to 100000 bytes a beat: Int(0.2 + 105.84)
    };
    for (const Case& c : cases) EXPECT_EQ(DetectedTempo(c.bytes), c.tempo) << c.bytes;
    int huge = DetectedTempo(int64_t(1) << 40);  // halved down into a beat, whatever the size
    EXPECT_GE(huge, 90);
    EXPECT_LE(huge, 181);
}

}  // namespace
}  // namespace nubo
