// Keeping an effects-studio result: file and sample names, the entry in the library, and a
// failed write that leaves neither a file nor an entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "dispatch/commands.h"
#include "platform/files.h"
#include "program/objects.h"
#include "studios/results.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Every test starts from this state: sample 42 is the effects studio's source, with its two name
// lines, sound group 2 and source kSourceMain, and the fake engine will report a written result of
// 302400 bytes.
struct Kept : test::TestProgram {
    Kept() {
        Program& q = *p;
        q.start.SampleDir = dir;
        SampleTable& st = q.library.Samples;
        st.Source[42] = kSourceMain;
        st.Name[42] = "Pulse Bass";
        st.Name2[42] = "Synth Am";
        st.SoundGroup[42] = 2;
        q.studios.EffectSample = 42;
        q.studios.EffectSampleName = "Pulse Bass Synth Am";
        engine.resultBytes = 302400;  // one bar
    }
};

// The prefix is the mix name's first five characters, with both slash kinds turned into
// underscores. A name of fewer than three characters gives the result word instead: "ABC" stays,
// "AB" becomes "effect", and "../../x" is cut to "../.." before its slash becomes "_".
TEST(ResultPrefix, FromTheMixNameOrTheResultWord) {
    struct Case { const char* mix; const char* prefix; };
    const Case cases[] = {{"SUMMERNIGHTS1", "SUMME"}, {"ABC", "ABC"}, {"AB", "effect"}, {"", "effect"},
                          {"demo.mix", "demo."}, {"../../x", ".._.."}, {"a\\b/c", "a_b_c"}};
    for (const Case& c : cases) EXPECT_EQ(ResultPrefix(c.mix, "effect"), c.prefix) << c.mix;
}

// Two saves in a row take the next free number in EFFECSAV each time and append "-n[effect]" to
// the source's second name line. Each kept sample is a file entry that keeps the source's group,
// stores the source's slot number as its sort key, and the last one becomes the browser's marked
// sample.
TEST(TimeEffektSave, NumbersFilesAndSecondLinesAndEntersTheSample) {
    Kept k;
    k->mix.MixName = "SUMMERNIGHTS1";
    // A positive return is the library slot the result was entered in.
    int first = TimeEffektSave(*k, ResultKind::Effekt);
    int second = TimeEffektSave(*k, ResultKind::Effekt);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    const SampleTable& st = k->library.Samples;
    EXPECT_EQ(st.FilePath[size_t(first)], k.dir + "EFFECSAV/SUMME001.wav");
    EXPECT_EQ(st.FilePath[size_t(second)], k.dir + "EFFECSAV/SUMME002.wav");
    EXPECT_EQ(st.Name[size_t(first)], "Pulse Bass");
    EXPECT_EQ(st.Name2[size_t(first)], "Synth Am-1[effect]");
    EXPECT_EQ(st.Name2[size_t(second)], "Synth Am-2[effect]");
    EXPECT_EQ(st.Source[size_t(first)], kSourceFile);
    EXPECT_EQ(st.SoundGroup[size_t(first)], 2);
    EXPECT_EQ(st.SortKey[size_t(first)], 42) << "made from sample 42";
    EXPECT_EQ(k->library.Browser.CurrentSample, second);
    EXPECT_TRUE(k->library.Browser.ShowCurrentMarked);
    // Keeping an effect result leaves the voice with stretch mode switched off.
    EXPECT_TRUE(k.engine.Called("SetVoiceParam(StretchMode,0)"));
    EXPECT_TRUE(k.dialogs.Shown.empty());
}

// "AB" is too short for a prefix, so the file is named with the result word.
TEST(TimeEffektSave, AShortMixNameGivesTheResultWord) {
    Kept k;
    k->mix.MixName = "AB";
    ASSERT_GT(TimeEffektSave(*k, ResultKind::Effekt), 0);
    EXPECT_TRUE(FileExists(k.dir + "EFFECSAV/effect001.wav"));
}

// An empty source name returns 0 and never asks the engine to write, while a write of no bytes
// returns -1 and shows one message that names the file it tried to make.
TEST(TimeEffektSave, NothingChosenKeepsNothingAndAFailedWriteLeavesNoEntry) {
    {
        Kept k;
        k->studios.EffectSampleName.clear();
        EXPECT_EQ(TimeEffektSave(*k, ResultKind::Effekt), 0);
        // The prefix of the call is enough: any write into the sample folder would match.
        EXPECT_FALSE(k.engine.Called("WriteVoiceTo(" + k.dir));
    }
    Kept k;
    k.engine.resultBytes = 0;  // the engine could write nothing (a full or read-only folder)
    EXPECT_EQ(TimeEffektSave(*k, ResultKind::Effekt), -1);
    ASSERT_EQ(k.dialogs.Shown.size(), 1u);
    EXPECT_NE(k.dialogs.Shown[0].text.find("EFFECSAV/effect001.wav"), std::string::npos);
    // No slot in the range where results are entered may be filled after the failed write.
    for (int n = 10200; n <= 12999; ++n) ASSERT_EQ(k->library.Samples.Source[size_t(n)], 0) << n;
    EXPECT_TRUE(std::filesystem::is_empty(k.dir + "EFFECSAV"));
}

// With a one-bar result and 50 pixels a bar, the new block is 50 pixels wide. Sound group 2
// selects the group button one past G_GROUP1.
TEST(KeepButton, TheResultShowsMarkedInItsGroupAtItsWidth) {
    Kept k;
    k->screen.PixelsPerBar = 50;
    OKlick(*k, B_FXSAVE, 1, 0, 0, 0);
    int sample = k->library.Browser.CurrentSample;
    ASSERT_GE(sample, 10200);
    EXPECT_EQ(k->library.Samples.Bars[size_t(sample)], 1);
    EXPECT_EQ(k->library.Samples.PixelWidth[size_t(sample)], 50) << "a block of no width cannot be seen or dragged";
    EXPECT_EQ(k->screen.GroupButton, G_GROUP1 + 1) << "the browser shows the source's group";
}

}  // namespace
}  // namespace nubo
