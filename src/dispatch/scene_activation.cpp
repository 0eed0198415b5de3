// Scene activation: which pictures, panels and controls a scene change brings, and the choice of
// a sound group. It reaches into every panel, so it stands at the top with the dispatcher.
#include "dispatch/scene_activation.h"

#include <cctype>

#include "screen/scenes.h"
#include "arrangement/view.h"
#include "controls/sliders.h"
#include "library/browser.h"
#include "playback/transport.h"
#include "dispatch/commands.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "screen/status_text.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "studios/effects.h"

namespace nubo {

namespace {

bool is(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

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
    p.engine.RWaveParam(50, 1);  // a long screen operation starts
    WaitCursor(p);
    ++s.DrawDepth;
    BlendFertig(p);

    if (is(befehl, "Matrixbild")) {
        SofortAus(p, "");
        for (int obj : {670, 669, 671}) off(p, obj);
        stopMix(p, "effekt");
        if (on(p, 11)) {
            for (int bit : {16, 8, 2, 64, 4, 1}) SMinus(p, bit);
            SPlus(p, 32);
            off(p, 9);
            off(p, 13);
        } else {
            SMinus(p, 32);
            SPlus(p, 1);
        }
    } else if (is(befehl, "Effektbild")) {
        SofortAus(p, "");
        stopMix(p, "immer");
        if (on(p, 13)) {
            for (int bit : {4, 32, 1}) SMinus(p, bit);
            SPlus(p, 64);
            off(p, 11);
            off(p, 9);
        } else {
            SMinus(p, 64);
            SPlus(p, 1);
        }
    } else if (is(befehl, "Hauptbild")) {
        SofortAus(p, "");
        stopMix(p, "effekt");
        SPlus(p, 1);
        for (int bit : {4, 32, 64}) SMinus(p, bit);
        for (int obj : {11, 9, 13}) off(p, obj);
    } else if (is(befehl, "Mixerbild")) {
        if (on(p, 17) && neuerZustand != 2) {
            SPlus(p, 8);
            if (IsSceneVisible(p, 16) || on(p, 15)) {
                FadeOut(p, 15);
                off(p, 15);
                SMinus(p, 16);
            }
            SMinus(p, 2);
        } else {
            SMinus(p, 8);
            if (neuerZustand == 2) {
                FadeOut(p, 17);
                off(p, 17);
            }
        }
    } else if (is(befehl, "TimeStretchbild")) {
        SofortAus(p, "");
        if (on(p, 15) && neuerZustand != 2) {
            SPlus(p, 16);
            // The mirror of the mixer's rule: the mixer closes when it shows or its button is on.
            if (IsSceneVisible(p, 8) || on(p, 17)) {
                FadeOut(p, 17);
                SMinus(p, 8);
                off(p, 17);
            }
            SMinus(p, 2);
        } else {
            SMinus(p, 16);
            if (neuerZustand == 2) {
                FadeOut(p, 15);
                off(p, 15);
            }
        }
    }

    if (!(s.SceneMask & (8 | 16 | 2 | 32))) SPlus(p, 2);  // the sound groups are the default panel

    int base = 0, sceneNumber = 0;
    if ((s.SceneMask & 1) && s.CurrentBaseScene != 1) base = 1, sceneNumber = 1;
    if ((s.SceneMask & 32) && s.CurrentBaseScene != 32) base = 32, sceneNumber = 6;
    if ((s.SceneMask & 64) && s.CurrentBaseScene != 64) base = 64, sceneNumber = 7;
    bool full = base != 0;
    if (full) {
        drawBasePicture(p, sceneNumber);
        G_AInit(p, st.PictureDir + s.ScenePictures[size_t(sceneNumber)][1] + st.PictureSetLetter);
        s.CurrentBaseScene = base;
        s.CurrentPanel = 0;
        if (IsSceneVisible(p, 64)) EffectsLoopChoiceOn(p);
        AktiviereElemente(p, s.CurrentBaseScene);
        PlayUpdate(p, 2);
        if (IsSceneVisible(p, 32)) FadeToAlternate(p, 11);
        if (IsSceneVisible(p, 64)) FadeToAlternate(p, 13);
    }

    int panelScene = 0, anchor = 0;
    if ((s.SceneMask & 8) && s.CurrentPanel != 8) {
        s.CurrentPanel = 8;
        FadeToAlternate(p, 17);
        panelScene = 4, anchor = 237;
    }
    if ((s.SceneMask & 16) && s.CurrentPanel != 16) {
        s.CurrentPanel = 16;
        FadeToAlternate(p, 15);
        panelScene = 5, anchor = 307;
    }
    if ((s.SceneMask & 2) && s.CurrentPanel != 2) {
        s.CurrentPanel = 2;
        panelScene = 2, anchor = 349;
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

    bool mainShown = IsSceneVisible(p, 1), matrixShown = IsSceneVisible(p, 32);
    if (mainShown) Effektstop(p, "effekt");
    if (!IsSceneVisible(p, 16)) StretchPanelLeft(p);
    if (IsSceneVisible(p, 2) && (full || panelScene == 2) && st.ActivationComplete)
        SButt(p, s.GroupButton >= 45 && s.GroupButton <= 54 ? s.GroupButton - 45 : s.GroupButton - 218);
    if (full && mainShown) {
        SetupArrangementView(p, 75);
        if (p.transport.Playing) {
            int cb = p.transport.CursorBar;
            p.arrangement.FirstVisibleBar = cb < 9 ? 0 : cb - 8;
            p.transport.RedBar = cb;
            AlleSpurenNeu(p);
            ZSpuren(p);
        }
    } else if (full && matrixShown) {
        SetupArrangementView(p, 315);
    }
    if (full && mainShown && st.ActivationComplete) {
        AlleSpurenNeu(p);
        ZSpuren(p);
    }
    if (full && (s.SceneMask & (1 | 32 | 4 | 64))) {
        RedrawBarDisplay(p);
        Textanzeige(p, "Mix", upper(p.mix.MixName));
    }
    if (p.transport.Playing && !matrixShown) {
        ShowActive(p, 37);
        if (p.transport.LoopOn) ShowActive(p, 29);
    }
    if (full && IsSceneVisible(p, 64)) {
        SetupKeyboard(p);
        ShowEffectsSample(p);
    }
    if (IsSceneVisible(p, 16)) {
        Textanzeige(p, "TimeStretchOrginal", "");
        Textanzeige(p, "TimeStretchZiel", "");
    }
    if (full && matrixShown) {
        SetupLedMatrix(p);
        OpenHyperGenerator(p);
    }
    if (IsSceneVisible(p, 16)) StretchPanelShown(p);
    PlayUpdate(p, 2);
    ReglerAktivieren(p);
    if (full && mainShown) ReglerSetAdderOf(p, 77, 667);
    --s.DrawDepth;
    DefaultCursor(p);
    if (p.transport.Playing) p.engine.RWaveParam(50, 0);
}

void AktiviereGruppe(Program& p, int onr, bool umschalt, std::string_view mode) {
    Screen& s = p.screen;
    int previous = s.GroupButton;
    s.GroupButton = onr;
    ++s.DrawDepth;
    s.GroupBlinkBase = p.platform.GetClock().Now();
    bool fades = IsSceneVisible(p, 2) || IsSceneVisible(p, 16);
    for (int b = 45; b <= 54; ++b) {
        if (b == onr) continue;
        if (s.State(b) == 1 && fades) FadeOut(p, b);
        s.SetState(b, 0);
    }
    s.SetState(onr, 1);
    if (umschalt) {
        if (IsSceneVisible(p, 16)) SzeneAktivieren(p, "TimeStretchbild", 2);
        if (IsSceneVisible(p, 8)) SzeneAktivieren(p, "Mixerbild", 2);
    }
    if (!(Lower(mode) == "save" && onr == previous)) ResetBrowserScroll(p);
    SButt(p, onr >= 45 && onr <= 54 ? onr - 45 : onr - 218);
    --s.DrawDepth;
}

}  // namespace nubo
