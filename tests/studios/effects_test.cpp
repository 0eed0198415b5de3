// The effects studio's logic over the recording engine: what EffektPlay, the LEDs, the sliders
// and the keyboard send, in which order; and the keyboard's layout and presses.
#include <gtest/gtest.h>

#include "controls/sliders.h"
#include "dispatch/commands.h"
#include "dispatch/set_regler.h"
#include "program/objects.h"
#include "studios/effects.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// A test program on the given scenes with three samples set up. Sample 10500 is a user sample
// backed by a file. Sample 42 has an offset and byte length in the main archive. Sample 43's
// source value 7 makes LadeEffekt send nothing.
struct Studio : test::TestProgram {
    explicit Studio(int scenes = kSceneEffect) {
        Program& q = *p;
        q.screen.SceneMask = scenes;
        q.screen.HighestObject = 700;
        SampleTable& st = q.library.Samples;
        st.Source[10500] = kSourceFile;
        st.FilePath[10500] = dir + "loop.wav";
        st.Name[10500] = "Pulse Bass";
        st.Name2[10500] = "Synth Am";
        st.Source[42] = kSourceMain;
        st.Offset[42] = 1000;
        st.ByteLength[42] = 302444;
        st.Source[43] = 7;  // no archive of its own
    }
    // The engine calls since the last look, then forgotten.
    std::vector<std::string> Take() {
        // Copies and then clears the fake engine's calls, so each Take returns only what was sent
        // since the previous Take.
        auto c = engine.calls;
        engine.calls.clear();
        return c;
    }
};

// rfind at position 0 can only match at the start, so this is true when any call begins with
// prefix.
bool Has(const std::vector<std::string>& calls, const std::string& prefix) {
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) return true;
    return false;
}

// With no effect sample chosen, EffektPlay sends no engine call but still stores the key, 12 here.
TEST(EffektPlay, WithoutASampleReadsTheKeyAndDoesNothingElse) {
    Studio s;
    EffektPlay(*s, EffectStart::Neu);
    EXPECT_TRUE(s.Take().empty());
    EXPECT_EQ(s->studios.EffectKey, 12);
}

// Runs once with a looped sample and once with a one-shot. A second start with Alt only retunes
// the loop, while the one-shot is stopped, reloaded and restarted.
TEST(EffektPlay, ALoopChangesPitchOnlyAndAOneShotStartsOver) {
    for (bool loop : {true, false}) {
        Studio s;
        s->studios.EffectSample = 10500;
        s->studios.LoopWanted = loop;
        EffektPlay(*s, EffectStart::Neu);
        auto first = s.Take();
        EXPECT_EQ(first.front(), "RWaveStop") << "every start stops the voice first";
        // A file sample is loaded by its path, with offset and length both 0.
        EXPECT_TRUE(Has(first, "RWaveLaden(" + s.dir + "loop.wav,0,0,0)"));
        EXPECT_EQ(s->screen.State(L_FXLOOP), loop ? 1 : 0) << "the loop LED follows the remembered choice";
        EffektPlay(*s, EffectStart::Alt);
        auto again = s.Take();
        if (loop)
            EXPECT_EQ(again, std::vector<std::string>{"SetVoiceParam(Taste,12)"});
        else
            EXPECT_TRUE(Has(again, "RWaveStop") && Has(again, "RWaveLaden(")) << "once: stop, reload, restart";
    }
}

// Only the two loadable sources reach the engine. A file sample goes by path; a main-archive
// sample goes by an empty path with its offset 1000 and byte length 302444. Source 7 and sample 0
// send nothing.
TEST(LadeEffekt, TheSourceDecidesTheCall) {
    Studio s;
    LadeEffekt(*s, 10500);
    LadeEffekt(*s, 42);
    LadeEffekt(*s, 43);
    LadeEffekt(*s, 0);
    auto calls = s.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "RWaveLaden(" + s.dir + "loop.wav,0,0,0)");
    EXPECT_EQ(calls[1], "RWaveLaden(,0,1000,302444)");
}

// Slider values are inverted on the way out: the top, 32767, sends 0 and the bottom, 0, sends
// 32767. In the matrix scene, RoboLed is sent as 0 and LoopMode as 1 whatever the screen states
// say, and no RobotColor slider is sent.
TEST(SetSFXRegler, SlidersFirstTopSendsZeroAndTheHyperSceneFixesRobotAndLoop) {
    struct Case { int scenes; int slider; int state; const char* sent; const char* fixed; };
    const Case cases[] = {
        {kSceneEffect, R_CUTOFF, 32767, "SetVoiceParam(CutOff,0)", nullptr},
        {kSceneEffect, R_SAMPVOL, 0, "SetVoiceParam(SampleVolume,32767)", nullptr},
        {kSceneMatrix, R_HCUTOFF, 32767, "SetVoiceParam(CutOff,0)", "SetVoiceParam(RoboLed,0)"},
        {kSceneMatrix, R_HSAMPVOL, 0, "SetVoiceParam(SampleVolume,32767)", "SetVoiceParam(LoopMode,1)"},
    };
    for (const Case& c : cases) {
        Studio s(c.scenes);
        s->screen.SetState(c.slider, c.state);
        s->screen.SetState(L_ROBOT, 1);
        s->screen.SetState(L_FXLOOP, 0);
        SetSFXRegler(*s);
        auto calls = s.Take();
        EXPECT_TRUE(Has(calls, c.sent)) << c.sent;
        if (c.fixed) {
            EXPECT_TRUE(Has(calls, c.fixed)) << c.fixed;
            EXPECT_FALSE(Has(calls, "SetVoiceParam(RobotColor")) << "the hyper scene has no robot sliders";
        }
        // Finds the index of the last slider call and of the first LED call. LoopMode calls are
        // skipped, since they are neither, so they cannot upset the order check.
        size_t lastSlider = 0, firstLed = calls.size();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].find("Led,") != std::string::npos) firstLed = std::min(firstLed, i);
            else if (calls[i].find("LoopMode") == std::string::npos) lastSlider = i;
        }
        EXPECT_LT(lastSlider, firstLed) << "sliders are sent before LEDs";
    }
}

