// Recording onto a track with the fake engine: the take's start and end, where it lands, the
// edge cases of the record button, the cut-short and failure messages, and the recording bar.
#include <gtest/gtest.h>

#include <filesystem>

#include "arrangement/tracks.h"
#include "dispatch/commands.h"
#include "dispatch/recording.h"
#include "dispatch/timer.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "startup/main_loop.h"
#include "studios/results.h"
#include "support/fakes.h"

namespace nubo {
namespace {

constexpr int kFirstUser = 10200, kLastUser = 12999;

// A test program pointed at the temp dir, with the engine ready and the main and sound scenes
// shown.
struct Rec : test::TestProgram {
    Rec() {
        Program& q = *p;
        q.start.SampleDir = dir;
        q.start.WindowsDir = dir + "config/";
        q.start.EngineReady = 1;
        q.screen.SceneMask = kSceneHaupt | kSceneSound;
        // The message texts the tests look for are filled with "text N", so that shownTexts tells
        // which message appeared: 12 for no input, 14 for a cut-short take, 255 for the
        // half-duplex notice.
        for (int n : {12, 13, 14, 15, 255, 256}) q.start.Texts[size_t(n)] = "text " + std::to_string(n);
        // A one-bar loop on track 0, so that the song has something to play along.
        q.library.Samples.Bars[1] = 1;
        q.library.Samples.Source[1] = kSourceMain;
        PlaceSample(q, 0, 0, 1);
        // The config folder must exist, because the duplex test writes noduplex.zeb into it.
        std::filesystem::create_directories(q.start.WindowsDir);
    }
    // Selects a track with its button and presses record.
    void record(int track) {
        OKlick(*p, B_TRACK1 + track, 1, 0, 0, 0);
        // The button's state is flipped before the click, as the input would hand it over; stop
        // does the same with 0.
        p->screen.SetState(B_RECORD, 1);
        OKlick(*p, B_RECORD, 1, 0, 0, 0);
    }
    void stop() {
        p->screen.SetState(B_RECORD, 0);
        OKlick(*p, B_RECORD, 1, 0, 0, 0);
    }
    int userSamples() const {
        int n = 0;
        // Counts filled slots instead of reading a counter, so a take that adds no sample leaves
        // the result unchanged.
        for (int s = kFirstUser; s <= kLastUser; ++s) n += p->library.Samples.Source[size_t(s)] != 0;
        return n;
    }
    // Gathers the text of each dialog shown, in order, so that a test can check both which message
    // appeared and how often.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> out;
        for (const auto& b : dialogs.Shown) out.push_back(b.text);
        return out;
    }
};

TEST(Recording, ATakeBecomesAUserSamplePlacedOnItsTrackWhereItBegan) {
    Rec r;
    r->transport.RedBar = 5;
    // Red bar 5 with track 3 selected, so the take should land at tick 5 × 128 = 640 on track 3.
    r.record(3);
    ASSERT_TRUE(r->transport.RecordMode);
    EXPECT_TRUE(r->transport.Recording);
    EXPECT_TRUE(r->transport.Playing);
    EXPECT_EQ(r->screen.State(B_PLAY), 1) << "play lights with the take";
    // The first take of a mix without a name is stored as RECSAV/record001.wav under the sample
    // folder.
    const std::string path = r.dir + "RECSAV/record001.wav";
    EXPECT_TRUE(r.engine.Called("ARecTest(" + path + ")"));
    // Record mode is on before the mix starts, so that the take begins with the timeline.
    EXPECT_LT(r.engine.IndexOf("ARecTest"), r.engine.IndexOf("SetRecMode(1)"));
    EXPECT_LT(r.engine.IndexOf("SetRecMode(1)"), r.engine.IndexOf("AStart"));

    // The same button ends record mode and playback together and turns the file into the first
    // user sample.
    r.stop();
    EXPECT_FALSE(r->transport.RecordMode);
    EXPECT_FALSE(r->transport.Recording);
    EXPECT_FALSE(r->transport.Playing);
    EXPECT_EQ(r->screen.State(B_RECORD), 0);
    EXPECT_TRUE(r.engine.Called("ARecStop"));
    EXPECT_TRUE(r.engine.Called("SetRecMode(0)"));
    ASSERT_EQ(r.userSamples(), 1);
    const SampleTable& st = r->library.Samples;
    const int s = kFirstUser;
    EXPECT_EQ(st.FilePath[s], path);
    EXPECT_EQ(st.Name[s], "record001");
    EXPECT_EQ(st.Name2[s], path + "-1[record]");
    EXPECT_EQ(st.SoundGroup[s], kRecordGroup);
    EXPECT_EQ(st.SortKey[s], 0);
    const Track& t3 = r->arrangement.Tracks[3];
    ASSERT_EQ(t3.Count, 1);
    EXPECT_EQ(t3.Events[0].Position, 5 * 128);
    EXPECT_EQ(t3.Events[0].SampleNo, s);
    // A normal take shows no message.
    EXPECT_TRUE(r.dialogs.Shown.empty());

    // The next take of the same mix gets the next name.
    r.record(4);
    r.stop();
    EXPECT_EQ(st.FilePath[kFirstUser + 1], r.dir + "RECSAV/record002.wav");
    EXPECT_EQ(r->arrangement.Tracks[4].Count, 1);
}

TEST(Recording, TheMetronomeSwitchedOnClicksTheSongsBeatsDuringTheTake) {
    for (bool metro : {false, true}) {
        Rec r;
        r->mix.Settings.Tempo = 150;
        r->screen.SetState(B_METRO, metro ? 1 : 0);
        r.record(2);
        // The metronome starts with the song tempo only when its switch is on, and only after
        // record mode is set.
        EXPECT_EQ(r.engine.Called("MetroSong(150)"), metro);
        if (metro) {
            EXPECT_LT(r.engine.IndexOf("SetRecMode(1)"), r.engine.IndexOf("MetroSong("));
        }
        r.engine.calls.clear();
        r.stop();
        // Stopping the take stops the metronome voice only when it was started.
        EXPECT_EQ(r.engine.Called("SetVoiceParam(MetroStop,0)"), metro);
        // The next take without the switch does not click.
        r->screen.SetState(B_METRO, 0);
        r.engine.calls.clear();
        r.record(3);
        r.stop();
        EXPECT_FALSE(r.engine.Called("MetroSong("));
    }
}

TEST(Recording, TheMixNameNamesTheTakes) {
    Rec r;
    r->mix.MixName = "SUMMERNIGHTS1";
    r.record(0);
    r.stop();
    // A named mix names its takes by the first five letters of the name plus a three-digit
    // counter.
    EXPECT_EQ(r->library.Samples.FilePath[kFirstUser], r.dir + "RECSAV/SUMME001.wav");
    EXPECT_EQ(r->library.Samples.Name[kFirstUser], "SUMME001");
}

TEST(Recording, RecordingTrackSelectedStartsNothing) {
    Rec r;
    // Pressing record with the recording track itself selected tests and starts nothing and turns
    // the button back off.
    OKlick(*r, B_TRACKREC, 1, 0, 0, 0);
    r->screen.SetState(B_RECORD, 1);
    OKlick(*r, B_RECORD, 1, 0, 0, 0);
    EXPECT_FALSE(r.engine.Called("ARecTest"));
    EXPECT_FALSE(r.engine.Called("AStart"));
    EXPECT_FALSE(r->transport.RecordMode);
    EXPECT_EQ(r->screen.State(B_RECORD), 0);
}

TEST(Recording, InTheHyperGeneratorTheTakeGoesToTheRecordingTrackWithoutLightingPlay) {
    Rec r;
    OKlick(*r, B_TRACK1 + 2, 1, 0, 0, 0);
    r->screen.SetState(B_TRACK1 + 2, 1);
    // In the matrix scene, record moves the selection to the special track (button 17) and lights
    // B_TRACKREC instead of track 3's button; play stays dark.
    r->screen.SceneMask = kSceneMatrix;
    r->screen.SetState(B_RECORD, 1);
    OKlick(*r, B_RECORD, 1, 0, 0, 0);
    ASSERT_TRUE(r->transport.RecordMode);
    EXPECT_EQ(r->screen.Spur, kSpecialTrack);
    EXPECT_EQ(r->screen.TrackButton, 17);
    EXPECT_EQ(r->screen.State(B_TRACKREC), 1);
    EXPECT_EQ(r->screen.State(B_TRACK1 + 2), 0);
    EXPECT_EQ(r->screen.State(B_PLAY), 0);
    r.stop();
    // The take is kept; the recording track holds only its own range of samples, so it stays there.
    EXPECT_EQ(r.userSamples(), 1);
    EXPECT_EQ(r->arrangement.Tracks[2].Count, 0);
}

TEST(Recording, ATakeOf8000BytesOrLessAddsNoSample) {
    struct Case { int64_t fileBytes; int samples; };
    const Case cases[] = {{44, 0}, {8000, 0}, {8001, 1}};
    for (const Case& c : cases) {
        Rec r;
        // The fake writes takeBytes after a 44-byte header. A file of 44 or 8000 bytes therefore
        // adds nothing, while one of 8001 bytes adds a sample; in every case the wav file stays.
        r.engine.takeBytes = c.fileBytes - 44;
        r.record(1);
        r.stop();
        EXPECT_EQ(r.userSamples(), c.samples) << c.fileBytes;
        EXPECT_EQ(r->arrangement.Tracks[1].Count, c.samples) << c.fileBytes;
        EXPECT_TRUE(std::filesystem::exists(r.dir + "RECSAV/record001.wav")) << "the file stays on disk";
    }
}

TEST(Recording, TheHalfDuplexNoticeOncePerRun) {
    Rec r;
    // Result 1 makes the engine report half duplex. Text 255 is shown on the first take only, and
    // both takes are kept.
    r.engine.recTestResult = 1;
    r.record(1);
    r.stop();
    r.record(2);
    r.stop();
    EXPECT_EQ(r.shownTexts(), std::vector<std::string>{"text 255"});
    EXPECT_EQ(r.userSamples(), 2) << "half duplex still records";
}

TEST(Recording, TheDuplexSwitchFileAsksTheEngineForItsTest) {
    Rec r;
    r.record(1);
    r.stop();
    EXPECT_FALSE(r.engine.Called("ARecDuplex"));
    // Once noduplex.zeb exists in the config folder, ARecDuplex(test) runs before the next take's
    // ARecTest.
    test::WriteFile(r->start.WindowsDir + "noduplex.zeb", "");
    r.record(1);
    EXPECT_LT(r.engine.IndexOf("ARecDuplex(test)"), r.engine.IndexOf("ARecTest(" + r.dir + "RECSAV/record002"));
}

TEST(Recording, NoInputTellsAndPlacesNothing) {
    Rec r;
    r.engine.recTestResult = 0;  // no input opens, or the folder cannot be written
    r.record(3);
    // Text 12 is shown, the recorder is stopped again, and every transport flag and button ends
    // off.
    EXPECT_EQ(r.shownTexts(), std::vector<std::string>{"text 12"});
    EXPECT_TRUE(r.engine.Called("ARecStop"));
    EXPECT_FALSE(r->transport.RecordMode);
    EXPECT_FALSE(r->transport.Recording);
    EXPECT_FALSE(r->transport.Playing);
    EXPECT_EQ(r->screen.State(B_RECORD), 0);
    EXPECT_EQ(r->screen.State(B_PLAY), 0);
    EXPECT_EQ(r.userSamples(), 0);
    EXPECT_EQ(r->arrangement.Tracks[3].Count, 0);
    MainLoopStep(*r);  // the program goes on
}

TEST(Recording, ACutShortTakeStopsEverythingTellsOnceAndKeepsWhatWasWritten) {
    Rec r;
    r.record(3);
    // Status 0x10 marks the take cut short. After two main-loop passes, text 14 has been shown
    // once and the 100000 written bytes are kept as a sample on track 3.
    r.engine.recStatus = 0x10;
    r.engine.recStopStatus = 0x10;
    r.engine.takeBytes = 100000;
    MainLoopStep(*r);
    MainLoopStep(*r);
    EXPECT_EQ(r.shownTexts(), std::vector<std::string>{"text 14"});
    EXPECT_FALSE(r->transport.RecordMode);
    EXPECT_FALSE(r->transport.Playing);
    EXPECT_EQ(r.userSamples(), 1);
    EXPECT_EQ(r->arrangement.Tracks[3].Count, 1);
    EXPECT_EQ(r->screen.State(B_RECORD), 0);
}

TEST(Recording, AnotherTrackSelectedEndsTheTake) {
    Rec r;
    r.record(3);
    // Clicking another track's button while recording ends the take.
    OKlick(*r, B_TRACK1 + 5, 1, 0, 0, 0);
    EXPECT_FALSE(r->transport.RecordMode);
    EXPECT_EQ(r->arrangement.Tracks[3].Count, 1) << "the take is kept on its own track";
}

TEST(Recording, OnAnEmptySongTheTakeStillRuns) {
    Rec r;
    // Record mode and playback start even with nothing placed in the song.
    ClearArrangement(*r);
    r.record(0);
    EXPECT_TRUE(r->transport.RecordMode);
    EXPECT_TRUE(r->transport.Playing);
}

// The recording bar: slices of at most 12 pixels, continued from column 1 or 2 of the hatch so
// that it runs on seamlessly; a position behind the drawn length starts it again.
TEST(RecZeichne, DrawsInSlicesOfTwelveAndStartsAgainBehind) {
    Rec r;
    ViewGeometry& v = r->arrangement.View;
    v.ViewX = 100;
    v.ViewY = 50;
    v.HasArea = true;
    const uint32_t ground = 0xFF000000u;
    r.platform.picture = Image(1280, 960, ground);
    // View origin (100, 50) with tracks 35 pixels high and the bar 5 pixels below a track's top,
    // so track 2 draws at y = 50 + 70 + 5 = 125.
    const int spur = 2, y = 50 + 35 * spur + 5;
    // A position of -40 sets RecordedLength to 40 without drawing columns 0 to 39, which the loop
    // below checks.
    RecZeichne(*r, -40, spur);
    EXPECT_EQ(r->studios.Rec.RecordedLength, 40);
    RecZeichne(*r, 70, spur);  // 30 pixels ahead: 12 + 12 + 6
    EXPECT_EQ(r->studios.Rec.RecordedLength, 70);
    for (int x = 0; x < 40; ++x) ASSERT_EQ(r.platform.picture.at(100 + x, y), ground) << x;
    for (int x = 40; x < 70; ++x) {
        uint32_t c = r.platform.picture.at(100 + x, y);
        ASSERT_NE(c, ground) << x;
        // The hatch keeps its two-column rhythm across the slices' seams.
        if (x >= 42) {
            ASSERT_EQ(c, r.platform.picture.at(100 + x - 2, y)) << x;
        }
        if (x > 40) {
            ASSERT_NE(c, r.platform.picture.at(100 + x - 1, y)) << x;
        }
    }
    // Column 70 (x = 170) lies beyond the drawn length, and one track lower nothing is drawn
    // either.
    EXPECT_EQ(r.platform.picture.at(170, y), ground);
    EXPECT_EQ(r.platform.picture.at(150, 50 + 35 * (spur + 1) + 5), ground) << "one track high";

    // Dirty flags are cleared so that only the restart can mark track 2 for redrawing.
    r->arrangement.TrackDirty.fill(false);
    RecZeichne(*r, 10, spur);  // behind: the bar starts again there
    EXPECT_EQ(r->studios.Rec.RecordedLength, 10);
    EXPECT_TRUE(r->arrangement.TrackDirty[size_t(spur)]);
}

TEST(Recording, ThePlayCursorGrowsTheBarOnTheTrack) {
    Rec r;
    r->arrangement.View.HasArea = true;
    r->transport.RedBar = 2;
    r.record(3);
    // Start bar 2 puts the bar's length at 100 at once.
    EXPECT_EQ(r->studios.Rec.RecordedLength, 100) << "the bar starts at the start bar";
    r.engine.time = 3000;  // about 1.5 bars into the take
    PlayUpdate(*r, PlayPhase::Regular);
    // At engine time 3000 ms the length must fall between 160 and 190, a window that allows for
    // rounding from time to pixels.
    EXPECT_GT(r->studios.Rec.RecordedLength, 160);
    EXPECT_LT(r->studios.Rec.RecordedLength, 190);
}

}  // namespace
}  // namespace nubo
