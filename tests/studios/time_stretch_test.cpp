// The time-stretch studio's logic over the recording engine: tempo detection and the sliders,
// the preview's engine calls, the metronome, the conversion question after an import, the "time"
// result's names, the batch conversion, and files that cannot be converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dispatch/commands.h"
#include "dispatch/follow_ups.h"
#include "engine/ui/dialogs.h"
#include "dispatch/timer.h"
#include "dispatch/wave_import.h"
#include "program/objects.h"
#include "studios/effects.h"
#include "studios/results.h"
#include "studios/time_stretch.h"
#include "support/fakes.h"

namespace nubo {
namespace {

constexpr int64_t kBeat120 = 88200;  // bytes of one beat at 120 BPM

// The fake engine measures a file as its size less a 44-byte header.
std::string wave(const std::string& path, int64_t bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFile(path, std::string(size_t(44 + bytes), 'w'));
    return path;
}

struct Stretch : test::TestProgram {
    Stretch() {
        Program& q = *p;
        q.start.SampleDir = dir;
        q.start.ProgramDir = dir + "prog/";
        q.start.EngineTempFile2 = dir + "tmp/eng2.tmp";
        q.screen.SceneMask = kSceneHaupt | kSceneStretch;
        engine.resultBytes = 2 * 302400;  // a "time" result of two bars
        for (int n = 1; n < kTextCount; ++n) q.start.Texts[size_t(n)] = "<" + std::to_string(n) + ">";  // told apart
    }
    int Sample(int n, int64_t bytes, const std::string& name = "Loop", const std::string& name2 = "Drums") {
        SampleTable& st = p->library.Samples;
        st.Source[size_t(n)] = kSourceFile;
        st.FilePath[size_t(n)] = wave(dir + "in/" + std::to_string(n) + ".wav", bytes);
        st.Name[size_t(n)] = name;
        st.Name2[size_t(n)] = name2;
        st.SoundGroup[size_t(n)] = 10;
        return n;
    }
    std::vector<std::string> Take() {
        auto c = engine.calls;
        engine.calls.clear();
        return c;
    }
    int Count(const std::string& prefix) const {
        return int(std::count_if(engine.calls.begin(), engine.calls.end(),
                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

bool Has(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

TEST(Wav2Bpm, DetectsTheTempoAndPlacesTheSourceSlider) {
    struct Case { int64_t bytes; int tempo, source, target, slider; };
    const Case cases[] = {
        {75600, 140, 140, 140, 16384},   // one beat at 140: the centre
        {302400, 140, 140, 140, 16384},  // a bar folds to a beat
        {88200, 120, 120, 140, 21064},   // 32767 x 9/14 = 21064.5: the half goes to the even neighbour
        {58700, 180, 180, 140, 7022},
        {50, 140, 140, 140, 16384},      // too short to tell: the song's tempo
    };
    for (const Case& c : cases) {
        Stretch s;
        s.Sample(10300, c.bytes);
        EXPECT_EQ(Wav2Bpm(*s, 10300), c.tempo) << c.bytes;
        EXPECT_EQ(s->studios.SourceBPM, c.source) << c.bytes;
        EXPECT_EQ(s->studios.ZielBPM, c.target) << c.bytes;
        EXPECT_EQ(s->screen.State(R_SOURCE), c.slider) << c.bytes;
        EXPECT_EQ(s->screen.State(R_TARGET), 16384) << c.bytes;
    }
}

TEST(StretchSliders, TheTargetRunsFromTwoThirdsToTwiceTheSourceAndTheRatioFollows) {
    struct Case { int obj, value, source, target, regler; };
    const Case cases[] = {
        {R_TARGET, 0, 120, 80, 24576},       // the left end: two thirds
        {R_TARGET, 16384, 120, 120, 16384},  // the centre keeps the source tempo
        {R_TARGET, 32767, 120, 240, 8192},   // the right end: twice
        {R_SOURCE, 0, 210, 140, 24576},      // the source slider's left end: 1.5 x the target
        {R_SOURCE, 32767, 70, 140, 8192},    // its right end: half of it
    };
    for (const Case& c : cases) {
        Stretch s;
        s->studios.SourceBPM = 120;
        s->studios.ZielBPM = 140;
        StretchSliderMoved(*s, c.obj, c.value);
        EXPECT_EQ(s->studios.SourceBPM, c.source) << c.obj << " at " << c.value;
        EXPECT_EQ(s->studios.ZielBPM, c.target) << c.obj << " at " << c.value;
        auto calls = s.Take();
        EXPECT_EQ(calls.back(), "SetVoiceParam(StretchRegler," + std::to_string(c.regler) + ")") << c.obj << " at " << c.value;
    }
}

TEST(StretchPanel, ADropPlaysTheLoopStretchedAndLeavingThePanelStopsIt) {
    Stretch s;
    s.Sample(10300, 2 * 4 * kBeat120, "Funk", "Guitar");
    s->screen.SceneMask = kSceneHaupt | kSceneSound;  // the panel closed: a drop on TIME opens it
    DropOnTimeStretchCommand(*s, 10300, true);
    EXPECT_TRUE(s->screen.SceneMask & kSceneStretch);
    EXPECT_EQ(s->studios.StretchSampleName, "Funk Guitar");
    EXPECT_EQ(s->studios.SourceBPM, 120);
    auto calls = s.Take();
    size_t mode = std::find(calls.begin(), calls.end(), "SetVoiceParam(StretchMode,1)") - calls.begin();
    size_t load = std::find(calls.begin(), calls.end(), "RWaveLaden(" + s.dir + "in/10300.wav,0,0,0)") - calls.begin();
    ASSERT_LT(load, calls.size());
    EXPECT_LT(mode, load) << "stretch mode before the source";
    EXPECT_TRUE(Has(calls, "SetVoiceParam(StretchRegler,14043)"));
    EXPECT_TRUE(Has(calls, "SetVoiceParam(LoopMode,1)"));
    EXPECT_TRUE(StretchLoaded(*s));
    EXPECT_TRUE(s->studios.StretchPlaying);

    // While it plays, a slider only changes the ratio: no reload.
    StretchSliderMoved(*s, R_TARGET, 32767);
    EXPECT_EQ(s.Take(), std::vector<std::string>{"SetVoiceParam(StretchRegler,8192)"});

    // The metronome switch: the click converted once, then clicked at the target tempo.
    for (int round = 0; round < 2; ++round) {
        s->screen.SetState(B_METRO, 1);
        MetronomeClicked(*s);
        calls = s.Take();
        EXPECT_EQ(Has(calls, "RWavToTemp(" + s.dir + "prog/metro.zeb," + s.dir + "tmp/eng2.tmp"), round == 0);
        EXPECT_EQ(calls.back(), "SetVoiceParam(MetroStart,240)");
    }
    StretchSliderMoved(*s, R_TARGET, 16384);
    EXPECT_EQ(s.Take().back(), "SetVoiceParam(MetroStart,120)") << "the clicks follow the target";
    s->screen.SetState(B_METRO, 0);
    MetronomeClicked(*s);
    EXPECT_EQ(s.Take(), std::vector<std::string>{"SetVoiceParam(MetroStop,0)"});

    // Leaving the panel stops the preview and takes the voice out of stretch mode.
    StretchPanelLeft(*s);
    calls = s.Take();
    EXPECT_TRUE(Has(calls, "RWaveStop"));
    EXPECT_EQ(calls.back(), "SetVoiceParam(StretchMode,0)");
    EXPECT_FALSE(StretchLoaded(*s));
    EXPECT_FALSE(s->studios.StretchPlaying);
}

TEST(StretchPanel, OpenedWithoutASampleItLeavesTheVoiceAsItIs) {
    Stretch s;
    s->screen.SceneMask = kSceneHaupt | kSceneSound;
    s->screen.SetState(B_STRETCH, 1);
    OKlick(*s, B_STRETCH, 1, 0, 0, 0);
    EXPECT_TRUE(s->screen.SceneMask & kSceneStretch);
    EXPECT_FALSE(s.engine.Called("SetVoiceParam(StretchMode,1)")) << "the effects studio would play stretched";
    EXPECT_FALSE(s.engine.Called("RWaveLaden("));
    EXPECT_FALSE(StretchLoaded(*s));
}

TEST(StretchPanel, TheEffectsStudioTakesTheVoiceOutOfStretchMode) {
    Stretch s;
    s.Sample(10300, 4 * kBeat120);
    s.Sample(10301, 302400);
    DropOnTimeStretchCommand(*s, 10300, false);
    s->studios.EffectSample = 10301;
    s.Take();
    EffektPlay(*s, EffectStart::Alt);
    auto calls = s.Take();
    EXPECT_LT(std::find(calls.begin(), calls.end(), "SetVoiceParam(StretchMode,0)") - calls.begin(),
              std::find(calls.begin(), calls.end(), "RWaveLaden(" + s.dir + "in/10301.wav,0,0,0)") - calls.begin());
    EXPECT_FALSE(StretchLoaded(*s));
}

// An import of several loops: the question comes once; its answer holds for the rest.
TEST(Umwandlung, AnImportAsksOnceAndConvertsEachLoopAtItsOwnTempo) {
    struct Case {
        std::vector<int64_t> beats;  // each file's beat length in bytes (two bars each)
        int answer;
        int questions, converted;
        std::vector<int> reglers;    // StretchRegler sent for each conversion
    };
    const Case cases[] = {
        {{kBeat120, kBeat120, kBeat120}, IdYes, 1, 3, {14043, 14043, 14043}},
        {{kBeat120, kBeat120, kBeat120}, IdNo, 1, 0, {}},
        {{75600, kBeat120, 75600, 105840}, IdYes, 1, 2, {14043, 11703}},  // 140 asks nothing; 100 its own ratio
    };
    for (const Case& c : cases) {
        Stretch s;
        s->screen.SceneMask = kSceneHaupt | kSceneSound;
        std::string list = s.dir + "loops/";
        for (size_t i = 0; i < c.beats.size(); ++i) {
            wave(s.dir + "loops/l" + std::to_string(i) + ".wav", 8 * c.beats[i]);
            list += "\"l" + std::to_string(i) + ".wav";
        }
        s->dialogs.ScriptedFiles.push_back({list, "", "", false});
        s->dialogs.ScriptedAnswers.push_back(c.answer);
        WaveImportCommand(*s);
        ASSERT_EQ(int(s->dialogs.Shown.size()), c.questions);
        EXPECT_EQ(s->dialogs.Shown[0].text, s->Text(M_BPM_ASK) + " 120 " + s->Text(M_BPM_ASK2) + " 120 " + s->Text(M_BPM_ASK3));
        EXPECT_EQ(s.Count("SetKonvertMode(1)"), c.converted);
        std::vector<int> reglers;
        for (const std::string& call : s.engine.calls)
            if (call.rfind("SetVoiceParam(StretchRegler,", 0) == 0) reglers.push_back(std::stoi(call.substr(28)));
        EXPECT_EQ(reglers, c.reglers);
        // The converted loops stand in TIMESAV in My Sounds; their imports left the library.
        const SampleTable& st = s->library.Samples;
        int results = 0, imports = 0;
        for (int n = 10200; n <= 12999; ++n) {
            if (st.Source[size_t(n)] != kSourceFile) continue;
            bool timesav = st.FilePath[size_t(n)].find("/TIMESAV/") != std::string::npos;
            results += timesav;
            imports += !timesav;
            if (timesav) {
                EXPECT_EQ(st.SoundGroup[size_t(n)], 10);
                EXPECT_EQ(st.Name2[size_t(n)], s.dir + "loops/-1[time]");
                EXPECT_EQ(st.Bars[size_t(n)], 2);
            }
        }
        EXPECT_EQ(results, c.converted);
        EXPECT_EQ(imports, int(c.beats.size()) - c.converted);
        EXPECT_EQ(s.Count("SetKonvertMode(0)"), c.converted) << "converting ends every time";
        EXPECT_FALSE(s->studios.StretchPlaying) << "no preview is left running";
        if (c.converted > 0) {  // the panel goes on with the last converted loop, not the removed import
            int now = s->studios.StretchSample;
            EXPECT_TRUE(now >= 10200 && st.FilePath[size_t(now)].find("/TIMESAV/") != std::string::npos) << now;
        }
    }
}

// After an import's conversion the panel tells what it did: the loop's own tempo against the
// target, whole however long its folder's path. The voice still holds the import, so the loop LED
// plays it as the result sounds; the converted loop, once loaded anew, reads and plays at its own.
TEST(Umwandlung, ThePanelShowsTheTempoTheLoopWasConvertedFrom) {
    Stretch s;
    s->screen.SceneMask = kSceneHaupt | kSceneSound;
    s->start.Texts[191] = "Original: 140 BPM";
    s->start.Texts[192] = "Target: 140 BPM";
    for (int obj : {T_SOURCE, T_TARGET}) {  // 60 characters of the fake's 7 pixels
        ScreenObject& o = s->screen.Objects[size_t(obj)];
        o.Scenes = kSceneStretch;
        const int16_t y = obj == T_SOURCE ? 20 : 60;
        o.Coords = {10, y, 10, y, 10, y, 10, y, 420, 20, 0};
    }
    auto shownSource = [&] {
        for (auto it = s.platform.drawnTexts.rbegin(); it != s.platform.drawnTexts.rend(); ++it)
            if (it->find("[Original:") != std::string::npos) return *it;
        return std::string();
    };
    const std::string folder = s.dir + "a/folder/deep/down/on/the/disk/Loops/";
    wave(folder + "groove.wav", 8 * kBeat120);
    s->dialogs.ScriptedFiles.push_back({folder + "groove.wav", "", "", false});
    s->dialogs.ScriptedAnswers.push_back(IdYes);
    WaveImportCommand(*s);
    const int result = s->studios.StretchSample;
    ASSERT_GE(result, 10200);
    EXPECT_EQ(s->studios.SourceBPM, 120);
    EXPECT_EQ(s->studios.ZielBPM, 140);
    std::string source = shownSource();
    EXPECT_EQ(source, "groove.wav Loops  [Original: 120 BPM]");

    s.Take();
    s->screen.SetState(L_TSLOOP, 1);
    StretchLoopClicked(*s);
    auto calls = s.Take();
    EXPECT_TRUE(Has(calls, "SetVoiceParam(StretchRegler,14043)")) << "120 stretched to 140";
    EXPECT_FALSE(Has(calls, "RWaveLaden(" + s->library.Samples.FilePath[size_t(result)]));

    StretchPanelLeft(*s);
    StretchPlay(*s, StretchStart::Alt);
    calls = s.Take();
    EXPECT_TRUE(Has(calls, "RWaveLaden(" + s->library.Samples.FilePath[size_t(result)]));
    EXPECT_TRUE(Has(calls, "SetVoiceParam(StretchRegler,16384)")) << "the converted loop is at 140 already";
    EXPECT_EQ(s->studios.SourceBPM, 140);
    EXPECT_EQ(shownSource(), "groove.wav Loops-1[time]  [Original: 140 BPM]");
}

TEST(TimeResult, NamesFromTheMixNameAndNumberedSecondLines) {
    struct Case { const char* mix; const char* first; const char* second; };
    const Case cases[] = {{"SUMMERNIGHTS1", "TIMESAV/SUMME001.wav", "TIMESAV/SUMME002.wav"},
                          {"AB", "TIMESAV/time001.wav", "TIMESAV/time002.wav"}};
    for (const Case& c : cases) {
        Stretch s;
        s->mix.MixName = c.mix;
        s.Sample(10300, 4 * kBeat120, "Funk", "Guitar");
        s->library.Samples.SoundGroup[10300] = 6;
        s->studios.StretchSample = 10300;
        int first = TimeEffektSave(*s, ResultKind::Time);
        int second = TimeEffektSave(*s, ResultKind::Time);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, first);
        const SampleTable& st = s->library.Samples;
        EXPECT_EQ(st.FilePath[size_t(first)], s.dir + c.first);
        EXPECT_EQ(st.FilePath[size_t(second)], s.dir + c.second);
        EXPECT_EQ(st.Name[size_t(second)], "Funk");
        EXPECT_EQ(st.Name2[size_t(first)], "Guitar-1[time]");
        EXPECT_EQ(st.Name2[size_t(second)], "Guitar-2[time]");
        EXPECT_EQ(st.SoundGroup[size_t(second)], 6);
        EXPECT_EQ(st.SortKey[size_t(first)], 10300);
        EXPECT_TRUE(s.engine.Called("SetVoiceParam(StretchMode,1)"));
        EXPECT_EQ(s->library.Browser.CurrentSample, second) << "marked";
    }
}

// Files that cannot become converted loops: not a sound, empty, or damaged so that the engine
// cannot read them to their end. A clear message each time, and no library entry at all.
TEST(Umwandlung, AFileThatCannotBeReadLeavesAMessageAndNoEntry) {
    struct Case { const char* name; int64_t bytes; bool loadFails; int text; };
    const Case cases[] = {
        {"notes.txt", 0, false, 6},         // the fake measures 0: not a sound
        {"empty.wav", -44, false, 6},       // an empty file
        {"cut.flac", 8 * kBeat120, true, 298},  // measured, but cut short: the conversion refuses it
    };
    for (const Case& c : cases) {
        Stretch s;
        s->screen.SceneMask = kSceneHaupt | kSceneSound;
        std::string path = wave(s.dir + "loops/" + c.name, c.bytes);
        s.engine.voiceLoadFails = c.loadFails;
        s->dialogs.ScriptedFiles.push_back({path, "", "", false});
        s->dialogs.ScriptedAnswers = {IdYes, IdOk};
        WaveImportCommand(*s);
        ASSERT_FALSE(s->dialogs.Shown.empty()) << c.name;
        const std::string& said = s->dialogs.Shown.back().text;
        EXPECT_NE(said.find(s->Text(c.text)), std::string::npos) << c.name << ": " << said;
        for (int n = 10200; n <= 12999; ++n) ASSERT_EQ(s->library.Samples.Source[size_t(n)], 0) << c.name << " entered";
        EXPECT_FALSE(s.engine.Called("WriteVoiceTo(" + s.dir + "TIMESAV")) << c.name << ": no result written";
    }
}

TEST(BatchConversion, TheMarkedLoopsConvertOnePerStepAndAPressCanStopIt) {
    for (bool stop : {false, true}) {
        Stretch s;
        s->screen.SceneMask = kSceneHaupt | kSceneSound;
        s.Sample(10300, 8 * kBeat120, "A");
        s.Sample(10301, 2 * 302400, "B");  // already at 140: left as it is
        s.Sample(10302, 8 * kBeat120, "C");
        s.Sample(10303, 8 * kBeat120, "D");  // not marked
        BrowserState& b = s->library.Browser;
        b.ButtonCount = 4;
        for (int i = 0; i < 4; ++i) b.PageButtons[size_t(i)] = {10300 + i, 0, 0, i < 3};
        StartBatchConversion(*s);
        EXPECT_TRUE(s->screen.SceneMask & kSceneStretch) << "the panel shows the progress";
        s.platform.clock.now += kTimerStepMs;
        TimerUpdate(*s);  // the main loop's timer step converts the first loop
        EXPECT_EQ(s.Count("SetKonvertMode(1)"), 1) << "one loop per step";
        if (stop) {
            s->dialogs.ScriptedAnswers.push_back(IdYes);
            StretchQuestionCommand(*s);
            EXPECT_EQ(s->dialogs.Shown.back().text, s->Text(M_RESULT_DISCARD));
        }
        for (int i = 0; i < 5; ++i) StretchConversionStep(*s);
        EXPECT_EQ(s.Count("SetKonvertMode(1)"), stop ? 1 : 2);
        EXPECT_FALSE(s->studios.BatchRunning);
        EXPECT_FALSE(s->screen.SceneMask & kSceneStretch) << "the panel closes at the end";
        EXPECT_EQ(s->dialogs.Shown.back().text, s->Text(stop ? 261 : 262));
        int results = 0;
        for (int n = 10200; n <= 12999; ++n)
            results += s->library.Samples.FilePath[size_t(n)].find("/TIMESAV/") != std::string::npos;
        EXPECT_EQ(results, stop ? 1 : 2);
        EXPECT_EQ(s->library.Samples.Source[10300], kSourceFile) << "a batch keeps the originals";
        EXPECT_EQ(s->screen.GroupButton, G_GROUP10) << "the browser shows the results' group";
    }
    // Marked loops that all run at 140 already: nothing is made, and the message says so.
    Stretch s;
    s.Sample(10300, 302400);
    s->library.Browser.ButtonCount = 1;
    s->library.Browser.PageButtons[0] = {10300, 0, 0, 1};
    StartBatchConversion(*s);
    for (int i = 0; i < 3; ++i) StretchConversionStep(*s);
    EXPECT_EQ(s.Count("SetKonvertMode(1)"), 0);
    EXPECT_EQ(s->dialogs.Shown.back().text, s->Text(M_CONVERT_NONE));
}

}  // namespace
}  // namespace nubo
