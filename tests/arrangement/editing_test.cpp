/*
 * Tests of the arrangement's editing calls, run on a bare test program instead of through
 * dispatched input. Each test places samples with PlaceSample, sets the selection or the pressed
 * event by hand, then calls the editing function and checks track counts, positions and selection
 * flags. The clipboard tests also read the written file byte by byte and feed damaged files to the
 * paste.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "arrangement/editing.h"
#include "arrangement/tracks.h"
#include "platform/files.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// A view at 1280 units: track area at (100, 200), rows 35 apart, 50 pixels a bar.
struct Fixture : test::TestProgram {
    Fixture() {
        p->library.NumberRanges[2] = {"", 7200, 10199};
        // Samples 1 to 19 and sample 8000, inside the special range 7200..10199, are one bar long,
        // so placed events end 128 ticks after they start.
        for (int n = 1; n < 20; ++n) p->library.Samples.Bars[size_t(n)] = 1;
        p->library.Samples.Bars[8000] = 1;
        p->arrangement.View = {0, 100, 200, 32, 3, 50};
        p->start.TempDir = dir + "tmp/";
    }
    Track& track(int t) { return p->arrangement.Tracks[size_t(t)]; }
    int x(int tick) { return 100 + tick * 50 / 128; }
    int y(int row) { return 200 + row * 35 + 10; }
    // Stands in for a press on an event: the editing code reads the pressed track, index and
    // sample from these fields.
    void press(int t, int index) {
        EditingState& e = p->arrangement.Edit;
        e.PressedTrack = t;
        e.PressedIndex = index;
        e.PressedSample = track(t).Events[size_t(index)];
    }
};

TEST(DropSample, SnapsToTheBarOrWithCtrlToTheSixteenth) {
    // Tick 200 is 1.56 bars: the bar snap lands on 256, while 200 is already a multiple of the
    // 8-tick sixteenth and stays.
    for (auto [fine, at] : {std::pair{false, 256}, std::pair{true, 200}}) {
        Fixture f;
        int i = DropSample(*f, f.x(200), f.y(3), 5, fine);
        ASSERT_GE(i, 0);
        EXPECT_EQ(f.track(3).Events[size_t(i)].Position, at) << "fine " << fine;
    }
}

TEST(MoveOrCopy, ASelectionMovedTwelveRowsDownLosesTheOneBoundForTheSpecialTrack) {
    Fixture f;
    for (int t : {2, 3, 4}) PlaceSample(*f, t, 128, 1);
    SelectAll(*f);
    f.press(2, 0);
    // Pressed on track 2 and dropped on 14, a shift of 12: tracks 2, 3 and 4 go to 14, 15 and 16,
    // and 16 stays empty.
    MoveOrCopy(*f, 14, 128, true);
    EXPECT_EQ(f.track(14).Count, 1);
    EXPECT_EQ(f.track(15).Count, 1);
    EXPECT_EQ(f.track(16).Count, 0);
    for (int t : {2, 3, 4}) EXPECT_EQ(f.track(t).Count, 0) << "track " << t;
}

TEST(MoveOrCopy, RightButtonCopiesAndTheOriginalsLoseTheirSelection) {
    Fixture f;
    PlaceSample(*f, 1, 0, 1);
    PlaceSample(*f, 1, 128, 2);
    SelectAll(*f);
    f.press(1, 0);
    // Passing false copies: the events at 0 and 128 keep their places, and the copies at 512 and
    // 640 are appended as indices 2 and 3.
    MoveOrCopy(*f, 1, 512, false);
    ASSERT_EQ(f.track(1).Count, 4);
    EXPECT_EQ(f.track(1).Events[0].Selected, 0);
    EXPECT_EQ(f.track(1).Events[1].Selected, 0);
    EXPECT_EQ(f.track(1).Events[2].Position, 512);
    EXPECT_NE(f.track(1).Events[2].Selected, 0);
    EXPECT_EQ(f.track(1).Events[3].Position, 640);
}

TEST(MoveOrCopy, ASingleSampleMovedOntoAnotherReplacesIt) {
    Fixture f;
    PlaceSample(*f, 0, 0, 1);
    PlaceSample(*f, 0, 256, 2);
    f.track(0).Events[0].Volume = 77;
    f.press(0, 0);
    // Sample 1 moves onto sample 2's place at 256; only the moved event remains, with its volume
    // and selection.
    MoveOrCopy(*f, 0, 256, true);
    ASSERT_EQ(f.track(0).Count, 1);
    EXPECT_EQ(f.track(0).Events[0].SampleNo, 1);
    EXPECT_EQ(f.track(0).Events[0].Volume, 77);
    EXPECT_NE(f.track(0).Events[0].Selected, 0);
}

TEST(SelectInBand, SelectsWhatTheBandTouches) {
    Fixture f;
    PlaceSample(*f, 0, 0, 1);    // 0..128
    PlaceSample(*f, 0, 512, 1);  // 512..640
    PlaceSample(*f, 1, 256, 1);
    // The band runs from tick 100 to 300 over rows 0 and 1: 0..128 ends inside it, 256..384 starts
    // inside it, 512..640 lies outside.
    SelectInBand(*f, f.x(100), f.y(0), f.x(300), f.y(1), true);
    EXPECT_NE(f.track(0).Events[0].Selected, 0);  // its end lies in the band
    EXPECT_EQ(f.track(0).Events[1].Selected, 0);
    EXPECT_NE(f.track(1).Events[0].Selected, 0);
}

TEST(Clipboard, FileLayoutAndPasteAtTheRedBar) {
    Fixture f;
    PlaceSample(*f, 3, 256, 1);
    PlaceSample(*f, 5, 384, 2);
    f.track(5).Events[0].CutEnd = 16;
    f.track(5).Events[0].Volume = -5;
    SelectAll(*f);
    ASSERT_TRUE(WriteClipboard(*f, "seltemp"));
    std::vector<uint8_t> b;
    ASSERT_TRUE(ReadWholeFile(f->start.TempDir + "seltemp", b));
    // A 4-byte count, then 28 bytes per event, little-endian; inside an event, the track is at
    // offset 2, the position at 10 and CutEnd at 20.
    ASSERT_EQ(b.size(), 4u + 2 * 28);
    auto at32 = [&](size_t o) { return int32_t(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24); };
    EXPECT_EQ(at32(0), 2);
    EXPECT_EQ(at32(4 + 2), 3);        // track
    EXPECT_EQ(at32(4 + 10), 0);       // relative position
    EXPECT_EQ(at32(32 + 2), 5);
    // Positions are relative to the earliest event: 384 - 256 = 128.
    EXPECT_EQ(at32(32 + 10), 128);
    EXPECT_EQ(at32(32 + 20), 16);     // CutEnd
    EXPECT_EQ(f->arrangement.Edit.ClipTopTrack, 3);

    PasteClipboard(*f, "seltemp", 3, 10 * 128, false);
    // Pasted at 10 bars, 1280 ticks, the two events land at 1280 and 1280 + 128 = 1408.
    EXPECT_EQ(f.track(3).Events[1].Position, 1280);
    EXPECT_EQ(f.track(5).Events[1].Position, 1408);
    EXPECT_EQ(f.track(5).Events[1].CutEnd, 16);
    EXPECT_EQ(f.track(5).Events[1].Volume, -5);
}

TEST(Clipboard, DamagedFilesPasteWhatIsValid) {
    Fixture f;
    // An empty file, a header alone, and a header followed by 30 bytes, which is enough for only
    // one 28-byte event.
    for (std::string bytes : {std::string(), std::string("\xff\xff\xff\x7f", 4),
                              std::string("\x05\0\0\0", 4) + std::string(30, '\x01')}) {
        test::WriteFile(f->start.TempDir + "seltemp", bytes);
        PasteClipboard(*f, "seltemp", 0, 0, true);
    }
    int placed = 0;
    for (const Track& t : f->arrangement.Tracks) placed += t.Count;
    EXPECT_LE(placed, 1);
    // The clipboard file is gone after the damaged pastes.
    EXPECT_FALSE(std::filesystem::exists(f->start.TempDir + "seltemp"));
}

}  // namespace
}  // namespace nubo
