// The hyper generator's sequencer over the recording engine: the step table and what MatrixPlay
// sends, the pattern buttons, and the step lights following the voice's clock.
#include <gtest/gtest.h>

#include "dispatch/commands.h"
#include "screen/scenes.h"
#include "screen/screen_fixture.h"
#include "program/objects.h"
#include "studios/effects.h"
#include "studios/sequencer.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// The matrix scene starts with pattern 1 selected and the only one in the chain. Hyper sound 1's
// file is looked up under the root folder's "zeb/" directory.
struct Hyper : test::TestProgram {
    Hyper() {
        Program& q = *p;
        q.screen.SceneMask = kSceneMatrix;
        q.screen.HighestObject = 800;
        q.screen.SetState(B_PAT1, 1);
        q.screen.SetState(B_CHAIN1, 1);
        q.start.EngineTempFile14 = dir + "tmp/eng14.tmp";
        q.start.RootDir = dir;
        q.studios.Hyper.FileName[1] = "hyps/one.wav";
    }
    // Taking the recorded calls clears them, so each check sees only the calls made since the
    // previous Take.
    std::vector<std::string> Take() {
        auto c = engine.calls;
        engine.calls.clear();
        return c;
    }
    // The table entries sent (RWaveParam Step 0..63), -1 where none was.
    static std::vector<int> Sent(const std::vector<std::string>& calls) {
        // 64 entries cover a chain of up to four 16-step patterns.
        std::vector<int> table(64, -1);
        for (const auto& c : calls) {
            int n = 0, v = 0;
            // Only calls that parse both numbers with an index in range count; a later call for
            // the same step overwrites an earlier one.
            if (std::sscanf(c.c_str(), "RWaveParam(Step,%d,%d)", &n, &v) == 2 && n >= 0 && n < 64) table[size_t(n)] = v;
        }
        return table;
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The step's bit is set through uint16_t, so step 15 sets the sign bit and leaves the stored
    // int16_t negative.
    void Note(int pattern, int row, int step) {
        auto& w = p->studios.Matrix.Patterns[size_t(pattern)][size_t(row)];
        w = int16_t(uint16_t(w) | (1u << step));
    }
};

// Each step sends its row plus one, and where rows share a step the highest row wins: rows 3 and 9
// on step 5 send 10. Three steps carry notes, so 61 of the 64 entries are sent as 0.
TEST(StepTable, HighestRowWinsAndStep15IsTheSignBit) {
    Hyper h;
    h.Note(0, 3, 5);
    h.Note(0, 9, 5);
    h.Note(0, 17, 15);
    ASSERT_LT(h->studios.Matrix.Patterns[0][17], 0);
    MatrixPlay(*h, MatrixStart::Neu, 0);
    auto table = Hyper::Sent(h.Take());
    EXPECT_EQ(table[5], 10) << "rows 3 and 9 share step 5";
    EXPECT_EQ(table[15], 18);
    EXPECT_EQ(table[0], kDefaultRow + 1) << "the starting note";
    EXPECT_EQ(std::count(table.begin(), table.end(), 0), 61) << "every entry is sent, rests as 0";
}

// With the first pattern out of the chain, pattern 1 fills slots 0 to 15 and pattern 3 fills 16 to
// 31. Its note on row 17, step 15 lands at index 16 + 15 = 31 and is sent as 18. Pattern 2's note
// is left out, and no default note is sent.
TEST(StepTable, TheChainHoldsTheEnabledPatternsInOrder) {
    Hyper h;
    h->screen.SetState(B_CHAIN1, 0);
    h->screen.SetState(B_CHAIN2, 1);
    h->screen.SetState(B_CHAIN4, 1);
    h.Note(1, 0, 0);
    h.Note(2, 5, 5);  // not enabled
    h.Note(3, 17, 15);
    MatrixPlay(*h, MatrixStart::Neu, 0);
    auto calls = h.Take();
    auto table = Hyper::Sent(calls);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[31], 18);
    EXPECT_EQ(std::count(table.begin(), table.end(), 0), 62);
    EXPECT_TRUE(Hyper::Has(calls, "RWaveParam(ChainLength,0,2)"));
    EXPECT_TRUE(Hyper::Has(calls, "RWaveParam(Scale,0,0)"));
}

