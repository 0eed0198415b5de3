// Scene activation: which pictures, panels and controls a scene change brings, and the choice of
// a sound group. It reaches into every panel, so it stands at the top with the dispatcher.
#include "dispatch/scene_activation.h"

#include <cctype>

#include "arrangement/view.h"
#include "controls/sliders.h"
#include "dispatch/commands.h"
#include "library/browser.h"
#include "dispatch/transport_control.h"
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

// The browser's group of a group button: the first row counts 0..9, the second row goes on from 10.
int groupIndex(int button) {
    return button >= G_GROUP1 && button <= G_GROUP10 ? button - G_GROUP1 : button - G_GROUP11 + 10;
}

bool on(const Program& p, int obj) { return p.screen.State(obj) == 1; }
void off(Program& p, int obj) { p.screen.SetState(obj, 0); }

// "Stop the mix": the take stops with the arrangement; otherwise only the studio voice.
void stopMix(Program& p, EffectStop kind) {
    if (p.transport.RecordMode) AllStop(p, StopKind::Normal);
    else Effektstop(p, kind);
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The base scene's picture, copied whole. During activation the borders of a centred layout are
// painted black as well, and the copy is shown at once.
void drawBasePicture(Program& p, int sceneNumber) {
    Startup& st = p.start;
    PlayUpdate(p, PlayPhase::FeedOnly);
    PictureRecord temp =
        KeptPicture(p, st.PictureDir + p.screen.ScenePictures[size_t(sceneNumber)][0] + st.PictureSetLetter);
    PlayUpdate(p, PlayPhase::FeedOnly);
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
    PlayUpdate(p, PlayPhase::FeedOnly);
}

// The scene asked for, on the scene bits: the base scenes (main, matrix, effects) replace each
// other; the panels (mixer, time stretch) follow their buttons or close.
void matrixScene(Program& p) {
    SofortAus(p, SofortKind::Normal);
    for (int obj : {B_HSTOP, B_HRECORD, B_HPLAY}) off(p, obj);
    stopMix(p, EffectStop::Effekt);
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
}

void effectScene(Program& p) {
    SofortAus(p, SofortKind::Normal);
    stopMix(p, EffectStop::Immer);
    if (on(p, B_EFFECTS)) {
        for (int bit : {kSceneDrum, kSceneMatrix, kSceneHaupt}) SMinus(p, bit);
        SPlus(p, kSceneEffect);
        off(p, B_HYPER);
        off(p, B_PADS);
    } else {
        SMinus(p, kSceneEffect);
        SPlus(p, kSceneHaupt);
    }
}

void mainScene(Program& p) {
    SofortAus(p, SofortKind::Normal);
    stopMix(p, EffectStop::Effekt);
    SPlus(p, kSceneHaupt);
    for (int bit : {kSceneDrum, kSceneMatrix, kSceneEffect}) SMinus(p, bit);
    for (int obj : {B_HYPER, B_PADS, B_EFFECTS}) off(p, obj);
}

void mixerScene(Program& p, SceneChange change) {
    if (on(p, B_MIXER) && change == SceneChange::Follow) {
        SPlus(p, kSceneMixer);
        if (IsSceneVisible(p, kSceneStretch) || on(p, B_STRETCH)) {
            FadeOut(p, B_STRETCH);
            off(p, B_STRETCH);
            SMinus(p, kSceneStretch);
        }
        SMinus(p, kSceneSound);
    } else {
        SMinus(p, kSceneMixer);
        if (change == SceneChange::Close) {
            FadeOut(p, B_MIXER);
            off(p, B_MIXER);
        }
    }
}

void stretchScene(Program& p, SceneChange change) {
    SofortAus(p, SofortKind::Normal);
    if (on(p, B_STRETCH) && change == SceneChange::Follow) {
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
        if (change == SceneChange::Close) {
            FadeOut(p, B_STRETCH);
            off(p, B_STRETCH);
        }
    }
}

// A base scene that changed: its picture, its looks and its objects. True when one did.
bool showBaseScene(Program& p) {
    Screen& s = p.screen;
    Startup& st = p.start;
    int base = 0;
    for (SceneBit bit : {kSceneHaupt, kSceneMatrix, kSceneEffect})
        if ((s.SceneMask & bit) && s.CurrentBaseScene != bit) base = bit;
    if (base == 0) return false;
    int sceneNumber = SceneNumberOfBit(base);
    drawBasePicture(p, sceneNumber);
    G_AInit(p, st.PictureDir + s.ScenePictures[size_t(sceneNumber)][1] + st.PictureSetLetter);
    s.CurrentBaseScene = base;
    s.CurrentPanel = 0;
    if (IsSceneVisible(p, kSceneEffect)) EffectsLoopChoiceOn(p);
    AktiviereElemente(p, s.CurrentBaseScene);
    PlayUpdate(p, PlayPhase::FeedOnly);
    if (IsSceneVisible(p, kSceneMatrix)) FadeToAlternate(p, B_HYPER);
    if (IsSceneVisible(p, kSceneEffect)) FadeToAlternate(p, B_EFFECTS);
    return true;
}

// A panel that changed: its picture (loaded once while it stays) and its objects. Gives the panel's
// scene number, 0 when none changed.
int showPanel(Program& p) {
    Screen& s = p.screen;
    Startup& st = p.start;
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
    if (!panelScene) return 0;
    std::string name = st.PictureDir + s.ScenePictures[size_t(panelScene)][0] + st.PictureSetLetter;
    if (Lower(Trim(s.PanelPicture.FileName)) != Lower(name)) {
        if (s.LoadedPictures[1].Handle >= 0) p.engine.AClose(s.LoadedPictures[1].Handle);
        s.PanelPicture = PictureRecord();
        s.PanelPicture.FileName = name;
        if (!p.engine.ALoad(s.PanelPicture)) s.PanelPicture.Handle = -1;
    }
    s.LoadedPictures[1] = s.PanelPicture;
    PlayUpdate(p, PlayPhase::FeedOnly);
    const auto& a = s.Objects[size_t(anchor)].Coords;
    Male(p, a[0], a[1], a[8], a[9], SlotPicture(p, 1), a[2], a[3]);
    PlayUpdate(p, PlayPhase::FeedOnly);
    AktiviereElemente(p, s.CurrentPanel);
    return panelScene;
}

// What the scenes now shown need beyond their pictures: the arrangement, the studios' controls,
// the transport's lights and the sliders.
void fillScenes(Program& p, bool full, int panelScene) {
    Screen& s = p.screen;
    Startup& st = p.start;
    bool mainShown = IsSceneVisible(p, kSceneHaupt), matrixShown = IsSceneVisible(p, kSceneMatrix);
    if (mainShown) Effektstop(p, EffectStop::Effekt);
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
    PlayUpdate(p, PlayPhase::FeedOnly);
    ReglerAktivieren(p);
    if (full && mainShown) ReglerSetAdderOf(p, R_HSCROLL, 667);
}

}  // namespace

