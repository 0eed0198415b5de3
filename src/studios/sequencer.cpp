// The hyper generator's step sequencer: patterns drawn in the LED matrix become the step table
// the studio voice plays in a loop; the step and pattern LEDs follow the voice's clock.
#include "studios/sequencer.h"


#include "controls/led_matrix.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/fades.h"
#include "screen/scenes.h"
#include "studios/effects.h"
#include "studios/hyper_sounds.h"

namespace nubo {

namespace {

// Each pattern has a column of objects three apart: select button, playing LED, chain switch.
static_assert(B_PAT2 == B_PAT1 + 3 && L_PATPLAY1 == B_PAT1 + 1 && B_CHAIN1 == B_PAT1 + 2 && B_CHAIN4 == B_PAT1 + 11);
static_assert(L_STEP16 == L_STEP1 + 15 && P_PATON1 == P_PATNAME1 + 4);
int selectButton(int pattern) { return B_PAT1 + 3 * pattern; }
int playingLed(int pattern) { return L_PATPLAY1 + 3 * pattern; }
int chainSwitch(int pattern) { return B_CHAIN1 + 3 * pattern; }

// The label under a chain switch says whether its pattern plays in the chain: lit "in chain"
// while the switch is on, dim otherwise.
void showChainLabel(Program& p, int pattern) {
    if (p.screen.State(chainSwitch(pattern)) == 1)
        ShowActive(p, P_PATON1 + pattern);
    else
        ShowPassive(p, P_PATON1 + pattern);
}

bool on(const Program& p, int obj) { return p.screen.State(obj) == 1; }

// One step lasts 375/7 ms of the voice's clock.
constexpr int64_t kStepNumerator = 7, kStepDenominator = 375;

}  // namespace

void GetTaktLeds(Program& p, int pattern) {
    // Only a matrix on the screen holds the pattern: an unset one would wipe it.
    if (pattern < 0 || pattern >= kPatterns || !p.controls.MatrixReady) return;
    p.studios.Matrix.Patterns[size_t(pattern)] = MatrixGetLeds(p);
}

void SetTaktLeds(Program& p, int pattern) {
    if (pattern < 0 || pattern >= kPatterns) return;
    if (IsSceneVisible(p, kSceneMatrix) && p.controls.MatrixReady)
        MatrixSetLeds(p, p.studios.Matrix.Patterns[size_t(pattern)]);
}

std::array<int, kChainSteps> StepTable(const Program& p, int* chainLength) {
    std::array<int, kChainSteps> table{};
    int length = 0;
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        if (!on(p, chainSwitch(pattern))) continue;
        const MatrixWords& rows = p.studios.Matrix.Patterns[size_t(pattern)];
        for (int row = 0; row < kMatrixRows; ++row)
            for (int step = 0; step < 16; ++step)
                if ((uint16_t(rows[size_t(row)]) >> step) & 1) table[size_t(length * 16 + step)] = row + 1;
        ++length;
    }
    if (chainLength) *chainLength = length;
    return table;
}

void MatrixPlay(Program& p, MatrixStart start, int abposition) {
    Sequencer& m = p.studios.Matrix;
    bool neu = start == MatrixStart::Neu;
    // An edit of a pattern outside the chain is kept but not played.
    if (!neu && !on(p, chainSwitch(m.CurrentPattern))) return;
    if (!neu && abposition != 0 && !EffectPlaying(p)) {
        neu = true;
        abposition = 0;
    }
    const bool wasPlaying = EffectPlaying(p);
    if (neu && !wasPlaying) Effektstop(p, EffectStop::Immer);  // clears a leftover metronome and step lights
    if (neu) PrepareHyperSound(p);
    ShowHyperSound(p);

    int length = 0, upToCurrent = 0;
    const std::array<int, kChainSteps> table = StepTable(p, &length);
    m.ChainLength = 0;
    for (int pattern = 0; pattern < kPatterns; ++pattern) {
        if (!on(p, chainSwitch(pattern))) continue;
        m.Chain[size_t(m.ChainLength++)] = pattern;
        if (pattern <= m.CurrentPattern) ++upToCurrent;
    }
    for (int i = 0; i < kChainSteps; ++i) p.engine.RWaveParam(WaveParam::Step, i, table[size_t(i)]);
    p.engine.RWaveParam(WaveParam::ChainLength, length);
    p.engine.RWaveParam(WaveParam::Scale, p.screen.State(L_LEGATO));

    // A clicked cell plays from the last note at or before it in the chain.
    int position = 0;
    if (abposition >= 1) {
        int n = abposition % 16 + 16 * upToCurrent - 16;
        for (int i = std::min(n, kChainSteps - 1); i >= 0 && position == 0; --i)
            if (table[size_t(i)] != 0) position = i + 1;
    }
    p.engine.PlayMatrix(position);
    p.engine.MatrixMode();
    if (neu && !wasPlaying) EffektPlay(p, EffectStart::Alt);
    if (IsSceneVisible(p, kSceneMatrix)) {
        p.screen.SetState(B_HPLAY, 1);
        ShowActive(p, B_HPLAY);
    }
}