TEST(MatrixPlay, NewStartsTheVoiceWithThePreparedSound) {
    Hyper h;
    MatrixPlay(*h, MatrixStart::Neu, 0);
    auto calls = h.Take();
    const std::string temp = h->start.EngineTempFile14;
    std::vector<std::string> order = {"RWaveStop", "RWavToTemp(" + h.dir + "zeb/hyps/one.wav," + temp + ",0,0)",
                                      "RWaveLaden(" + temp + ",0,0,0)", "RWaveParam(ChainLength,0,1)", "PlayMatrix(0)",
                                      "MatrixMode", "SetVoiceParam(Taste,12)", "RWaveLaden(,123,0,0)"};
    // Each wanted call is searched for from the position of the previous match, so the calls must
    // appear in this order, with any other calls between them.
    size_t at = 0;
    for (const auto& want : order) {
        auto it = std::find(calls.begin() + long(at), calls.end(), want);
        ASSERT_NE(it, calls.end()) << want << " in its order";
        at = size_t(it - calls.begin());
    }
    // Once started, the effect counts as playing and the play button is lit.
    EXPECT_TRUE(EffectPlaying(*h));
    EXPECT_EQ(h->screen.State(B_HPLAY), 1);
    // A playing voice takes a new sound and table without stopping or starting over.
    MatrixPlay(*h, MatrixStart::Neu, 0);
    calls = h.Take();
    EXPECT_FALSE(Hyper::Has(calls, "RWaveStop"));
    EXPECT_FALSE(Hyper::Has(calls, "RWaveLaden(,123,0,0)"));
    EXPECT_TRUE(Hyper::Has(calls, "RWaveLaden(" + temp + ",0,0,0)"));
}

// The clicked cell's step is its value modulo 16, and playback starts one past the last note at or
// before that step. The note on step 8 gives position 9, and before it only the default note on
// step 0 gives 1. While playing, nothing is reloaded, and row 7's note is sent as 8 every time.
TEST(MatrixPlay, ACellClickedPlaysFromTheLastNoteAtOrBeforeIt) {
    struct Case { bool playing; int cell; bool starts; int position; const char* what; };
    const Case cases[] = {
        {true, 3 * 16 + 10, false, 9, "the note on step 8 before step 10"},
        {true, 5 * 16 + 8, false, 9, "the note on the clicked step itself"},
        {true, 4 * 16 + 4, false, 1, "only the first step's note before it"},
        {false, 3 * 16 + 10, true, 0, "while stopped: from the top, as new"},
        {false, 0, false, 0, "cell 0 while stopped: the table only, nothing starts"},
    };
    for (const Case& c : cases) {
        Hyper h;
        h.Note(0, 7, 8);
        h->studios.EffectPlaying = c.playing;
        MatrixPlay(*h, MatrixStart::Led, c.cell);
        auto calls = h.Take();
        EXPECT_TRUE(Hyper::Has(calls, "PlayMatrix(" + std::to_string(c.position) + ")")) << c.what;
        EXPECT_EQ(Hyper::Has(calls, "RWaveLaden(,123,0,0)"), c.starts) << c.what;
        EXPECT_EQ(Hyper::Has(calls, "RWavToTemp(" + h.dir + "zeb/hyps/one.wav," + h->start.EngineTempFile14 + ",0,0)"),
                  c.starts)
            << c.what;
        EXPECT_EQ(Hyper::Sent(calls)[8], 8) << c.what;
    }
}

TEST(MatrixPlay, TheSecondPatternOfTheChainCountsFromItsSlot) {
    Hyper h;
    h->screen.SetState(B_CHAIN2, 1);
    h->studios.Matrix.CurrentPattern = 1;
    h->studios.EffectPlaying = true;
    // This note at chain index 17 comes after the default note at index 0, so it decides the
    // start.
    h.Note(1, 2, 1);
    MatrixPlay(*h, MatrixStart::Led, 2 * 16 + 6);  // slot 1, step 6: index 22; the note before it at index 17
    EXPECT_TRUE(Hyper::Has(h.Take(), "PlayMatrix(18)"));
}

