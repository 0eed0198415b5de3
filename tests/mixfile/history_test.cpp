/*
 * Tests that the undo history restores a mix exactly. Each kind of edit, recorded as a step, is
 * undone and redone and compared byte for byte with the encoded mix plus master volume. The Song
 * fixture builds a small arrangement of nine two-bar loops, clears Modified and starts the
 * history, so the first step is measured from that state. Steps are made by RecordStep after a
 * change, or by releasing the mouse button in the key test, and UndoStep and RedoStep walk them.
 * The tests also check the status text, Modified against the saved point, dropping of the redo
 * branch, loads, renames, removed samples and the memory a long history takes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "arrangement/tracks.h"
#include "dispatch/input.h"
#include "dispatch/history.h"
#include "dispatch/mix_commands.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/vkeys.h"
#include "support/fakes.h"

namespace nubo {
namespace {

struct Song : test::TestProgram {
    Song() {
        for (int n = 1; n < 10; ++n) {
            p->library.Samples.Source[size_t(n)] = kSourceMain;
            p->library.Samples.Bars[size_t(n)] = 2;
            p->library.Samples.Name[size_t(n)] = "Loop " + std::to_string(n);
        }
        p->start.TempDir = dir + "tmp/";
        p->start.SampleDir = dir;
        // Four loops go on tracks 0, 0, 3 and 16, and the tests refer to them by track and index;
        // for example, track 0 index 1 is sample 2 at tick 512.
        PlaceSample(**this, 0, 0, 1);
        PlaceSample(**this, 0, 512, 2);
        PlaceSample(**this, 3, 256, 3);
        PlaceSample(**this, 16, 0, 4);
        // Cleared before StartHistory so the start state counts as unmodified;
        // ModifiedFollowsTheSavedPoint expects Modified to be false when an undo returns here.
        p->arrangement.Modified = false;
        StartHistory(**this);
    }
    // What a save would write, and the master volume beside it.
    std::vector<uint8_t> encoded() {
        std::vector<uint8_t> bytes = EncodeMix(**this, false);
        // The volume is appended low byte first, so a step that changes only the master volume
        // still makes two encodings differ.
        for (int shift : {0, 8, 16, 24}) bytes.push_back(uint8_t(p->start.MasterVolume >> shift));
        return bytes;
    }
    std::string status() { return p->mix.History->Shown; }
};

void movePlaced(Program& p, int track, int index, int toTrack, int toTick) {
    // Copied before RemoveAt because the removal changes the track's events. The copy's volume is
    // then set on the new event at the index PlaceSample returns, so only the track and tick
    // change.
    PlacedSample s = p.arrangement.Tracks[size_t(track)].Events[size_t(index)];
    RemoveAt(p, track, index);
    int at = PlaceSample(p, toTrack, toTick, s.SampleNo);
    p.arrangement.Tracks[size_t(toTrack)].Events[size_t(at)].Volume = s.Volume;
}

struct Edit {
    const char* name;
    std::function<void(Song&)> change;
    const char* label;  // the step's label, as the status line shows it after "Undo:"
};

TEST(History, EveryEditUndoesAndRedoesToTheSameBytes) {
    const std::vector<Edit> edits = {
        {"place", [](Song& s) { PlaceSample(*s, 5, 1024, 6); }, "place 1 loop"},
        {"move", [](Song& s) { movePlaced(*s, 0, 1, 7, 768); }, "move 1 loop"},
        {"move three",
         [](Song& s) {
             movePlaced(*s, 0, 1, 1, 640);
             movePlaced(*s, 0, 0, 1, 128);
             movePlaced(*s, 3, 0, 2, 256);
         },
         "move 3 loops"},
        {"erase", [](Song& s) { RemoveAt(*s, 3, 0); }, "erase 1 loop"},
        {"delete selected",
         [](Song& s) {
             SelectAll(*s);
             NoteStepKind(*s, StepKind::Delete);
             DeleteSelected(*s);
         },
         "delete 3 loops"},
        {"cut in the sample editor", [](Song& s) { s->arrangement.Tracks[0].Events[0].CutStart = 128; }, "edit 1 loop"},
        {"loop volume", [](Song& s) { s->arrangement.Tracks[3].Events[0].Volume = -4000; }, "edit 1 loop"},
        {"tempo", [](Song& s) { s->mix.Settings.Tempo = 152; }, "tempo 152"},
        {"track volume", [](Song& s) { s->mix.Settings.TrackVolume[4] = 9000; }, "volume of track 5"},
        {"routing", [](Song& s) { s->mix.Settings.Pan[2] = kPanSilent; }, "L/R of track 3"},
        {"master volume", [](Song& s) { s->start.MasterVolume = 12000; }, "master volume"},
        {"new mix", [](Song& s) { NewMix(*s, NewMixKind::NoUndo); }, "new mix"},
        {"load",
         [](Song& s) {
             Song other;
             other->mix.Settings.Tempo = 125;
             PlaceSample(*other, 9, 128, 8);
             ASSERT_TRUE(SaveMixFile(*other, s.dir + "other.mix"));
             s->mix.LastDialogPath = s.dir + "other.mix";
             LoadMixFile(*s, MixLoad::Laden);
         },
         "load mix"},
    };
    for (const Edit& e : edits) {
        Song s;
        s->mix.Settings.Tempo = 131;  // the song's own settings, not the defaults
        s->mix.Settings.TrackVolume[1] = 20000;
        // Recorded as the baseline step, so undo must bring these values back; an undo that fell
        // back to the defaults would fail the comparison with before.
        RecordStep(*s);
        std::vector<uint8_t> before = s.encoded();
        e.change(s);
        RecordStep(*s);
        std::vector<uint8_t> after = s.encoded();
        // An edit that left the bytes unchanged would let the undo and redo checks pass without
        // testing anything.
        ASSERT_NE(before, after) << e.name;
        ASSERT_TRUE(UndoStep(*s)) << e.name;
        EXPECT_EQ(s.encoded(), before) << e.name;
        // rfind from position 0 only matches at the start, so this checks that the status begins
        // with "Undo: " and the label.
        EXPECT_EQ(s.status().rfind(std::string("Undo: ") + e.label, 0), 0u) << e.name << ": " << s.status();
        ASSERT_TRUE(RedoStep(*s)) << e.name;
        EXPECT_EQ(s.encoded(), after) << e.name;
        EXPECT_EQ(s.status().rfind(std::string("Redo: ") + e.label, 0), 0u) << e.name << ": " << s.status();
        // The pitch is 315 per tempo unit above 120, so tempo 152 gives ASetPitch(10080); the call
        // is expected only for the two edits that change the tempo.
        EXPECT_EQ(s.engine.Called("ASetPitch(" + std::to_string(315 * (s->mix.Settings.Tempo - 120)) + ")"),
                  std::string(e.name) == "tempo" || std::string(e.name) == "load")
            << e.name << ": the engine plays the tempo it shows";
    }
}

TEST(History, StepsBackThroughManyEditsAndForwardAgain) {
    Song s;
    std::vector<std::vector<uint8_t>> states = {s.encoded()};
    for (int i = 0; i < 250; ++i) {
        if (i % 3 == 0) s->mix.Settings.Tempo = 120 + i % 41;
        else PlaceSample(*s, i % 16, 1024 + 64 * i, 1 + i % 9);
        // states gains an entry only when RecordStep reports a new step, so states[k] is the
        // encoding after the k-th step.
        if (RecordStep(*s)) states.push_back(s.encoded());
    }
    // At least 200 steps plus the start state, so 200 undos stay inside the history.
    ASSERT_GE(states.size(), 201u);
    for (size_t back = 1; back <= 200; ++back) {
        ASSERT_TRUE(UndoStep(*s));
        // After back undos, the mix must equal the state recorded back steps before the last one.
        ASSERT_EQ(s.encoded(), states[states.size() - 1 - back]) << back << " steps back";
    }
    for (size_t forward = 200; forward > 0; --forward) ASSERT_TRUE(RedoStep(*s));
    EXPECT_EQ(s.encoded(), states.back());
    EXPECT_FALSE(RedoStep(*s));
    EXPECT_EQ(s.status(), "Nothing to redo");
}

TEST(History, ANewEditDropsTheRedoBranch) {
    Song s;
    PlaceSample(*s, 5, 0, 5);
    RecordStep(*s);
    PlaceSample(*s, 6, 0, 6);
    RecordStep(*s);
    ASSERT_TRUE(UndoStep(*s));
    EXPECT_EQ(HistoryRedoCount(*s), 1u);
    s->mix.Settings.Tempo = 150;  // not yet a step: the redo key makes it one first
    // RedoStep first records the pending tempo change as a step, which drops the undone branch, so
    // nothing is left to redo and track 6 stays empty.
    EXPECT_FALSE(RedoStep(*s));
    EXPECT_EQ(s->arrangement.Tracks[6].Count, 0);
    EXPECT_EQ(s->mix.Settings.Tempo, 150);
    EXPECT_EQ(HistoryStepCount(*s), 2u);
    ASSERT_TRUE(UndoStep(*s));
    // The undo passes back over the tempo step to the state after the first placement, which still
    // has the fixture's tempo of 140.
    EXPECT_EQ(s->mix.Settings.Tempo, 140);
    EXPECT_EQ(s->arrangement.Tracks[5].Count, 1);
}

TEST(History, ModifiedFollowsTheSavedPoint) {
    Song s;
    PlaceSample(*s, 5, 0, 5);
    RecordStep(*s);
    EXPECT_TRUE(s->arrangement.Modified);
    ASSERT_TRUE(UndoStep(*s));
    EXPECT_FALSE(s->arrangement.Modified) << "back at the start mix";
    ASSERT_TRUE(RedoStep(*s));
    EXPECT_TRUE(s->arrangement.Modified);
    ASSERT_TRUE(SaveMixFile(*s, s.dir + "a.mix"));
    s->mix.Settings.Tempo = 122;
    // Set by hand, as an edit would set it, before the step after the save is recorded.
    s->arrangement.Modified = true;
    RecordStep(*s);
    ASSERT_TRUE(UndoStep(*s));
    EXPECT_FALSE(s->arrangement.Modified) << "back at the save";
    ASSERT_TRUE(UndoStep(*s));
    EXPECT_TRUE(s->arrangement.Modified) << "before the save";
    // A master volume step is no change of the file.
    ASSERT_TRUE(RedoStep(*s));
    s->start.MasterVolume = 9999;
    RecordStep(*s);
    // The new step drops the redo branch that the earlier undo left.
    EXPECT_EQ(HistoryRedoCount(*s), 0u);
    ASSERT_TRUE(UndoStep(*s));
    EXPECT_FALSE(s->arrangement.Modified);
}

TEST(History, UndoingALoadBringsBackTheMixAndItsFile) {
    Song s;
    ASSERT_TRUE(SaveMixFile(*s, s.dir + "first.mix"));
    s->mix.MixName = "first.mix";
    s->start.MixPath = s.dir + "first.mix";
    // Makes the current state the saved point, so the undo of the load below is expected to land
    // unmodified.
    MarkHistorySaved(*s);
    Song other;
    PlaceSample(*other, 9, 0, 9);
    ASSERT_TRUE(SaveMixFile(*other, s.dir + "second.mix"));
    s->mix.LastDialogPath = s.dir + "second.mix";
    // The load becomes a step by itself; no RecordStep follows it before the undo.
    LoadMixFile(*s, MixLoad::Laden);
    EXPECT_EQ(s->mix.MixName, "second.mix");
    ASSERT_TRUE(UndoStep(*s));
    EXPECT_EQ(s->mix.MixName, "first.mix");
    EXPECT_EQ(s->start.MixPath, s.dir + "first.mix");
    EXPECT_FALSE(s->arrangement.Modified);
    EXPECT_EQ(s->arrangement.Tracks[9].Count, 0);
    ASSERT_TRUE(RedoStep(*s));
    EXPECT_EQ(s->mix.MixName, "second.mix");
    EXPECT_EQ(s->arrangement.Tracks[9].Count, 1);
}

TEST(History, RenamesAreStepsAndDeletedSamplesStayOut) {
    Song s;
    WatchSampleNames(*s, 3);
    s->library.Samples.Name[3] = "Renamed";
    // WatchSampleNames is called for sample 3 before its name changes, and the step is recorded
    // with StepKind::Rename.
    ASSERT_TRUE(RecordStep(*s, StepKind::Rename));
    ASSERT_TRUE(UndoStep(*s));
    EXPECT_EQ(s->library.Samples.Name[3], "Loop 3");
    ASSERT_TRUE(RedoStep(*s));
    EXPECT_EQ(s->library.Samples.Name[3], "Renamed");

    // Sample 2 leaves the library with its placed copy; no point of the history brings it back.
    movePlaced(*s, 0, 1, 4, 0);  // a step that moved only sample 2 changes nothing once it is gone
    RecordStep(*s);
    PlaceSample(*s, 6, 0, 6);
    RecordStep(*s);
    s->library.Samples.Source[2] = 0;
    RemovePlacedCopies(*s, {2});
    ForgetSamplesInHistory(*s, {2});
    // Walks every step back to the start and checks that no state places sample 2, not even the
    // states recorded while it was placed.
    while (UndoStep(*s))
        for (const Track& t : s->arrangement.Tracks)
            for (int i = 0; i < t.Count; ++i) ASSERT_NE(t.Events[size_t(i)].SampleNo, 2);
    EXPECT_EQ(s->arrangement.Tracks[6].Count, 0);
    // Seeing the name from before the rename shows that the loop ran back to the start.
    EXPECT_EQ(s->library.Samples.Name[3], "Loop 3");
}

// Keys: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; a drag is one step when the button comes up.
TEST(History, KeysAndOneStepPerDrag) {
    Song s;
    s->start.ActivationComplete = true;
    // Sends Ctrl plus the letter, with shift carrying the modifier mask, either kCtrl or kCtrl |
    // kShift.
    auto key = [&](int letter, int shift) {
        InputEvent e;
        e.kind = InputEvent::KeyPress;
        e.key = vk::Ctrl(char(letter));
        e.shift = shift;
        DispatchEvent(*s, e);
    };
    auto pointer = [&](InputEvent::Kind kind, int button) {
        InputEvent e;
        e.kind = kind;
        e.button = button;
        e.x = e.y = 5000;  // off every object
        DispatchEvent(*s, e);
    };
    pointer(InputEvent::MouseDown, kLeftButton);
    for (int tempo = 141; tempo <= 150; ++tempo) {  // what a knob drag does, pixel by pixel
        s->mix.Settings.Tempo = tempo;
        pointer(InputEvent::MouseMove, kLeftButton);
    }
    // Moves while the button is held record nothing; the release makes the whole drag one step,
    // from 140 to 150.
    EXPECT_EQ(HistoryStepCount(*s), 0u);
    pointer(InputEvent::MouseUp, kLeftButton);
    EXPECT_EQ(HistoryStepCount(*s), 1u);
    key('Z', kCtrl);
    EXPECT_EQ(s->mix.Settings.Tempo, 140);
    key('Z', kCtrl | kShift);
    EXPECT_EQ(s->mix.Settings.Tempo, 150);
    key('Z', kCtrl);
    // Ctrl+Y redoes like Ctrl+Shift+Z, so the undo followed by the redo ends back at 150.
    key('Y', kCtrl);
    EXPECT_EQ(s->mix.Settings.Tempo, 150);
}

TEST(History, TwoHundredStepsOnAFullSongStayUnderFiveMegabytes) {
    Song s;
    for (int t = 0; t < 16; ++t)
        for (int i = 0; i < 40; ++i) PlaceSample(*s, t, i * 512, 1 + (t + i) % 9);
    RecordStep(*s);
    for (int i = 0; i < 200; ++i) {
        Track& t = s->arrangement.Tracks[size_t(i % 16)];
        // Each step sets one event's volume to i*7+1, a different value for each i; for example, i
        // = 17 sets track 1, event 17 to 120.
        t.Events[size_t(i % 40)].Volume = int16_t(i * 7 + 1);
        ASSERT_TRUE(RecordStep(*s));
    }
    // 5u << 20 is 5 MiB, or 5242880 bytes, covering the start state and 200 steps.
    EXPECT_LT(HistoryBytes(*s), 5u << 20) << HistoryBytes(*s);
}

}  // namespace
}  // namespace nubo
