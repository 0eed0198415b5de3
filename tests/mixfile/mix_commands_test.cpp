#include <gtest/gtest.h>

#include <filesystem>

#include "arrangement/tracks.h"
#include "mixfile/mix_commands.h"
#include "startup/shutdown.h"
#include "platform/files.h"
#include "support/fakes.h"

namespace nubo {
namespace {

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
    for (auto [typed, written] : {std::pair{"song", "song.mix"}, std::pair{"my.song", "my.song"}}) {
        Fixture f;
        PlaceSample(*f, 0, 0, 1);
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
    f->start.Texts[56] = "Saving failed";
    PlaceSample(*f, 0, 0, 1);
    f.dialogs.ScriptedFiles.push_back({f.dir + "no/such/folder/song", "", "", false});
    SaveMixCommand(*f);
    ASSERT_EQ(f.dialogs.Shown.size(), 1u);
    EXPECT_EQ(f.dialogs.Shown[0].title, "Saving failed");
    EXPECT_TRUE(f->arrangement.Modified);
}

TEST(LoadMixCommand, CancelAfterYesLeavesTheArrangement) {
    Fixture f;
    PlaceSample(*f, 0, 0, 1);
    f.dialogs.ScriptedAnswers = {IdYes};
    f.dialogs.ScriptedFiles.push_back({"", "", "", false});
    LoadMixCommand(*f);
    EXPECT_EQ(f->arrangement.Tracks[0].Count, 1);
}

TEST(LoadMixCommand, LoadsWhatWasSaved) {
    Fixture f;
    PlaceSample(*f, 2, 256, 3);
    f->mix.Settings.Tempo = 150;
    ASSERT_TRUE(SaveMixFile(*f, f.dir + "a.mix"));
    ClearArrangement(*f);
    f->mix.Settings.Tempo = 140;
    f.dialogs.ScriptedFiles.push_back({f.dir + "a.mix", "", "", false});
    LoadMixCommand(*f);
    EXPECT_EQ(f->arrangement.Tracks[2].Count, 1);
    EXPECT_EQ(f->mix.Settings.Tempo, 150);
    EXPECT_EQ(f->mix.MixName, "a.mix");
    EXPECT_TRUE(f.engine.Called("ASetPitch(9450)"));
}

TEST(ExportWaveCommand, EstimatesTheSizeAndRefusesAFullDisk) {
    Fixture f;
    PlaceSample(*f, 0, 1024, 1);  // 2 bars: ends at tick 1280
    f->library.Samples.Bars[1] = 2;
    f.dialogs.ScriptedFiles.push_back({"", "", "", false});
    ExportWaveCommand(*f);
    EXPECT_EQ(f->mix.ExportBars, 10);
    EXPECT_FALSE(f->transport.ExportRunning);

    f->start.Texts[51] = "Not enough disk space";
    f.engine.freeMb = 2;  // the estimate is 10 x 302400 bytes -> 3 MB
    f.dialogs.ScriptedFiles.push_back({f.dir + "song", "", "", false});
    ExportWaveCommand(*f);
    ASSERT_EQ(f.dialogs.Shown.size(), 1u);
    EXPECT_EQ(f.dialogs.Shown[0].title, "Not enough disk space");
    EXPECT_NE(f.dialogs.Shown[0].text.find(" 3 "), std::string::npos);
    EXPECT_FALSE(f.engine.Called("AExport"));

    f.engine.freeMb = 3;
    f.dialogs.ScriptedFiles.push_back({f.dir + "song", "", "", false});
    ExportWaveCommand(*f);
    EXPECT_TRUE(f.engine.Called("AExport(" + f.dir + "song.wav,3024000)"));
    EXPECT_TRUE(f->transport.ExportRunning);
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
    PlaceSample(*f, 4, 512, 3);
    RestoreUndo(*f);
    EXPECT_EQ(f->arrangement.Tracks[1].Count, 2);
    EXPECT_EQ(f->arrangement.Tracks[4].Count, 0);
}

}  // namespace
}  // namespace nubo
