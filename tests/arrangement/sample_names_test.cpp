// Renaming and deleting library samples: the sample name dialog, the delete questions, placed
// copies and wave files, and the library file that stores the names.
#include <gtest/gtest.h>

#include <filesystem>

#include "dispatch/follow_ups.h"
#include "arrangement/arrangement_fixture.h"
#include "library/library_file.h"
#include "library/sample_names.h"
#include "library/sorting.h"
#include "platform/files.h"
#include "platform/vkeys.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"

namespace nubo {
namespace {

namespace fs = std::filesystem;

// Library sample 5, user samples 10200 (a recording), 10201 (an import) and 10202 (a recording
// whose file is gone), and special-track samples 7300 and 7301 (a studio result), all one bar long
// in sound group 1.
struct LibraryFixture : test::ArrangementProgram {
    // Starts from an empty group list and creates only the RECSAV and imports folders, each
    // holding a tiny wave file. It then adds the six samples and rebuilds the import order and the
    // sorted order, so both include every one of them. gone.wav and HYPERSAV/h.wav are never
    // written, so those two paths name no file.
    LibraryFixture() {
        p->library.GroupListEnd.fill(0);
        lastPosition = 0;
        fs::create_directories(dir + "RECSAV");
        fs::create_directories(dir + "imports");
        test::WriteFile(dir + "RECSAV/take.wav", "RIFF");
        test::WriteFile(dir + "imports/song.wav", "RIFF");
        add(5, "");
        add(10200, dir + "RECSAV/take.wav");
        add(10201, dir + "imports/song.wav");
        add(10202, dir + "RECSAV/gone.wav");
        add(7300, "");
        add(7301, dir + "HYPERSAV/h.wav");
        RebuildImportOrder(**this);
        sorting(**this, false);
    }
    // A sample with no path is marked as main-source, and any other as file-source; the path is
    // stored either way.
    void add(int n, const std::string& path) {
        AddSample(n, 1, 1);
        p->library.Samples.Source[size_t(n)] = path.empty() ? kSourceMain : kSourceFile;
        p->library.Samples.FilePath[size_t(n)] = path;
    }
    SampleTable& t() { return p->library.Samples; }
};

TEST(SampleName, StoresTheFieldsCutTrimmedAndInTheLibraryFilesForm) {
    LibraryFixture f;
    Program& p = *f;
    f.t().Name[10200] = "  Take  ";
    p.library.Browser.CurrentSample = 10200;
    std::string shownName, shownPath;
    // The queued callback runs when the dialog opens: it records what the fields show, fills them
    // in and returns the button to press.
    f.dialogs.ScriptedForms.push_back([&](Form& form) {
        shownName = form.Item("Text1").Edit.Text();
        shownPath = form.Item("Label4").Caption;
        // The first 250 characters of this text are the two spaces and 248 x, and trimming reduces
        // them to 248 x.
        form.Item("Text1").Edit.SetText("  " + std::string(260, 'x') + std::string(40, 'y'));  // 302 characters
        form.Item("Text2").Edit.SetText(" Caf\xC3\xA9 \xE2\x82\xAC \"5\" ");
        return form.Find("Ok");
    });
    msgname(p);
    EXPECT_EQ(shownName, "Take") << "the field starts with the trimmed name";
    std::string lowerDir = f.dir;
    // std::tolower needs an unsigned char value, hence the cast while lower-casing the expected
    // path.
    for (char& c : lowerDir) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(shownPath, lowerDir + "recsav/take.wav") << "the path in lower case";
    EXPECT_EQ(f.t().Name[10200], std::string(248, 'x')) << "the first 250 characters, trimmed";
    EXPECT_EQ(f.t().Name2[10200], "Caf\xE9 ? 5") << "Latin-1, '?' beyond it, no double quotes";
    EXPECT_TRUE(p.start.LibraryChanged);
    // A saved name marks the library as changed and resets the browser's current sample to 0.
    EXPECT_EQ(p.library.Browser.CurrentSample, 0);

    // The library file carries the 8-bit name and reads back record for record.
    std::string text = LibraryFileText(p);
    // A fresh program reads the written text, so the comparison covers writing and reading
    // together, for all six samples.
    test::TestProgram fresh;
    ReadLibraryText(*fresh, text);
    for (int n : {5, 10200, 10201, 10202, 7300, 7301}) {
        EXPECT_EQ(fresh->library.Samples.Name[size_t(n)], f.t().Name[size_t(n)]) << n;
        EXPECT_EQ(fresh->library.Samples.Name2[size_t(n)], f.t().Name2[size_t(n)]) << n;
        EXPECT_EQ(fresh->library.Samples.FilePath[size_t(n)], f.t().FilePath[size_t(n)]) << n;
    }
}

TEST(SampleName, CancelAndAnEmptyNameChangeOnlyWhatWasStored) {
    LibraryFixture f;
    Program& p = *f;
    p.library.Browser.CurrentSample = 10201;
    f.dialogs.ScriptedForms.push_back([](Form& form) {
        form.Item("Text1").Edit.SetText("Other");
        // Pressing abb instead of Ok leaves both names at the values AddSample gave them.
        return form.Find("abb");
    });
    msgname(p);
    EXPECT_EQ(f.t().Name[10201], "Loop 10201");
    EXPECT_EQ(f.t().Name2[10201], "Group 1");

    p.library.Browser.CurrentSample = 10201;
    f.dialogs.ScriptedForms.push_back([](Form& form) {
        // A name of blanks trims to empty and is stored, yet the written file still carries the
        // sample's file source and its second name.
        form.Item("Text1").Edit.SetText("   ");
        return form.Find("Ok");
    });
    msgname(p);
    EXPECT_EQ(f.t().Name[10201], "");
    test::TestProgram fresh;
    ReadLibraryText(*fresh, LibraryFileText(p));
    EXPECT_EQ(fresh->library.Samples.Source[10201], kSourceFile) << "an empty name keeps its record";
    EXPECT_EQ(fresh->library.Samples.Name2[10201], "Group 1");
}

TEST(DeleteSample, AsksTheRightQuestionAndDeletesOnlyTheProgramsOwnFiles) {
    struct Case {
        int n;
        int answer;
        int title;         // the question's title text, 0 for no question
        bool cleared;
        const char* file;  // relative to the test folder, or ""
        bool fileStays;
    };
    // Each case places three copies of the sample in bars 0 to 2 and sample 5 at tick 1280 in row
    // 3, answers the question with answer, and then checks the dialog title by its text number,
    // the cleared fields, the copies, the file and the browser.
    const Case cases[] = {
        {10200, IdYes, 254, true, "RECSAV/take.wav", false},   // a recording: asked, file deleted
        {10200, IdNo, 254, false, "RECSAV/take.wav", true},    // No changes nothing
        {10201, IdYes, 162, true, "imports/song.wav", true},   // an import: the file stays
        {10202, IdYes, 254, true, "", true},                   // its file is gone already
        {7300, IdYes, 251, true, "", true},                    // special track sample
        {7301, IdYes, 0, false, "", true},                     // a studio result there: not deleted
        {5, IdYes, 0, false, "", true},                        // library samples cannot be deleted
    };
    for (const Case& c : cases) {
        LibraryFixture f;
        Program& p = *f;
        // Numbers from 7200 to 10199 go on the special track, and all others on row 3; 10200 is
        // excluded by the upper bound.
        int track = c.n >= 7200 && c.n < 10200 ? kSpecialTrack : 3;
        for (int bar = 0; bar < 3; ++bar) PlaceSample(p, track, bar * 128, c.n);  // three in a row
        PlaceSample(p, 3, 1280, 5);
        p.library.Browser.CurrentSample = c.n;
        f.dialogs.ScriptedAnswers.push_back(c.answer);
        DeleteSamplesCommand(p);
        // A case whose title is 0 expects no question at all, so its queued answer is never used.
        ASSERT_EQ(f.dialogs.Shown.size(), c.title ? 1u : 0u) << c.n;
        if (c.title) {
            EXPECT_EQ(f.dialogs.Shown[0].title, p.Text(c.title)) << c.n;
        }
        // A deleted sample has both its source and its pixel width set to 0.
        EXPECT_EQ(f.t().Source[size_t(c.n)] == 0, c.cleared) << c.n;
        EXPECT_EQ(f.t().PixelWidth[size_t(c.n)] == 0, c.cleared) << c.n;
        int left = 0;
        for (int k = 0; k < f.track(track).Count; ++k)
            left += f.track(track).Events[size_t(k)].SampleNo == c.n && f.track(track).Events[size_t(k)].Position < 1280;
        EXPECT_EQ(left, c.cleared ? 0 : 3) << c.n;
        EXPECT_GE(FindExact(p, 3, 1280), 0) << "other samples stay, " << c.n;
        if (*c.file) {
            EXPECT_EQ(FileExists(f.dir + c.file), c.fileStays) << c.n;
        }
        EXPECT_EQ(p.start.LibraryChanged, c.cleared) << c.n;
        // A deleted sample must not appear in the browser's display order, up to the end of the
        // block list.
        for (int i = 1; c.cleared && i <= p.library.GroupListEnd[kListBlocks]; ++i)
            ASSERT_NE(p.library.DisplayOrder[size_t(i)], c.n) << "gone from the browser";
    }
}

TEST(DeleteSample, WhileTheSongPlaysItGoesOnWithoutTheSample) {
    LibraryFixture f;
    Program& p = *f;
    // 302400 bytes make one bar here; with the main source, the fake engine accepts the play
    // requests.
    f.t().ByteLength[10201] = 302400;
    f.t().Source[10201] = kSourceMain;  // played from the archive, so the fake engine takes it
    // Eight copies fill bars 0 to 7 of row 1, so the song still has bars of this sample ahead of
    // it when the sample is deleted.
    for (int bar = 0; bar < 8; ++bar) PlaceSample(p, 1, bar * 128, 10201);
    p.start.EngineReady = 1;
    PlayInit(p, PlayStart::Normal);
    PlayUpdate(p, PlayPhase::Regular);
    ASSERT_TRUE(p.transport.Playing);
    ASSERT_FALSE(f.engine.played.empty());
    EXPECT_EQ(f.engine.played[0].SampleNo, 10201);
    p.library.Browser.CurrentSample = 10201;
    f.dialogs.ScriptedAnswers.push_back(IdYes);
    DeleteSamplesCommand(p);
    EXPECT_EQ(f.track(1).Count, 0);
    f.engine.played.clear();
    // Each step advances the engine by one bar's bytes, so the 50 steps run well past the eight
    // bars that held the sample.
    for (int k = 0; k < 50; ++k) {
        f.engine.time += 302400;  // the engine plays on
        PlayUpdate(p, PlayPhase::Regular);
    }
    for (const PlayRequest& r : f.engine.played) EXPECT_NE(r.SampleNo, 10201);
    AllStop(p, StopKind::Normal);
    // The library file written afterwards drops the deleted sample and keeps the recording 10200.
    test::TestProgram fresh;
    ReadLibraryText(*fresh, LibraryFileText(p));
    EXPECT_EQ(fresh->library.Samples.Source[10201], 0);
    EXPECT_EQ(fresh->library.Samples.Source[10200], kSourceFile);
}

TEST(DeleteSample, AResultPathThatLeavesItsFolderKeepsTheFile) {
    LibraryFixture f;
    Program& p = *f;
    fs::create_directories(f.dir + "keep");
    test::WriteFile(f.dir + "keep/mine.wav", "RIFF");
    // The path begins in RECSAV, but the .. leads into keep, so the sample is cleared while the
    // file survives.
    f.t().FilePath[10200] = f.dir + "RECSAV/../keep/mine.wav";
    p.library.Browser.CurrentSample = 10200;
    f.dialogs.ScriptedAnswers.push_back(IdYes);
    DeleteSamplesCommand(p);
    EXPECT_EQ(f.t().Source[10200], 0);
    EXPECT_TRUE(FileExists(f.dir + "keep/mine.wav"));
}

TEST(DeleteSample, MarkedButtonsGoByTheDeleteKeyAndTheEraserTakesOne) {
    LibraryFixture f;
    Program& p = *f;
    SButt(p, 0);
    BrowserState& b = p.library.Browser;
    // Marks the page buttons of library sample 5, the recording 10200 and the import 10201.
    for (int k = 0; k < b.ButtonCount; ++k) {
        int n = b.PageButtons[size_t(k)].Sample;
        if (n == 5 || n == 10200 || n == 10201) b.PageButtons[size_t(k)].Marked = 1;
    }
    b.MarksValid = true;
    PlaceSample(p, 0, 0, 10200);
    f.dialogs.ScriptedAnswers = {IdYes, IdNo};  // the marked samples; then the arrangement's question
    // The Delete key acts on all marked buttons at once: the recording loses its file, the import
    // keeps its file, and library sample 5 is passed over.
    f.event(InputEvent::KeyDown, 0, 0, 0, 0, vk::Delete);
    EXPECT_EQ(f.t().Source[10200], 0);
    EXPECT_FALSE(FileExists(f.dir + "RECSAV/take.wav")) << "a recording's file goes with it";
    EXPECT_EQ(f.t().Source[10201], 0);
    EXPECT_TRUE(FileExists(f.dir + "imports/song.wav"));
    EXPECT_NE(f.t().Source[5], 0) << "library samples are skipped";
    EXPECT_EQ(f.track(0).Count, 0);
    EXPECT_FALSE(BrowserHasMarks(p));

    // The eraser on a user sample's button.
    SButt(p, 0);
    p.screen.EraseMode = true;
    int k = 0;
    while (k < b.ButtonCount && b.PageButtons[size_t(k)].Sample != 10202) ++k;
    ASSERT_LT(k, b.ButtonCount);
    f.dialogs.ScriptedAnswers = {IdYes};
    // With the eraser on, a left click on the button deletes just that sample after the one Yes.
    SampleClick(p, kLeftButton, 0, b.PageButtons[size_t(k)].X + 2, b.PageButtons[size_t(k)].Y + 2);
    EXPECT_EQ(f.t().Source[10202], 0);
}

}  // namespace
}  // namespace nubo
