/*
 * Tests the track store, where placing a sample snaps it to an 8-tick grid, keeps each track
 * sorted with a -1 end mark after the last entry, and refuses ticks or tracks out of range.
 * Placement also keeps the special-track number range apart from the ordinary rows. Further tests
 * cover removal, lookup by tick where a later sample cuts an earlier one, selection and clearing.
 * Each test builds its own Fixture, where sample n lasts n % 4 + 1 bars, so sample 100 lasts 1 bar
 * and sample 3 lasts 4.
 */
#include <gtest/gtest.h>

#include "arrangement/tracks.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// A library where sample n lasts n % 4 + 1 bars and 7200-10199 belong to the special track.
struct Fixture : test::TestProgram {
    Fixture() {
        p->library.NumberRanges[2] = {"", 7200, 10199};
        for (int n = 1; n < kSampleSlots; ++n) p->library.Samples.Bars[size_t(n)] = n % 4 + 1;
    }
    Track& track(int t) { return p->arrangement.Tracks[size_t(t)]; }
};

struct PlaceCase {
    int track, tick, sampleNo;
    int placedAt;  // -1: refused
};

// Ticks round to the nearest multiple of 8, with 4 going up: 3 gives 0, 4 and 11 give 8, 12 gives
// 16. 127872 is 999 × 128 and is accepted. Refused are: 127873 and negative ticks, tracks -1 and
// 17, ordinary sample 100 on track 16, and special sample 8000 on track 3.
const PlaceCase kPlace[] = {
    {0, 3, 100, 0},         {0, 4, 100, 8},         {0, 11, 100, 8},      {0, 12, 100, 16},
    {0, 127872, 100, 127872}, {0, 127873, 100, -1}, {0, -5, 100, -1},     {17, 0, 100, -1},
    {3, 0, 8000, -1},       {16, 0, 100, -1},       {16, 0, 8000, 0},     {-1, 0, 100, -1},
};

TEST(PlaceSample, SnapsToTheSixteenthGridAndKeepsSpecialSamplesApart) {
    for (const PlaceCase& c : kPlace) {
        Fixture f;
        int i = PlaceSample(*f, c.track, c.tick, c.sampleNo);
        EXPECT_EQ(i >= 0, c.placedAt >= 0) << "tick " << c.tick << " track " << c.track;
        // An accepted placement also marks its track dirty; a refused one leaves Modified unset.
        if (i >= 0) {
            EXPECT_EQ(f.track(c.track).Events[size_t(i)].Position, c.placedAt) << "tick " << c.tick;
            EXPECT_TRUE(f->arrangement.TrackDirty[size_t(c.track)]);
            EXPECT_TRUE(f->arrangement.Modified);
        } else {
            EXPECT_FALSE(f->arrangement.Modified);
        }
    }
}

TEST(PlaceSample, KeepsOrderAndEndMarkAndReplacesOnTheSameTick) {
    Fixture f;
    // Placed out of order, the four ticks end up sorted, and slot 4, right after Count entries,
    // holds the -1 end mark.
    for (int tick : {256, 0, 128, 512}) ASSERT_GE(PlaceSample(*f, 2, tick, 5), 0);
    Track& t = f.track(2);
    ASSERT_EQ(t.Count, 4);
    EXPECT_EQ(t.Events[0].Position, 0);
    EXPECT_EQ(t.Events[1].Position, 128);
    EXPECT_EQ(t.Events[3].Position, 512);
    EXPECT_EQ(t.Events[4].Position, -1);
    t.Events[1].CutStart = 16;
    t.Events[1].Volume = -300;
    // A second placement on tick 128 returns the existing index and swaps only the sample number,
    // keeping the cut and volume set just before it.
    EXPECT_EQ(PlaceSample(*f, 2, 128, 9), 1);  // same tick: only the sample changes
    EXPECT_EQ(t.Count, 4);
    EXPECT_EQ(t.Events[1].SampleNo, 9);
    EXPECT_EQ(t.Events[1].CutStart, 16);
    EXPECT_EQ(t.Events[1].Volume, -300);
}

