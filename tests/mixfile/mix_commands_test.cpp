/*
 * Tests drive the mix commands (save, load, new mix, wave export, the quit question, recovery,
 * undo and the start-up sweep) through a test program whose dialogs answer from scripted queues
 * and whose engine records its calls. Each test builds a Fixture, places samples, queues the file
 * choices and yes/no answers, runs one command, then checks the arrangement, the mix settings, the
 * files on disk, the dialogs shown and the engine calls. Queued choices must be pushed before the
 * command runs, because the command takes them in order. A queued file with an empty path stands
 * for a cancelled file dialog. Each Fixture is a separate program, so tests that save in one and
 * load in another use two fixtures.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "arrangement/tracks.h"
#include "dispatch/shutdown.h"
#include "mixfile/dialog_folders.h"
#include "dispatch/mix_commands.h"
#include "mixfile/mix_format.h"
#include "mixfile/undo.h"
#include "platform/files.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Samples 1 to 9 become main-library samples two bars long, so PlaceSample can use them. The temp
// and sample folders point into this fixture's own folder, so files written here stay apart from
// other tests.
struct Fixture : test::TestProgram {
    Fixture() {
        for (int n = 1; n < 10; ++n) {
            p->library.Samples.Source[size_t(n)] = kSourceMain;
            p->library.Samples.Bars[size_t(n)] = 2;
        }
        p->start.TempDir = dir + "tmp/";
        p->start.SampleDir = dir;
    }
};

TEST(SaveMixCommand, AppendsTheExtensionOnlyWithoutADot) {
    // "song" has no dot, so it is written as "song.mix"; "my.song" already has one, so it is
    // written as typed.
    for (auto [typed, written] : {std::pair{"song", "song.mix"}, std::pair{"my.song", "my.song"}}) {
        Fixture f;
        PlaceSample(*f, 0, 0, 1);
        // The song name is queued with spaces around it, and the check on the song name expects
        // them trimmed.
        f.dialogs.ScriptedFiles.push_back({f.dir + typed, " Night Drive ", "Ann", false});
        SaveMixCommand(*f);
        EXPECT_TRUE(FileExists(f.dir + written)) << typed;
        EXPECT_EQ(f->mix.MixName, written);
        EXPECT_EQ(f->mix.Settings.SongName, "Night Drive");
        EXPECT_FALSE(f->arrangement.Modified);
    }
}

TEST(SaveMixCommand, AnUnwritableFolderIsReportedAndNothingIsLost) {
    Fixture f;
    // The failure dialog's title comes from this text, which is what the title check compares
    // against.
    f->start.Texts[56] = "Saving failed";
    PlaceSample(*f, 0, 0, 1);
    f.dialogs.ScriptedFiles.push_back({f.dir + "no/such/folder/song", "", "", false});
    SaveMixCommand(*f);
    ASSERT_EQ(f.dialogs.Shown.size(), 1u);
    EXPECT_EQ(f.dialogs.Shown[0].title, "Saving failed");
    // The arrangement still counts as changed, so unsaved work is not marked saved.
    EXPECT_TRUE(f->arrangement.Modified);
}

TEST(LoadMixCommand, CancelAfterYesLeavesTheArrangement) {
    Fixture f;
    PlaceSample(*f, 0, 0, 1);
    // The placed sample makes the mix changed, so yes first answers the discard question; the
    // empty file then cancels the open dialog, and track 0 keeps its sample.
    f.dialogs.ScriptedAnswers = {IdYes};
    f.dialogs.ScriptedFiles.push_back({"", "", "", false});
    LoadMixCommand(*f);
    EXPECT_EQ(f->arrangement.Tracks[0].Count, 1);
}

TEST(LoadMixCommand, LoadsWhatWasSaved) {
    Fixture f;
    PlaceSample(*f, 2, 256, 3);
    f->mix.Settings.Tempo = 150;
    // Saved at tempo 150; clearing and setting tempo 140 afterwards means only the load can bring
    // back the track and the tempo.
    ASSERT_TRUE(SaveMixFile(*f, f.dir + "a.mix"));
    ClearArrangement(*f);
    f->mix.Settings.Tempo = 140;
    f.dialogs.ScriptedFiles.push_back({f.dir + "a.mix", "", "", false});
    LoadMixCommand(*f);
    EXPECT_EQ(f->arrangement.Tracks[2].Count, 1);
    EXPECT_EQ(f->mix.Settings.Tempo, 150);
    EXPECT_EQ(f->mix.MixName, "a.mix");
    // Loading must also pass the loaded settings on to the engine, not just into the mix state.
    EXPECT_TRUE(f.engine.Called("ASetPitch(9450)"));
}

TEST(ExportWaveCommand, EstimatesTheSizeAndRefusesAFullDisk) {
    Fixture f;
    PlaceSample(*f, 0, 1024, 1);  // 2 bars: ends at tick 1280
    f->library.Samples.Bars[1] = 2;
    f.dialogs.ScriptedFiles.push_back({"", "", "", false});
    ExportWaveCommand(*f);
    // The sample ends at tick 1280, and 1280 / 128 ticks per bar gives 10 bars. A cancelled dialog
    // still sets the bar count but starts no export.
    EXPECT_EQ(f->mix.ExportBars, 10);
    EXPECT_FALSE(f->transport.ExportRunning);

    f->start.Texts[51] = "Not enough disk space";
    f.engine.freeMb = 2;  // the estimate is 10 x 302400 bytes -> 3 MB
    f.dialogs.ScriptedFiles.push_back({f.dir + "song", "", "", false});
    ExportWaveCommand(*f);
    ASSERT_EQ(f.dialogs.Shown.size(), 1u);
    EXPECT_EQ(f.dialogs.Shown[0].title, "Not enough disk space");
    // The message names the needed size, 3 MB.
    EXPECT_NE(f.dialogs.Shown[0].text.find(" 3 "), std::string::npos);
    EXPECT_FALSE(f.engine.Called("AExport"));

    f.engine.freeMb = 3;
    f.dialogs.ScriptedFiles.push_back({f.dir + "song", "", "", false});
    ExportWaveCommand(*f);
    // The byte count is 10 bars x 302400 = 3024000, and ".wav" is added to "song".
    EXPECT_TRUE(f.engine.Called("AExport(" + f.dir + "song.wav,3024000)"));
    EXPECT_TRUE(f->transport.ExportRunning);
}

// A load that fails says why and leaves the open mix exactly as it was.
TEST(LoadMixCommand, AFailedLoadLeavesTheOpenMix) {
    Fixture good;
    PlaceSample(*good, 0, 0, 1);
    // Twelve more samples go on tracks 1 to 8 (i % 8 + 1) every 128 ticks, so the saved file is
    // long enough to cut at 300 bytes.
    for (int i = 0; i < 12; ++i) PlaceSample(*good, 1 + i % 8, i * 128, 2);
    ASSERT_TRUE(SaveMixFile(*good, good.dir + "good.mix"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(good.dir + "good.mix", bytes));

    // Four damaged inputs: cut off early, missing its last 4 bytes, plain text, and empty.
    const std::pair<const char*, std::string> kBad[] = {
        {"first 300 bytes", std::string(bytes.begin(), bytes.begin() + 300)},
        {"all but the end marker", std::string(bytes.begin(), bytes.end() - 4)},
        {"a text file", "These are my notes about the song.\n"},
        {"an empty file", ""},
    };
    for (const auto& [what, content] : kBad) {
        Fixture f;
        PlaceSample(*f, 3, 256, 4);
        f->mix.Settings.Tempo = 133;
        f->mix.Settings.SongName = "Mine";
        f->mix.Settings.Composer = "Me";
        f->mix.MixName = "mine.mix";
        f->arrangement.Modified = true;
        // This encoding of the whole open mix is compared after the failed load, so any field it
        // touches would show up.
        std::vector<uint8_t> before = EncodeMix(*f, false);
        test::WriteFile(f.dir + "bad.mix", content);
        f.dialogs.ScriptedAnswers = {IdYes};  // discard the changes
        f.dialogs.ScriptedFiles.push_back({f.dir + "bad.mix", "", "", false});
        LoadMixCommand(*f);
        EXPECT_EQ(EncodeMix(*f, false), before) << what;
        EXPECT_EQ(f->mix.MixName, "mine.mix") << what;
        EXPECT_TRUE(f->arrangement.Modified) << what;
        EXPECT_EQ(f.dialogs.Shown.size(), 2u) << what;  // the discard question and why the load failed
    }
}

// Undo brings back placed samples; tempo, volumes and routing stay as heard, so a save keeps them.
TEST(Undo, KeepsTheMixSettingsThatPlay) {
    Fixture f;
    PlaceSample(*f, 1, 0, 1);
    // The new mix starts empty without an undo step, so the snapshot taken next is of an empty
    // arrangement.
    NewMix(*f, NewMixKind::NoUndo);
    SaveUndo(*f);
    f->mix.Settings.Tempo = 128;
    f->mix.Settings.TrackVolume[2] = 9000;
    f->mix.Settings.Pan[4] = 3;
    PlaceSample(*f, 0, 0, 1);
    // The restore removes the sample placed after the snapshot. The save and load into a fresh
    // fixture then show that the tempo, volume and pan set after the snapshot survive it.
    RestoreUndo(*f);
    EXPECT_EQ(f->arrangement.Tracks[0].Count, 0);
    ASSERT_TRUE(SaveMixFile(*f, f.dir + "a.mix"));
    Fixture g;
    g.dialogs.ScriptedFiles.push_back({f.dir + "a.mix", "", "", false});
    LoadMixCommand(*g);
    EXPECT_EQ(g->mix.Settings.Tempo, 128);
    EXPECT_EQ(g->mix.Settings.TrackVolume[2], 9000);
    EXPECT_EQ(g->mix.Settings.Pan[4], 3);
}

TEST(NewMix, AsksOnlyWhenThereAreChangesAndStartsFromDefaults) {
    Fixture f;
    // These pans differ from the defaults, so the reset must send pan calls for channels 14 and 15
    // to the engine.
    f->mix.Settings.Pan[14] = 0;
    f->mix.Settings.Pan[15] = 3;
    f->mix.Settings.SongName = "Demo";
    f->mix.Settings.Composer = "Nubo";
    NewMixCommand(*f);
    EXPECT_TRUE(f.dialogs.Shown.empty());  // nothing changed: nothing to ask
    EXPECT_EQ(f->mix.Settings.Pan, MixSettings().Pan);
    EXPECT_EQ(f->mix.Settings.SongName, "");
    EXPECT_EQ(f->mix.Settings.Composer, "");
    EXPECT_TRUE(f.engine.Called("AMitte(14,1)"));
    EXPECT_TRUE(f.engine.Called("AMitte(15,2)"));

    PlaceSample(*f, 0, 0, 1);
    // No to the discard question leaves the placed sample.
    f.dialogs.ScriptedAnswers = {IdNo};
    NewMixCommand(*f);
    EXPECT_EQ(f.dialogs.Shown.size(), 1u);
    EXPECT_EQ(f->arrangement.Tracks[0].Count, 1);
}

TEST(SaveAndExport, ProposeTheMixsFolderAndNameAndAskBeforeReplacing) {
    Fixture f;
    // Remembered folders are written under this folder, which the second fixture reads back.
    f->start.WindowsDir = f.dir + "config/";
    std::filesystem::create_directories(f->start.WindowsDir);
    std::filesystem::create_directories(f.dir + "songs");
    PlaceSample(*f, 0, 0, 1);
    f.dialogs.ScriptedFiles.push_back({f.dir + "songs/night", "", "", false});
    SaveMixCommand(*f);
    ASSERT_TRUE(FileExists(f.dir + "songs/night.mix"));

    // Saving again opens beside it with its name, and replaces it only after a yes.
    PlaceSample(*f, 0, 256, 1);
    f.dialogs.ScriptedFiles.push_back({f.dir + "songs/night.mix", "", "", false});
    f.dialogs.ScriptedAnswers = {IdNo};
    // The chosen file exists and the answer is no, so nothing is written and the dialog starts in
    // the mix's folder.
    SaveMixCommand(*f);
    EXPECT_EQ(f.dialogs.StartFolder, f.dir + "songs/");
    EXPECT_TRUE(f->arrangement.Modified);  // not written
    f.dialogs.ScriptedFiles.push_back({f.dir + "songs/night.mix", "", "", false});
    f.dialogs.ScriptedAnswers = {IdYes};
    SaveMixCommand(*f);
    EXPECT_FALSE(f->arrangement.Modified);

    // The export proposes night.wav beside the mix and asks before replacing a wave file.
    test::WriteFile(f.dir + "songs/night.wav", "an older export");
    f.dialogs.ScriptedFiles.push_back({f.dir + "songs/night.wav", "", "", false});
    f.dialogs.ScriptedAnswers = {IdNo};
    // Only the replace question shown by the export is counted.
    size_t shown = f.dialogs.Shown.size();
    ExportWaveCommand(*f);
    EXPECT_EQ(f.dialogs.StartFolder, f.dir + "songs/");
    ASSERT_EQ(f.dialogs.Shown.size(), shown + 1);
    EXPECT_EQ(f.dialogs.Shown.back().buttons, MsgButtons::YesNo);
    EXPECT_FALSE(f.engine.Called("AExport"));

    // The folders outlive the run.
    Fixture g;
    g->start.WindowsDir = f->start.WindowsDir;
    // Starting reads the remembered folders, and the load folder follows where the mix was saved.
    StartMix(*g);
    EXPECT_EQ(g->mix.LastSaveDir, f.dir + "songs/");
    EXPECT_EQ(g->mix.LastLoadDir, f.dir + "songs/");  // loading opens where the mix was saved
    EXPECT_EQ(g->mix.LastExportDir, f.dir + "songs/");
}

// "No" to replacing a file goes back to the dialog, at the chosen folder with the chosen name, and
// the name chosen next is the one written; the older file stays as it was.
TEST(SaveAndExport, NoToReplacingGoesBackToTheDialog) {
    // Save and export are run through the same steps with the same queued answers.
    for (bool wave : {true, false}) {
        Fixture f;
        PlaceSample(*f, 0, 0, 1);
        std::filesystem::create_directories(f.dir + "songs");
        const std::string ext = wave ? ".wav" : ".mix", older = f.dir + "songs/night" + ext;
        test::WriteFile(older, "an older one");
        f.dialogs.ScriptedFiles.push_back({older, "Night Drive", "Ann", false});
        // The second choice is what the reopened dialog returns after the no.
        f.dialogs.ScriptedFiles.push_back({f.dir + "songs/night2", "Night Drive", "Ann", false});
        f.dialogs.ScriptedAnswers = {IdNo};
        if (wave) ExportWaveCommand(*f);
        else SaveMixCommand(*f);
        // One dialog before the no and one after it.
        EXPECT_EQ(f.dialogs.FileDialogsShown.size(), 2u) << ext;
        EXPECT_EQ(f.dialogs.StartFolder, f.dir + "songs/") << ext;
        // The reopened dialog offers the first chosen name with its extension.
        EXPECT_EQ(f.dialogs.StartName, "night" + ext) << ext;
        EXPECT_TRUE(f.dialogs.ScriptedFiles.empty()) << ext;
        std::ifstream in(older);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older one") << ext;
        if (wave) {
            // The match stops at the comma, so the size argument is not checked.
            EXPECT_TRUE(f.engine.Called("AExport(" + f.dir + "songs/night2.wav,"));
        } else {
            EXPECT_TRUE(FileExists(f.dir + "songs/night2.mix"));
            EXPECT_EQ(f->mix.MixName, "night2.mix");
            EXPECT_EQ(f->mix.Settings.SongName, "Night Drive");
        }
    }
}

// Saves and exports killed half-way leave temporaries beside their targets; the next start sweeps
// the folders it writes to and keeps everything else.
TEST(StartMix, SweepsStaleTemporariesFromTheFoldersItWritesTo) {
    Fixture f;
    f->start.WindowsDir = f.dir + "config/";
    for (const char* d : {"config", "songs", "exports", "takes", "MIXWAVES", "tmp", "RECSAV", "EFFECSAV", "TIMESAV", "HYPERSAV"})
        std::filesystem::create_directories(f.dir + d);
    MixState remembered;
    remembered.LastLoadDir = remembered.LastSaveDir = f.dir + "songs/";
    remembered.LastExportDir = f.dir + "exports/";
    ASSERT_TRUE(WriteDialogFolders(remembered, f.dir + "config/folders"));
    // A user sample in takes/ is entered, but the sweep covers the folders whether or not a sample
    // lives there.
    f->library.Samples.Source[10200] = kSourceFile;
    f->library.Samples.FilePath[10200] = f.dir + "takes/voice.wav";
    // The child exits at once and is reaped, so its pid names no running process and a temporary
    // tagged with it counts as stale.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string stale = ".x.tmp" + std::to_string(child) + "-1";
    // The parent of the test process is still running, so a temporary tagged with its pid counts
    // as being written.
    const std::string live = ".y.tmp" + std::to_string(::getppid()) + "-1";
    // The result folders are swept whether or not a sample of the library lives there.
    const char* folders[] = {"config/", "songs/", "exports/", "takes/", "MIXWAVES/", "tmp/",
                             "RECSAV/", "EFFECSAV/", "TIMESAV/", "HYPERSAV/"};
    // Each folder holds a stale temporary, a live one, and an ordinary file that must survive.
    for (const char* d : folders) {
        test::WriteFile(f.dir + d + stale, "half");
        test::WriteFile(f.dir + d + live, "being written");
        test::WriteFile(f.dir + d + "keep.wav", "mine");
    }
    StartMix(*f);
    for (const char* d : folders) {
        EXPECT_FALSE(FileExists(f.dir + d + stale)) << d;
        EXPECT_TRUE(FileExists(f.dir + d + live)) << d;
        EXPECT_TRUE(FileExists(f.dir + d + "keep.wav")) << d;
    }
}

TEST(ExportWaveCommand, AnUnwritablePlaceIsCalledAWaveFile) {
    Fixture f;
    // Both texts are set, so the check shows the export message opens with the wave text and not
    // the mix text.
    f->start.Texts[280] = "The wave file";
    f->start.Texts[55] = "The mix file";
    PlaceSample(*f, 0, 0, 1);
    f.engine.exportFails = true;
    f.dialogs.ScriptedFiles.push_back({f.dir + "song", "", "", false});
    ExportWaveCommand(*f);
    ASSERT_EQ(f.dialogs.Shown.size(), 1u);
    // rfind with position 0 is true only when the text starts with the string.
    EXPECT_EQ(f.dialogs.Shown[0].text.rfind("The wave file", 0), 0u);
}

TEST(QuitQuestion, WarnsOfUnsavedChangesOnlyWhenThereAreSome) {
    for (bool modified : {false, true}) {
        Fixture f;
        f->start.Texts[176] = "Changes will be lost.";
        f->start.Texts[61] = "Quit?";
        f->arrangement.Modified = modified;
        // No declines quitting, so the only dialog is the question itself, whose text includes the
        // warning only when the mix is changed.
        f.dialogs.ScriptedAnswers = {IdNo};
        EndeMeldung(*f, 0);
        ASSERT_EQ(f.dialogs.Shown.size(), 1u);
        EXPECT_EQ(f.dialogs.Shown[0].text.find("lost") != std::string::npos, modified);
    }
}

TEST(Recovery, WorkKeptAtTheSessionsEndComesBackUnsavedOrGoes) {
    for (int answer : {IdYes, IdNo}) {
        Fixture f;
        PlaceSample(*f, 3, 256, 2);
        f->mix.Settings.Tempo = 150;
        ASSERT_TRUE(WriteMix(*f, f.dir + "recovery.mix", false));
        Fixture g;
        // The second program looks for the recovery file in the folder where the first one wrote
        // it.
        g->start.WindowsDir = f.dir;
        g->mix.MixName = "other.mix";
        g.dialogs.ScriptedAnswers = {answer};
        OfferRecovery(*g);
        ASSERT_EQ(g.dialogs.Shown.size(), 1u);
        // The recovery file is removed whichever answer is given, so it is offered only once.
        EXPECT_FALSE(FileExists(f.dir + "recovery.mix"));
        EXPECT_EQ(g->arrangement.Tracks[3].Count, answer == IdYes ? 1 : 0);
        EXPECT_EQ(g->arrangement.Modified, answer == IdYes);
        if (answer == IdYes) {
            // Recovered work has no file name and counts as changed, so it must be saved again.
            EXPECT_EQ(g->mix.MixName, "");
            EXPECT_EQ(g->mix.Settings.Tempo, 150);
        }
        OfferRecovery(*g);  // nothing left to offer
        EXPECT_EQ(g.dialogs.Shown.size(), 1u);
    }
}

TEST(Undo, SecondCtrlZRestoresTheSameState) {
    Fixture f;
    PlaceSample(*f, 1, 0, 1);
    PlaceSample(*f, 1, 128, 2);
    SaveUndo(*f);
    SelectAll(*f);
    DeleteSelected(*f);
    PlaceSample(*f, 4, 512, 3);
    RestoreUndo(*f);
    EXPECT_EQ(f->arrangement.Tracks[1].Count, 2);
    EXPECT_EQ(f->arrangement.Tracks[4].Count, 0);
    // Placing the same sample again and restoring a second time must bring back the same two
    // samples on track 1 and an empty track 4.
    PlaceSample(*f, 4, 512, 3);
    RestoreUndo(*f);
    EXPECT_EQ(f->arrangement.Tracks[1].Count, 2);
    EXPECT_EQ(f->arrangement.Tracks[4].Count, 0);
}

}  // namespace
}  // namespace nubo
