/*
 * Tests of the transport against the fake engine. PlayInit turns placed samples into PlayRequests,
 * whose byte start, length and in-sample jump are zeitpos, Dauer and sprung, and issues the APos
 * and AStart calls; PlayUpdate then follows the engine's reported time in milliseconds, queues
 * further pieces and stops at the song end. The numbers rest on one bar being 302400 bytes over
 * 128 ticks, so one tick is 2362.5 bytes, and on 176400 bytes per second. PlaySample's gain and
 * sources and PlotFaden's paging of the view are checked as well.
 */
#include <gtest/gtest.h>

#include "arrangement/tracks.h"
#include "dispatch/timer.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Samples 1-4 last 1, 2, 4 and 8 bars and lie in the main archive; 8000 is a special-track sample.
struct Fixture : test::TestProgram {
    Fixture() {
        // Range 2 spans 7200 to 10199, which takes in sample 8000.
        p->library.NumberRanges[2] = {"", 7200, 10199};
        const int bars[] = {0, 1, 2, 4, 8};
        for (int n = 1; n <= 4; ++n) {
            p->library.Samples.Bars[size_t(n)] = bars[n];
            p->library.Samples.Source[size_t(n)] = kSourceMain;
        }
        p->library.Samples.Bars[8000] = 1;
        p->library.Samples.Source[8000] = kSourceMain;
        p->start.EngineReady = 1;
    }
    // Returns the engine calls that begin with prefix, in the order they were made. rfind from
    // position 0 matches only at the start, so "APos" does not also match a call that merely
    // contains it.
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& c : engine.calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

TEST(PlayInit, OneTwoBarSamplePlayedOnce) {
    Fixture f;
    PlaceSample(*f, 0, 0, 2);
    PlayInit(*f, PlayStart::Normal);
    ASSERT_EQ(f.engine.played.size(), 1u);
    const PlayRequest& r = f.engine.played[0];
    EXPECT_EQ(r.zeitpos, 0);
    // Two bars are 2 × 302400 = 604800 bytes. Gain 256 is what a volume argument of 0 maps to, as
    // the PlaySample test shows.
    EXPECT_EQ(r.Dauer, 604800);
    EXPECT_EQ(r.sprung, 0);
    EXPECT_EQ(r.Gain, 256);
    EXPECT_EQ(r.Archive, &f->library.Archives.Files[kMainArchive]);
    // Both the values and their order must match exactly, so an extra or reordered position call
    // fails here.
    std::vector<std::string> want = {"APos(604800)",    "APos(2116800000)", "APos(907264)",
                                     "APos(2116800000)", "APos(907264)"};
    EXPECT_EQ(f.calls("APos"), want);
    EXPECT_EQ(f.calls("AStart"), std::vector<std::string>{"AStart(2116800000)"});
    EXPECT_EQ(f->transport.PassStart[1], 604800);
    EXPECT_TRUE(f->transport.Playing);

    // The song ends when the engine has played the two bars (604800 bytes = 3428.57 ms).
    f.engine.time = 3420;
    PlayUpdate(*f, PlayPhase::Regular);
    EXPECT_TRUE(f->transport.Playing);
    // 604800 bytes at 176400 bytes per second last 3428.57 ms. At 3420 ms the song still plays,
    // and at 3430 ms it stops and marks the export finished.
    f.engine.time = 3430;
    PlayUpdate(*f, PlayPhase::Regular);
    EXPECT_FALSE(f->transport.Playing);
    EXPECT_TRUE(f->transport.ExportFinished);
}

struct PieceCase {
    const char* what;
    std::vector<std::pair<int, int>> placed;  // (tick, sample) on track 0
    int redBar;
    std::vector<std::array<int64_t, 3>> pieces;  // zeitpos, Dauer, sprung of the first call
};

TEST(PlayInit, FirstPiecesQueued) {
    // Worked cases. In the first, red bar 1 falls inside a 4-bar sample, so the piece covers the
    // remaining 3 bars (907200) and jumps 302400 bytes in. In the second, sample 1 at tick 128
    // cuts the 4-bar sample to one bar. In the third, tick 8 gives 8 × 2362.5 = 18900. In the
    // fourth, tick 1024 (bar 8) lies past the look-ahead, so only one piece is queued.
    const PieceCase cases[] = {
        {"restart inside a 4-bar sample", {{0, 3}}, 1, {{0, 907200, 302400}}},
        {"a later sample cuts the earlier", {{0, 3}, {128, 1}}, 0, {{0, 302400, 0}, {302400, 302400, 0}}},
        {"odd tick halves round to even", {{8, 1}}, 0, {{18900, 302400, 0}}},
        {"beyond the look-ahead waits", {{0, 1}, {1024, 1}}, 0, {{0, 302400, 0}}},
    };
    for (const PieceCase& c : cases) {
        Fixture f;
        for (auto [tick, sample] : c.placed) PlaceSample(*f, 0, tick, sample);
        f->transport.RedBar = c.redBar;
        PlayInit(*f, PlayStart::Normal);
        ASSERT_GE(f.engine.played.size(), c.pieces.size()) << c.what;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const PlayRequest& r = f.engine.played[i];
            EXPECT_EQ((std::array<int64_t, 3>{r.zeitpos, r.Dauer, r.sprung}), c.pieces[i]) << c.what << " piece " << i;
        }
        // The exact count also proves that no piece beyond the listed ones was queued.
        EXPECT_EQ(f.engine.played.size(), c.pieces.size()) << c.what;
    }
}