// Only the first pattern is chained, so an edit of pattern 2 changes its stored row without any
// engine call. Row 4, step 3 stores 1 << 3 = 8.
TEST(MatrixPlay, AnEditOfAPatternOutsideTheChainIsKeptButNotSent) {
    Hyper h;
    h->studios.Matrix.CurrentPattern = 2;
    h->controls.MatrixReady = true;
    h->controls.Leds[size_t(4 * 16 + 3)].AktuellerWert = 1;  // the matrix shows the edit
    MatrixLedChanged(*h, 4 * 16 + 3);
    EXPECT_TRUE(h.Take().empty());
    EXPECT_EQ(h->studios.Matrix.Patterns[2][4], 8);
}

// Switching off the only chained pattern turns it straight back on and leaves it pressed. A second
// enabled pattern does change the chain length, to 2.
TEST(PatternButtons, TheLastEnabledPatternSwitchesStraightBackOn) {
    Hyper h;
    h->screen.SetState(B_CHAIN1, 0);  // the click toggled it off
    OKlick(*h, B_CHAIN1, 1, 0, 0, 0);
    EXPECT_EQ(h->screen.State(B_CHAIN1), 1);
    EXPECT_EQ(h->screen.PressedObject, B_CHAIN1);
    EXPECT_FALSE(h.engine.Called("RWaveParam(ChainLength")) << "nothing else happens";
    h->screen.SetState(B_CHAIN3, 1);
    OKlick(*h, B_CHAIN3, 1, 0, 0, 0);
    EXPECT_TRUE(h.engine.WaveParamSet(WaveParam::ChainLength, 0, 2));
}

// Reset clears every pattern, puts the default note back in pattern 0, sets hyper sound 1 and
// leaves only the first pattern selected and chained, with a chain length of 1.
TEST(PatternButtons, SelectingAPatternMakesItCurrentAndResetStartsOver) {
    Hyper h;
    h.Note(2, 4, 4);
    h->screen.SetState(B_PAT3, 1);
    OKlick(*h, B_PAT3, 1, 0, 0, 0);
    EXPECT_EQ(h->studios.Matrix.CurrentPattern, 2);
    EXPECT_EQ(h->screen.State(B_PAT1), 0);
    EXPECT_EQ(h->screen.State(B_PAT3), 1);
    h->screen.SetState(B_CHAIN3, 1);
    h->studios.Hyper.Current = 7;
    OKlick(*h, B_RESET, 1, 0, 0, 0);
    const Sequencer& m = h->studios.Matrix;
    EXPECT_EQ(m.CurrentPattern, 0);
    EXPECT_EQ(m.Patterns[2][4], 0);
    EXPECT_EQ(m.Patterns[0][kDefaultRow], 1);
    EXPECT_EQ(h->studios.Hyper.Current, 1);
    for (int obj : {B_PAT1, B_CHAIN1}) EXPECT_EQ(h->screen.State(obj), 1) << obj;
    for (int obj : {B_PAT2, B_PAT3, B_PAT4, B_CHAIN2, B_CHAIN3, B_CHAIN4}) EXPECT_EQ(h->screen.State(obj), 0) << obj;
    EXPECT_TRUE(h.engine.WaveParamSet(WaveParam::ChainLength, 0, 1));
}