TEST(PlaceSample, AFullTrackRefuses) {
    Fixture f;
    // Indexes 0 to kMaxPlaced - 1 fill the track; one more placement is refused, and the slot at
    // kMaxPlaced keeps the end mark.
    for (int i = 0; i < kMaxPlaced; ++i) ASSERT_EQ(PlaceSample(*f, 0, i * 8, 1), i);
    EXPECT_EQ(PlaceSample(*f, 0, 127000 + 3, 1), -1);
    EXPECT_EQ(f.track(0).Events[kMaxPlaced].Position, -1);
}

TEST(RemoveAt, MovesTheEndMarkDown) {
    Fixture f;
    PlaceSample(*f, 0, 64, 1);
    // Index 1 lies past the single entry and is refused; removing index 0 empties the track and
    // moves -1 to slot 0, after which index 0 is refused as well.
    EXPECT_FALSE(RemoveAt(*f, 0, 1));
    EXPECT_TRUE(RemoveAt(*f, 0, 0));
    EXPECT_EQ(f.track(0).Count, 0);
    EXPECT_EQ(f.track(0).Events[0].Position, -1);
    EXPECT_FALSE(RemoveAt(*f, 0, 0));
}

TEST(FindAt, LaterSamplesCutEarlierOnes) {
    Fixture f;
    PlaceSample(*f, 0, 0, 3);      // 4 bars, 0..512, cut at 256 by the next one
    PlaceSample(*f, 0, 256, 1);    // 2 bars: 256..512
    PlaceSample(*f, 0, 1024, 4);   // 1 bar, 64 ticks cut from its end: 1024..1088
    f.track(0).Events[2].CutEnd = 64;
    // Sample 3 spans 0 to 512, but the sample at 256 takes over from there. End ticks count as
    // inside (512 and 1088), the gap 513 to 1023 finds nothing, and -1 means no hit.
    struct { int tick, index; } cases[] = {
        {0, 0}, {255, 0}, {256, 1}, {512, 1}, {513, -1}, {1023, -1}, {1024, 2}, {1088, 2}, {1089, -1}, {-1, -1},
    };
    for (auto c : cases) EXPECT_EQ(FindAt(*f, 0, c.tick), c.index) << "tick " << c.tick;
    // Returns the last entry starting at or before the tick; row 3 holds nothing, and 0 is
    // expected for it.
    EXPECT_EQ(FindLastAtOrBefore(*f, 0, 300), 1);
    EXPECT_EQ(FindLastAtOrBefore(*f, 0, 5000), 2);
    EXPECT_EQ(FindLastAtOrBefore(*f, 3, 5000), 0);
}

TEST(Selection, DeleteSelectedRemovesAdjacentOnesAndClearMarksTheRest) {
    Fixture f;
    for (int tick : {0, 128, 256, 384}) PlaceSample(*f, 5, tick, 1);
    PlaceSample(*f, 16, 0, 8000);
    SelectAll(*f);
    EXPECT_EQ(f.track(16).Events[0].Selected, 0);  // the special track is never selected
    f.track(5).Events[0].Selected = 0;
    f.track(5).Events[3].Selected = 0;
    // With the first and last entries unselected, deleting removes those at 128 and 256, and the
    // entry at 384 moves to index 1.
    DeleteSelected(*f);
    ASSERT_EQ(f.track(5).Count, 2);
    EXPECT_EQ(f.track(5).Events[1].Position, 384);
    f.track(5).Events[1].Selected = -1;
    f->arrangement.TrackDirty = {};
    // Returns whether anything was selected and marks only the rows it changed as dirty; with
    // nothing left selected, the second call returns false.
    EXPECT_TRUE(ClearAllSelection(*f));
    EXPECT_TRUE(f->arrangement.TrackDirty[5]);
    EXPECT_FALSE(f->arrangement.TrackDirty[4]);
    EXPECT_FALSE(ClearAllSelection(*f));
}

TEST(ClearArrangement, EmptiesEveryTrackAndClearsModified) {
    Fixture f;
    PlaceSample(*f, 0, 0, 1);
    PlaceSample(*f, 16, 0, 8000);
    ClearArrangement(*f);
    for (const Track& t : f->arrangement.Tracks) {
        EXPECT_EQ(t.Count, 0);
        EXPECT_EQ(t.Events[0].Position, -1);
    }
    EXPECT_FALSE(f->arrangement.Modified);
}

}  // namespace
}  // namespace nubo