TEST(EffectSliders, ASliderSwitchesItsLedOnBeforeItsValue) {
    Studio s;
    ScreenObject& o = s->screen.Objects[R_CUTOFF];
    o.Kind = kRegler;
    o.Scenes = kSceneEffect;
    // ReglerAktivieren builds the slider from these fields. Its SliderHandle is stored one above
    // the handle, so 0 would mean no slider.
    o.Coords = {100, 100, 0, 0, 0, 0, 0, 0, 24, 272, 0};
    o.State = 16384;
    o.KnobPicture = -1;
    ReglerAktivieren(*s);
    int h = o.SliderHandle - 1;
    ASSERT_GE(h, 0);
    // The value is moved to the top so the expected send is 0. Take then drops the calls made
    // while setting up.
    s->controls.Fx.ReglerSetWert(h, 32767);  // the top
    s.Take();
    SetRegler(*s, h);
    auto calls = s.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetVoiceParam(FilterLed,1)");
    EXPECT_EQ(calls[1], "SetVoiceParam(CutOff,0)");
    EXPECT_EQ(s->screen.State(L_FILTER), 1);
    // The filter LED is already lit, so this time only the value is sent.
    SetRegler(*s, h);
    EXPECT_EQ(s.Take(), std::vector<std::string>{"SetVoiceParam(CutOff,0)"}) << "a lit LED is not sent again";
}

TEST(EffectLeds, ClicksSendTheirStateAndTheLoopLedStartsOrStops) {
    Studio s;
    s->studios.EffectSample = 10500;
    // As an on/off button, L_ECHO makes the click send its current state, 1, as EchoLed.
    s->screen.Objects[L_ECHO].Kind = kOnOffButton;
    s->screen.SetState(L_ECHO, 1);
    OKlick(*s, L_ECHO, 1, 0, 0, 0);
    EXPECT_EQ(s.Take(), std::vector<std::string>{"SetVoiceParam(EchoLed,1)"});

    // Lighting the loop LED sends LoopMode 1 first and then loads and plays the effect sample.
    // Unlighting it sends LoopMode 0, stops the voice and clears LoopWanted.
    s->screen.SetState(L_FXLOOP, 1);
    OKlick(*s, L_FXLOOP, 1, 0, 0, 0);
    auto on = s.Take();
    EXPECT_EQ(on.front(), "SetVoiceParam(LoopMode,1)");
    EXPECT_TRUE(Has(on, "RWaveLaden("));
    EXPECT_TRUE(EffectPlaying(*s));

    s->screen.SetState(L_FXLOOP, 0);
    OKlick(*s, L_FXLOOP, 1, 0, 0, 0);
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"SetVoiceParam(LoopMode,0)", "RWaveStop"}));
    EXPECT_FALSE(EffectPlaying(*s));
    EXPECT_FALSE(s->studios.LoopWanted);
}

TEST(Tastatur, LaysOutTheKeysAndKeepsOneActive) {
    Studio s;
    // The keyboard is laid out from x 160 and y 480, with key 12 as its starting value.
    TastaturInit(*s, 160, 480, 0, 0, 0, 0, 40, 0, 12);
    struct Key { int key, x, w, x2; };
    // Offsets from x 160, as key, first part x, first part width, second part x. Key 5 has its
    // first part at 194 and 32 wide, and its second part at 180. Key 25 has both parts at 900. For
    // key 1, -1 means the second part is not checked.
    const Key keys[] = {{0, 0, 46, 0}, {1, 46, 28, -1}, {5, 194, 32, 180}, {12, 434, 32, 420}, {25, 900, 46, 900}};
    for (const Key& k : keys) {
        const TastaturStruct& t = s->controls.Tasten[size_t(k.key)];
        EXPECT_EQ(t.Abschnitt1_X - 160, k.x) << k.key;
        EXPECT_EQ(t.Abschnitt1_Breite, k.w) << k.key;
        EXPECT_EQ(k.x2 < 0 ? -1 : t.Abschnitt2_X - 160, k.x2) << k.key;
    }
    EXPECT_EQ(s->controls.Tasten[1].Abschnitt1_Hoehe, 116);
    EXPECT_EQ(TastaturGetWert(*s), 12);
    // A press on key 19's top, a press between keys (below the keyboard), a drag across.
    EXPECT_EQ(TastaturMouseDown(*s, 1, 0, 160 + 680, 500), 19);
    EXPECT_EQ(TastaturMouseDown(*s, 1, 0, 160 + 680, 480 + 250), -1);
    EXPECT_EQ(TastaturGetWert(*s), 19);
    EXPECT_EQ(TastaturMouseMove(*s, 0, 0, 160 + 10, 500), -1) << "without the button nothing happens";
    int last = -1;
    // A drag at y 650 in 20-pixel steps over 960 pixels must reach keys that never go down and end
    // on 25. Exactly one key stays active.
    for (int x = 0; x < 960; x += 20) {
        int k = TastaturMouseMove(*s, 1, 0, 160 + x, 650);  // along the white keys' lower parts
        if (k >= 0) {
            EXPECT_GE(k, last);
            last = k;
        }
    }
    EXPECT_EQ(last, 25);
    int active = 0;
    for (const TastaturStruct& t : s->controls.Tasten) active += t.Aktiv;
    EXPECT_EQ(active, 1);
}

}  // namespace
}  // namespace nubo