// The label under each chain switch says whether its pattern is in the chain: lit under a chained
// pattern, dim under the others, from the scene's opening through clicks, selection and reset.
TEST(PatternButtons, TheChainLabelsFollowTheirSwitches) {
    // Four columns 100 pixels apart hold each pattern's radio button, chain switch, name and chain
    // label. The button ids step by 3 and the label ids by 1.
    test::ScreenProgram t(400, 240);
    t->screen.SceneMask = kSceneMatrix;
    G_AInit(*t, t->start.PictureDir + "looks6I");
    for (int k = 0; k < 4; ++k) {
        t.Add(B_PAT1 + 3 * k, kRadioButton, kSceneMatrix, 100 * k, 100, 64, 48);
        t.Add(B_CHAIN1 + 3 * k, kOnOffButton, kSceneMatrix, 100 * k, 160, 64, 36);
        t.Add(P_PATNAME1 + k, 0, kSceneMatrix, 100 * k, 80, 64, 16);
        t.Add(P_PATON1 + k, 0, kSceneMatrix, 100 * k, 200, 64, 16);
    }
    t->screen.SetState(B_PAT1, 1);
    t->screen.SetState(B_CHAIN1, 1);
    // The pixel at 30, 208 lies inside a column's chain label, and it must show one of the two
    // label colours.
    auto lit = [&](int k) {
        uint32_t c = t.Pixel(100 * k + 30, 208);
        EXPECT_TRUE(c == 0xA0A0A0u || c == 0x101010u) << "label " << k << " drawn neither way: " << std::hex << c;
        return c == 0xA0A0A0u;
    };
    // The state is set first, as the button's own toggle would set it, and then the click is
    // dispatched.
    auto click = [&](int obj, int state) {
        t->screen.SetState(obj, state);
        OKlick(*t, obj, 1, 0, 0, 0);
    };
    OpenHyperGenerator(*t);
    EXPECT_TRUE(lit(0));
    for (int k = 1; k < 4; ++k) EXPECT_FALSE(lit(k)) << k;
    click(B_CHAIN3, 1);
    EXPECT_TRUE(lit(2));
    click(B_CHAIN1, 0);
    EXPECT_FALSE(lit(0));
    click(B_PAT3, 1);  // selecting redraws the pattern's labels
    EXPECT_TRUE(lit(2));
    click(B_CHAIN3, 0);  // the last one in the chain goes straight back on, and so does its label
    EXPECT_TRUE(lit(2));
    click(B_RESET, 1);
    EXPECT_TRUE(lit(0));
    for (int k = 1; k < 4; ++k) EXPECT_FALSE(lit(k)) << k;
}

TEST(PatternButtons, TheOptionSwitchIsParameter165) {
    Hyper h;
    h->screen.SetState(L_LEGATO, 1);
    OKlick(*h, L_LEGATO, 1, 0, 0, 0);
    EXPECT_TRUE(h.engine.WaveParamSet(WaveParam::Scale, 0, 1));
}

// The chain has two patterns, 32 steps, and the step count wraps at its end. At 5 + 4340 ms the
// count is 4340 × 7 / 375 ≈ 81.01, and 81 mod 32 = 17, which is slot 1, step 1.
TEST(StepLights, FollowTheVoicesClockThroughTheChain) {
    // One step is 375/7 ms after the first 5; pattern 1 (slot 1) is the one shown.
    struct Case { int64_t time; int step, patternLed; };
    const Case cases[] = {
        {0, -1, L_PATPLAY1},        {862, -1, L_PATPLAY1},  // 857 ms: still step 15 of slot 0
        {863, 0, L_PATPLAY2},       {5 + 1072, 4, L_PATPLAY2},  // step 20
        {5 + 1715, -1, L_PATPLAY1}, {5 + 4340, 1, L_PATPLAY2},  // step 32: slot 0 again; step 81: slot 1
    };
    Hyper h;
    h->screen.SetState(B_CHAIN2, 1);
    h->screen.SetState(B_PAT1, 0);
    h->screen.SetState(B_PAT2, 1);
    MatrixPlay(*h, MatrixStart::Neu, 0);
    for (const Case& c : cases) {
        h.engine.time = c.time;
        SequencerStepLights(*h);
        // A step in the slot that is not shown reads as -1, and the pattern LED tells which slot
        // is playing.
        EXPECT_EQ(h->studios.Matrix.ShownStep, c.step) << c.time;
        EXPECT_EQ(h->studios.Matrix.ShownPatternLed, c.patternLed) << c.time;
    }
    // Stopping the effect clears both lights: no step, and no pattern LED.
    Effektstop(*h, EffectStop::Immer);
    EXPECT_EQ(h->studios.Matrix.ShownStep, -1);
    EXPECT_EQ(h->studios.Matrix.ShownPatternLed, 0);
}

}  // namespace
}  // namespace nubo