TEST(PlayInit, LoopRangeThreeToSix) {
    Fixture f;
    for (int bar = 0; bar < 8; ++bar) PlaceSample(*f, 0, bar * 128, 1);
    PlaceSample(*f, 1, 4 * 128, 3);  // 4 bars from bar 5, crossing the loop end
    f->transport.LoopOn = true;
    f->transport.LoopFirstBar = 3;
    f->transport.LoopLastBar = 6;
    PlayInit(*f, PlayStart::Normal);
    const Transport& t = f->transport;
    // RedBar ends one below LoopFirstBar, so loop bars 3 to 6 are bar indices 2 to 5, four bars
    // long.
    EXPECT_EQ(t.RedBar, 2);
    EXPECT_EQ(t.LoopBase, 0);
    // Bars 3, 4, 5 of track 0 and the long sample cut at the loop end (PieceHorizon).
    bool sawCut = false;
    for (const PlayRequest& r : f.engine.played) {
        if (r.Track == 1) {
            // The 4-bar sample at index 4 starts two bars into the loop, at byte 604800. It is cut
            // to two bars where index 5 ends, so it never sounds past the loop.
            EXPECT_EQ(r.zeitpos, 604800);
            EXPECT_EQ(r.Dauer, 604800);
            sawCut = true;
        }
    }
    EXPECT_TRUE(sawCut);
    // Run the queue forward: each pass adds 6 bars of ticks and 2 bars of bytes, so bar 3
    // comes back every 4 bars of output.
    std::vector<int64_t> bar3;
    for (int ms = 0; ms < 25000; ms += 100) {
        f.engine.time = ms;
        PlayUpdate(*f, PlayPhase::Regular);
    }
    for (const PlayRequest& r : f.engine.played)
        if (r.Track == 0 && r.sprung == 0 && r.zeitpos % (4 * 302400) == 0) bar3.push_back(r.zeitpos);
    ASSERT_GE(bar3.size(), 3u);
    EXPECT_EQ(bar3[1] - bar3[0], 4 * 302400);
    EXPECT_EQ(bar3[2] - bar3[1], 4 * 302400);
    // No piece may have zero or negative length, even where cuts meet the loop end.
    for (const PlayRequest& r : f.engine.played) EXPECT_GT(r.Dauer, 0);
}

TEST(PlayInit, OnlyTheSpecialTrackCountsAsEmpty) {
    Fixture f;
    // A sample on track 16 alone leaves the song empty, so neither AStart nor any piece follows.
    ASSERT_GE(PlaceSample(*f, 16, 0, 8000), 0);
    PlayInit(*f, PlayStart::Normal);
    EXPECT_FALSE(f->transport.Playing);
    EXPECT_TRUE(f.calls("AStart").empty());
    EXPECT_TRUE(f.engine.played.empty());
}

TEST(PlaySample, GainAndSources) {
    Fixture f;
    f->library.Samples.Source[5] = kSourceFile;
    f->library.Samples.FilePath[5] = "/tmp/x.wav";
    f->library.Samples.Source[6] = 0;
    // The volume argument -16384 + 64 × 300 = 2816 comes out as Gain 300, so the gain is (volume +
    // 16384) / 64.
    EXPECT_TRUE(PlaySample(*f, 1, 3, 10, 20, 30, -16384 + 64 * 300));
    EXPECT_EQ(f.engine.played.back().Gain, 300);
    EXPECT_TRUE(PlaySample(*f, 5, 3, 0, 20, 0, 0));
    // A file-sourced sample plays from its path with no archive.
    EXPECT_EQ(f.engine.played.back().Archive, nullptr);
    EXPECT_EQ(f.engine.played.back().FileName, "/tmp/x.wav");
    EXPECT_FALSE(PlaySample(*f, 6, 3, 0, 20, 0, 0));  // an empty slot plays nothing
}

TEST(PlotFaden, PagesTheViewAndClampsNearTheEnd) {
    struct Case { int cursorBar, firstBefore, firstAfter; };
    // Cursor bar 20 with the view at bar 0 pages the view to 19, and bar 5 leaves it where it is.
    // Bar 997 keeps the view at 977, since the song ends after the one-bar sample at bar 998.
    const Case cases[] = {{20, 0, 19}, {5, 0, 0}, {997, 977, 977}};
    for (const Case& c : cases) {
        Fixture f;
        PlaceSample(*f, 0, 0, 4);
        PlaceSample(*f, 0, 998 * 128, 1);
        f->transport.RedBar = c.cursorBar;
        f->arrangement.FirstVisibleBar = c.firstBefore;
        PlayInit(*f, PlayStart::Normal);
        f.engine.time = 1;  // output begun, inside the red bar
        // PlayInit may already move the view, so the view is set back before the update under
        // test.
        f->arrangement.FirstVisibleBar = c.firstBefore;
        f->transport.CursorX = -1;
        PlayUpdate(*f, PlayPhase::Regular);
        EXPECT_EQ(f->arrangement.FirstVisibleBar, c.firstAfter) << "cursor bar " << c.cursorBar;
    }
}

}  // namespace
}  // namespace nubo