void SzeneAktivieren(Program& p, Scene scene, SceneChange change) {
    Screen& s = p.screen;
    p.engine.RWaveParam(WaveParam::LongScreenWork, 1);  // a long screen operation starts
    WaitCursor(p);
    ++s.DrawDepth;
    BlendFertig(p);
    switch (scene) {
        case Scene::Matrixbild: matrixScene(p); break;
        case Scene::Effektbild: effectScene(p); break;
        case Scene::Hauptbild: mainScene(p); break;
        case Scene::Mixerbild: mixerScene(p, change); break;
        case Scene::TimeStretchbild: stretchScene(p, change); break;
        case Scene::Padbild: break;  // the pads have no scene of their own: only the panels below
    }
    // The sound groups are the default panel.
    if (!(s.SceneMask & (kSceneMixer | kSceneStretch | kSceneSound | kSceneMatrix))) SPlus(p, kSceneSound);
    bool full = showBaseScene(p);
    int panelScene = showPanel(p);
    fillScenes(p, full, panelScene);
    --s.DrawDepth;
    DefaultCursor(p);
    if (p.transport.Playing) p.engine.RWaveParam(WaveParam::LongScreenWork, 0);
}

void AktiviereGruppe(Program& p, int onr, bool umschalt, GroupChoice choice) {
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
        if (IsSceneVisible(p, kSceneStretch)) SzeneAktivieren(p, Scene::TimeStretchbild, SceneChange::Close);
        if (IsSceneVisible(p, kSceneMixer)) SzeneAktivieren(p, Scene::Mixerbild, SceneChange::Close);
    }
    if (!(choice == GroupChoice::Save && onr == previous)) ResetBrowserScroll(p);
    SButt(p, groupIndex(onr));
    --s.DrawDepth;
}

}  // namespace nubo