void MatrixLedChanged(Program& p, int led) {
    if (led < 0) return;
    GetTaktLeds(p, p.studios.Matrix.CurrentPattern);
    MatrixPlay(p, MatrixStart::Led, led);
}

void SequencerStepLights(Program& p) {
    Sequencer& m = p.studios.Matrix;
    if (m.ChainLength < 1) return;
    int64_t t = p.engine.AGetTime(EngineClock::Voice);
    if (t > 5) t -= 5;
    if (t < 0) t = 0;
    const int64_t steps = t * kStepNumerator / kStepDenominator;
    const int slot = int((steps / 16) % m.ChainLength), step = int(steps % 16);
    const int pattern = m.Chain[size_t(slot)];
    Screen& s = p.screen;
    ++s.DrawDepth;
    if (slot != m.ShownSlot || playingLed(pattern) != m.ShownPatternLed) {
        if (m.ShownPatternLed) ShowPassive(p, m.ShownPatternLed);
        m.ShownPatternLed = playingLed(pattern);
        m.ShownSlot = slot;
        ShowActive(p, m.ShownPatternLed);
    }
    if (on(p, selectButton(pattern))) {
        if (step != m.ShownStep) {
            if (m.ShownStep >= 0) ShowPassive(p, L_STEP1 + m.ShownStep);
            ShowActive(p, L_STEP1 + step);
            m.ShownStep = step;
        }
    } else if (m.ShownStep >= 0) {
        ShowPassive(p, L_STEP1 + m.ShownStep);
        m.ShownStep = -1;
    }
    --s.DrawDepth;
}

void ClearSequencerLights(Program& p) {
    Sequencer& m = p.studios.Matrix;
    if (IsSceneVisible(p, kSceneMatrix)) {
        if (m.ShownStep >= 0) ShowPassive(p, L_STEP1 + m.ShownStep);
        if (m.ShownPatternLed) ShowPassive(p, m.ShownPatternLed);
    }
    m.ShownStep = -1;
    m.ShownPatternLed = 0;
    m.ShownSlot = -1;
}

void OpenHyperGenerator(Program& p) {
    LadeHypMenu(p);
    for (int pattern = 0; pattern < kPatterns; ++pattern) showChainLabel(p, pattern);
    SetTaktLeds(p, p.studios.Matrix.CurrentPattern);
    MatrixPlay(p, MatrixStart::Neu, 0);
}

// The drum pads are never shown: no drum name takes a press.
int DrumTextKlick(Program&, int, int, int, int) { return 0; }

void PatternSelected(Program& p, int obj) {
    const int pattern = (obj - B_PAT1) / 3;
    if (pattern < 0 || pattern >= kPatterns) return;
    Screen& s = p.screen;
    for (int other = 0; other < kPatterns; ++other) {
        if (other == pattern || !on(p, selectButton(other))) continue;
        FadeOut(p, selectButton(other));
        s.SetState(selectButton(other), 0);
    }
    FadeIn(p, obj);
    s.SetState(obj, 1);
    showChainLabel(p, pattern);
    ShowPassive(p, P_PATNAME1 + pattern);
    p.studios.Matrix.CurrentPattern = pattern;
    SetTaktLeds(p, pattern);
    GetTaktLeds(p, pattern);
}

bool PatternChainToggled(Program& p, int obj) {
    bool any = false;
    for (int pattern = 0; pattern < kPatterns; ++pattern) any = any || on(p, chainSwitch(pattern));
    if (!any) {
        // One pattern always plays: the last switch goes straight back on.
        p.screen.SetState(obj, 1);
        FadeIn(p, obj);
        return false;
    }
    const int pattern = (obj - B_CHAIN1) / 3;
    if (pattern >= 0 && pattern < kPatterns) showChainLabel(p, pattern);
    MatrixPlay(p, MatrixStart::Neu, 0);
    return true;
}

void MatrixReset(Program& p) {
    Sequencer& m = p.studios.Matrix;
    m.Patterns = Sequencer{}.Patterns;
    SelectHyperEntry(p, 1);
    m.CurrentPattern = 0;
    SetTaktLeds(p, 0);
    Screen& s = p.screen;
    s.SetState(B_CHAIN1, 1);
    ShowActive(p, B_CHAIN1);
    for (int pattern = 1; pattern < kPatterns; ++pattern) {
        s.SetState(chainSwitch(pattern), 0);
        ShowPassive(p, chainSwitch(pattern));
    }
    for (int pattern = 0; pattern < kPatterns; ++pattern) showChainLabel(p, pattern);
    ShowPassive(p, P_PATNAME1);
    s.SetState(B_PAT1, 1);
    ShowActive(p, B_PAT1);
    for (int pattern = 1; pattern < kPatterns; ++pattern) {
        s.SetState(selectButton(pattern), 0);
        ShowPassive(p, selectButton(pattern));
    }
    MatrixPlay(p, MatrixStart::Neu, 0);
}

}  // namespace nubo
