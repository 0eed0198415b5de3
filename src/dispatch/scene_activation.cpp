// Scene activation: which pictures, panels and controls a scene change brings, and the choice of
// a sound group. It reaches into every panel, so it stands at the top with the dispatcher.
#include "dispatch/scene_activation.h"

#include <cctype>

#include "arrangement/view.h"
#include "controls/sliders.h"
#include "dispatch/commands.h"
#include "library/browser.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "studios/effects.h"

namespace nubo {

namespace {

bool is(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

// The browser's group of a group button: the first row counts 0..9, the second row goes on from 10.
int groupIndex(int button) {
    return button >= G_GROUP1 && button <= G_GROUP10 ? button - G_GROUP1 : button - G_GROUP11 + 10;
}

bool on(const Program& p, int obj) { return p.screen.State(obj) == 1; }
void off(Program& p, int obj) { p.screen.SetState(obj, 0); }

// "Stop the mix": the take stops with the arrangement; otherwise only the studio voice.
void stopMix(Program& p, std::string_view mode) {
    if (p.transport.RecordMode) AllStop(p, "Normal");
    else Effektstop(p, mode);
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The base scene's picture, copied whole. During activation the borders of a centred layout are
// painted black as well, and the copy is shown at once.
void drawBasePicture(Program& p, int sceneNumber) {
    Startup& st = p.start;
    PlayUpdate(p, 2);
    PictureRecord temp =
        KeptPicture(p, st.PictureDir + p.screen.ScenePictures[size_t(sceneNumber)][0] + st.PictureSetLetter);
    PlayUpdate(p, 2);
    const Image* pic = p.engine.PictureOf(temp.Handle);
    if (pic) {
        if (st.ActivationComplete) {
            Male(p, 0, 0, temp.Width, temp.Height, pic, 0, 0);
        } else {
            Image& win = p.platform.Picture();
            auto copy = [&] {
                Blit(win, st.OriginX, st.OriginY, temp.Width, temp.Height, *pic, 0, 0);
                if (st.OriginY > 0) {
                    Fill(win, {0, 0, win.w, st.OriginY}, 0xFF000000u);
                    Fill(win, {0, st.OriginY + st.LayoutHeight, win.w, win.h}, 0xFF000000u);
                }
                if (st.OriginX > 0) {
                    Fill(win, {0, 0, st.OriginX, win.h}, 0xFF000000u);
                    Fill(win, {st.OriginX + st.LayoutWidth, 0, win.w, win.h}, 0xFF000000u);
                }
            };
            copy();
            p.platform.Invalidate(win.bounds());
            p.platform.Present();
            copy();
        }
    }
    PlayUpdate(p, 2);
}

}  // namespace

void SzeneAktivieren(Program& p, std::string_view befehl, int neuerZustand) {
    Screen& s = p.screen;
    Startup& st = p.start;
    p.engine.RWaveParam(WaveParam::LongScreenWork, 1);  // a long screen operation starts
    WaitCursor(p);
    ++s.DrawDepth;
    BlendFertig(p);

    if (is(befehl, "Matrixbild")) {
        SofortAus(p, "");
        for (int obj : {B_HSTOP, B_HRECORD, B_HPLAY}) off(p, obj);
        stopMix(p, "effekt");
        if (on(p, B_HYPER)) {
            for (int bit : {kSceneStretch, kSceneMixer, kSceneSound, kSceneEffect, kSceneDrum, kSceneHaupt})
                SMinus(p, bit);
            SPlus(p, kSceneMatrix);
            off(p, B_PADS);
            off(p, B_EFFECTS);
        } else {
            SMinus(p, kSceneMatrix);
            SPlus(p, kSceneHaupt);
        }
    } else if (is(befehl, "Effektbild")) {
        SofortAus(p, "");
        stopMix(p, "immer");
        if (on(p, B_EFFECTS)) {
            for (int bit : {kSceneDrum, kSceneMatrix, kSceneHaupt}) SMinus(p, bit);
            SPlus(p, kSceneEffect);
            off(p, B_HYPER);
            off(p, B_PADS);
        } else {
            SMinus(p, kSceneEffect);
            SPlus(p, kSceneHaupt);
        }
    } else if (is(befehl, "Hauptbild")) {
        SofortAus(p, "");
        stopMix(p, "effekt");
        SPlus(p, kSceneHaupt);
        for (int bit : {kSceneDrum, kSceneMatrix, kSceneEffect}) SMinus(p, bit);
        for (int obj : {B_HYPER, B_PADS, B_EFFECTS}) off(p, obj);
    } else if (is(befehl, "Mixerbild")) {
        if (on(p, B_MIXER) && neuerZustand != 2) {
            SPlus(p, kSceneMixer);
            if (IsSceneVisible(p, kSceneStretch) || on(p, B_STRETCH)) {
                FadeOut(p, B_STRETCH);
                off(p, B_STRETCH);
                SMinus(p, kSceneStretch);
            }
            SMinus(p, kSceneSound);
        } else {
            SMinus(p, kSceneMixer);
            if (neuerZustand == 2) {
                FadeOut(p, B_MIXER);
                off(p, B_MIXER);
            }
        }
    } else if (is(befehl, "TimeStretchbild")) {
        SofortAus(p, "");
        if (on(p, B_STRETCH) && neuerZustand != 2) {
            SPlus(p, kSceneStretch);
            // The mirror of the mixer's rule: the mixer closes when it shows or its button is on.
            if (IsSceneVisible(p, kSceneMixer) || on(p, B_MIXER)) {
                FadeOut(p, B_MIXER);
                SMinus(p, kSceneMixer);
                off(p, B_MIXER);
            }
            SMinus(p, kSceneSound);
        } else {
            SMinus(p, kSceneStretch);
            if (neuerZustand == 2) {
                FadeOut(p, B_STRETCH);
                off(p, B_STRETCH);
            }
        }
    }

    // The sound groups are the default panel.
    if (!(s.SceneMask & (kSceneMixer | kSceneStretch | kSceneSound | kSceneMatrix))) SPlus(p, kSceneSound);

    int base = 0, sceneNumber = 0;
    for (SceneBit bit : {kSceneHaupt, kSceneMatrix, kSceneEffect})
        if ((s.SceneMask & bit) && s.CurrentBaseScene != bit) base = bit;
    bool full = base != 0;
    if (full) {
        sceneNumber = SceneNumberOfBit(base);
        drawBasePicture(p, sceneNumber);
        G_AInit(p, st.PictureDir + s.ScenePictures[size_t(sceneNumber)][1] + st.PictureSetLetter);
        s.CurrentBaseScene = base;
        s.CurrentPanel = 0;
        if (IsSceneVisible(p, kSceneEffect)) EffectsLoopChoiceOn(p);
        AktiviereElemente(p, s.CurrentBaseScene);
        PlayUpdate(p, 2);
        if (IsSceneVisible(p, kSceneMatrix)) FadeToAlternate(p, B_HYPER);
        if (IsSceneVisible(p, kSceneEffect)) FadeToAlternate(p, B_EFFECTS);
    }

    int panelScene = 0, anchor = 0;
    if ((s.SceneMask & kSceneMixer) && s.CurrentPanel != kSceneMixer) {
        s.CurrentPanel = kSceneMixer;
        FadeToAlternate(p, B_MIXER);
        panelScene = SceneNumberOfBit(kSceneMixer), anchor = P_MIXER;
    }
    if ((s.SceneMask & kSceneStretch) && s.CurrentPanel != kSceneStretch) {
        s.CurrentPanel = kSceneStretch;
        FadeToAlternate(p, B_STRETCH);
        panelScene = SceneNumberOfBit(kSceneStretch), anchor = P_STRETCH;
    }
    if ((s.SceneMask & kSceneSound) && s.CurrentPanel != kSceneSound) {
        s.CurrentPanel = kSceneSound;
        panelScene = SceneNumberOfBit(kSceneSound), anchor = P_SOUNDS;
    }
    if (panelScene) {
        std::string name = st.PictureDir + s.ScenePictures[size_t(panelScene)][0] + st.PictureSetLetter;
        if (Lower(Trim(s.PanelPicture.FileName)) != Lower(name)) {
            if (s.LoadedPictures[1].Handle >= 0) p.engine.AClose(s.LoadedPictures[1].Handle);
            s.PanelPicture = PictureRecord();
            s.PanelPicture.FileName = name;
            if (!p.engine.ALoad(s.PanelPicture)) s.PanelPicture.Handle = -1;
        }
        s.LoadedPictures[1] = s.PanelPicture;
        PlayUpdate(p, 2);
        const auto& a = s.Objects[size_t(anchor)].Coords;
        Male(p, a[0], a[1], a[8], a[9], SlotPicture(p, 1), a[2], a[3]);
        PlayUpdate(p, 2);
        AktiviereElemente(p, s.CurrentPanel);
    }

    bool mainShown = IsSceneVisible(p, kSceneHaupt), matrixShown = IsSceneVisible(p, kSceneMatrix);
    if (mainShown) Effektstop(p, "effekt");
    if (!IsSceneVisible(p, kSceneStretch)) StretchPanelLeft(p);
    if (IsSceneVisible(p, kSceneSound) && (full || panelScene == SceneNumberOfBit(kSceneSound)) && st.ActivationComplete)
        SButt(p, groupIndex(s.GroupButton));
    if (full && mainShown) {
        SetupArrangementView(p, P_ARRANGE);
        if (p.transport.Playing) {
            int cb = p.transport.CursorBar;
            p.arrangement.FirstVisibleBar = cb < 9 ? 0 : cb - 8;
            p.transport.RedBar = cb;
            AlleSpurenNeu(p);
            ZSpuren(p);
        }
    } else if (full && matrixShown) {
        SetupArrangementView(p, P_TSDROP);
    }
    if (full && mainShown && st.ActivationComplete) {
        AlleSpurenNeu(p);
        ZSpuren(p);
    }
    if (full && (s.SceneMask & (kSceneHaupt | kSceneMatrix | kSceneDrum | kSceneEffect))) {
        RedrawBarDisplay(p);
        Textanzeige(p, "Mix", upper(p.mix.MixName));
    }
    if (p.transport.Playing && !matrixShown) {
        ShowActive(p, B_PLAY);
        if (p.transport.LoopOn) ShowActive(p, B_LOOP);
    }
    if (full && IsSceneVisible(p, kSceneEffect)) {
        SetupKeyboard(p);
        ShowEffectsSample(p);
    }
    if (IsSceneVisible(p, kSceneStretch)) {
        Textanzeige(p, "TimeStretchOrginal", "");
        Textanzeige(p, "TimeStretchZiel", "");
    }
    if (full && matrixShown) {
        SetupLedMatrix(p);
        OpenHyperGenerator(p);
    }
    if (IsSceneVisible(p, kSceneStretch)) StretchPanelShown(p);
    PlayUpdate(p, 2);
    ReglerAktivieren(p);
    if (full && mainShown) ReglerSetAdderOf(p, R_HSCROLL, 667);
    --s.DrawDepth;
    DefaultCursor(p);
    if (p.transport.Playing) p.engine.RWaveParam(WaveParam::LongScreenWork, 0);
}

void AktiviereGruppe(Program& p, int onr, bool umschalt, std::string_view mode) {
    Screen& s = p.screen;
    int previous = s.GroupButton;
    s.GroupButton = onr;
    ++s.DrawDepth;
    s.GroupBlinkBase = p.platform.GetClock().Now();
    bool fades = IsSceneVisible(p, kSceneSound) || IsSceneVisible(p, kSceneStretch);
    for (int b = G_GROUP1; b <= G_GROUP18; ++b) {
        if (b == onr || (b > G_GROUP10 && b < G_GROUP11)) continue;  // both rows of group buttons
        if (s.State(b) == 1 && fades) FadeOut(p, b);
        s.SetState(b, 0);
    }
    s.SetState(onr, 1);
    if (umschalt) {
        if (IsSceneVisible(p, kSceneStretch)) SzeneAktivieren(p, "TimeStretchbild", 2);
        if (IsSceneVisible(p, kSceneMixer)) SzeneAktivieren(p, "Mixerbild", 2);
    }
    if (!(Lower(mode) == "save" && onr == previous)) ResetBrowserScroll(p);
    SButt(p, groupIndex(onr));
    --s.DrawDepth;
}

}  // namespace nubo
