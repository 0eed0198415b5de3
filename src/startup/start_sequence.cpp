#include "startup/start_sequence.h"

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "controls/sliders.h"
#include "dispatch/commands.h"
#include "dispatch/follow_ups.h"
#include "dispatch/scene_activation.h"
#include "library/archives.h"
#include "library/browser.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "dispatch/mix_commands.h"
#include "platform/files.h"
#include "platform/session_end.h"
#include "platform/test_points.h"
#include "platform/vkeys.h"
#include "dispatch/pointer_aids.h"
#include "playback/transport.h"
#include "program/program.h"
#include "program/texts.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/page_files.h"
#include "screen/scenes.h"
#include "screen/window.h"
#include "setup/setup_form.h"
#include "startup/command_line.h"
#include "startup/install_mode.h"
#include "startup/layout.h"
#include "startup/main_loop.h"
#include "studios/effects.h"

namespace nubo {

namespace {

// The logo pictures, kept from ShowLogo until they are closed before the page files load.
struct Logo {
    PictureRecord mask, picture;
};

void drawLogo(Program& p, Logo& logo) {
    Image& pic = p.platform.Picture();
    logo.mask.FileName = p.start.PictureDir + "nubo35" + p.start.PictureSetLetter;
    logo.picture.FileName = p.start.PictureDir + "nubo34" + p.start.PictureSetLetter;
    p.pictures.ALoad(logo.mask);
    p.pictures.ALoad(logo.picture);
    p.start.LogoShownTime = p.platform.GetClock().Now();
    for (auto [rec, rop] : {std::pair{&logo.mask, Rop::And}, std::pair{&logo.picture, Rop::Or}}) {
        const Image* img = p.pictures.PictureOf(rec->Handle);
        if (!img) continue;  // a missing picture leaves the window black
        int x = RoundHalfEven((p.start.ScreenWidthPx - img->w) / 2.0);
        int y = RoundHalfEven((p.start.ScreenHeightPx - img->h) / 2.0);
        Blit(pic, x, y, img->w, img->h, *img, 0, 0, rop);
    }
    p.platform.Invalidate(pic.bounds());
}

// The desktop session ends during the logo or the intro: nothing to keep yet, and nobody waits
// for the rest of the show.
bool introGoesOn(Startup& s) {
    if (SessionEnding()) s.IntroRunning = false;
    return s.IntroRunning;
}

// The intro: music and the intro scene's animation. Reports whether it played.
bool PlayIntro(Program& p) {
    Startup& s = p.start;
    WaitCursor(p);
    InitEngine(p);
    NullCursor(p);
    s.MasterVolume = p.engine.ALautGet(0);
    if (s.MasterVolume > 32767) s.MasterVolume = 32767;
    if (s.MasterVolume < 6000) {
        s.MasterVolume = 6000;
        p.engine.ALautSet(6000);
    }
    if (p.platform.ShiftState() & kShift) return false;
    DoEvents(p);
    DoEvents(p);
    p.engine.ASetFader(0, 0);
    // Without its music there is no intro to play.
    if (s.SkipIntro || !FileExists(s.ProgramDir + "dintro.zeb")) s.IntroRunning = false;
    Clock& clock = p.platform.GetClock();
    while (introGoesOn(s) && clock.Now() - s.LogoShownTime < 3900) {
        DoEvents(p);
        p.platform.WaitForEvent(10);
    }
    if (s.DirectXMode) {
        p.engine.AFenster();
        s.EngineStatus = p.engine.DStart(0);
        if (s.EngineStatus & 2) {
            p.dialogs.MsgBox(p.Text(M_DSTART_FAILED), p.Text(M_DSTART_FAILED_T), MsgButtons::Ok, MsgIcon::Warning);
            s.IntroRunning = false;
            return false;
        }
    }
    if (!introGoesOn(s)) return false;
    p.engine.AStart(10584000);
    TestPoint("intro");
    DoEvents(p);
    uint32_t started = clock.Now();
    for (int pass = 0; introGoesOn(s); ++pass) {
        int64_t t = p.engine.AGetTime(EngineClock::Mix);
        // The clock guard ends the intro even when no sound device advances the engine's time.
        if (t > 24600 || clock.Now() - started > 26000) break;
        if (pass % 4 == 0) p.engine.RTimer();
        p.gfx.GFX_IntroRefresh(t);
        p.platform.Invalidate(p.platform.Picture().bounds());  // the intro draws into the window's picture
        p.platform.Present();
        DoEvents(p);
        p.platform.WaitForEvent(5);
        if (!introGoesOn(s)) {
            p.engine.AStop();
            break;
        }
    }
    return true;
}

void ShowMainScene(Program& p) {
    Startup& s = p.start;
    SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Follow);
    SetSliderAndState(p, R_MASTER, s.MasterVolume);
    SetSliderAndState(p, R_MASTER2, s.MasterVolume);
    SetSliderAndState(p, R_INPUT, p.engine.AGetInput());
    p.platform.Invalidate(p.platform.Picture().bounds());
    const int meterObjects[3] = {P_INMETER, P_HYPMETER, P_FXMETER};
    for (int i = 0; i < 3; ++i) {
        const auto& c = p.screen.Objects[size_t(meterObjects[i])].Coords;
        p.transport.VolBar[i] = p.gfx.GFX_VolBarInit(c[0] + s.OriginX, c[1] + s.OriginY, c[8], c[9]);
    }
    LoadSliderPicture(p);
    ResetView(p);
    InstallOverlay(p);
}

}  // namespace

// The logo's sound goes through the engine's own output, the one device every sound of the
// program shares: the output opens here already (InitEngine finds it open) and the file plays as
// one piece from time 0.
void StartLogoSound(Program& p) {
    Startup& s = p.start;
    std::string file = s.ProgramDir + "logo.wav";
    if (!s.IntroRunning || s.LogoSoundPlaying || !FileExists(file)) return;
    int64_t bytes = p.engine.AWaveDauer(file);
    if (bytes <= 0) return;
    p.engine.AInit();
    PlayRequest sound;
    sound.Source = 99;
    sound.FileName = file;
    sound.Gain = 256;  // Dauer 0: to its end
    if (!p.engine.APlay(sound)) return;
    p.engine.ASetFader(0, 0);
    p.engine.AStart(bytes);
    s.LogoSoundPlaying = true;
    s.LogoSoundEnds = p.platform.GetClock().Now() + uint32_t(bytes * 10 / kBytesPer10Ms);
}

void StopLogoSound(Program& p) {
    if (!p.start.LogoSoundPlaying) return;
    p.start.LogoSoundPlaying = false;
    p.engine.AStop();
}

bool CheckIntroKeys(Program& p) {
    Startup& s = p.start;
    Platform& pf = p.platform;
    // Take pending events so the asynchronous key state is current.
    InputEvent e;
    while (pf.PollEvent(e)) {
        if (e.kind == InputEvent::Close) {
            s.IntroRunning = false;
            return true;
        }
    }
    // The desktop session ends during the intro: nothing to keep yet, end now.
    if (SessionEnding()) {
        s.IntroRunning = false;
        return true;
    }
    // Each asks (and so resets) its own key: all three are asked every time.
    bool click = pf.KeyPressedSinceLastAsk(vk::LButton);
    bool ret = pf.KeyPressedSinceLastAsk(vk::Return);
    bool space = pf.KeyPressedSinceLastAsk(vk::Space);
    if (click || ret || space) {
        StopLogoSound(p);
        WaitCursor(p);
        s.IntroRunning = false;
    }
    if (pf.KeyPressedSinceLastAsk(vk::Escape)) {
        s.IntroRunning = false;
        StopLogoSound(p);
        DefaultCursor(p);
        int answer = p.dialogs.MsgBox(p.Text(M_QUIT) + "\r\r" + p.Text(M_QUIT_QUESTION), p.Text(M_TITLE), MsgButtons::YesNo);
        if (answer == IdYes) {
            WaitCursor(p);
            return true;
        }
        NullCursor(p);
    }
    return false;
}

void FLoad1(Program& p) {
    Startup& s = p.start;
    s.StartDir = s.ProgramDir = WithSlash(s.StartDir.empty() ? ExecutableDir() : s.StartDir);
    std::string dir = ProgramDirFromCommand(s.StartCommand);
    if (!dir.empty()) s.ProgramDir = dir;
    LoadTextTable(p);
    s.BaseDir = s.ProgramDir.size() > 10 ? s.ProgramDir.substr(0, s.ProgramDir.size() - 10) : "";
    s.RootDir = s.BaseDir + "nubo/";
    // Our engine is the capable build, and its sound and drawing need nothing more.
    if (p.engine.ANummer() == kCapableEngineBuild) {
        s.DirectXMode = true;
        p.engine.ATyp(201);
    } else {
        p.dialogs.MsgBox(p.Text(M_FALLBACK_ENGINE), p.Text(M_FALLBACK_ENGINE_T), MsgButtons::Ok, MsgIcon::Warning);
        p.engine.ATyp(200);
    }
    s.ColourClass = 32000;  // every display here is true colour
    s.LargeFonts = 0;
    p.platform.ScreenSize(s.ScreenWidthPx, s.ScreenHeightPx);
    ApplyLayout(p);
}

void FLoad2(Program& p) {
    p.gfx.GFX_SetActiveWindow(&p.platform.Picture());
    Laden(p);
    for (const auto& [key, text] : p.screen.DialogTexts) p.dialogs.DLG_SetKey(key, text);
}

void InitEngine(Program& p) {
    Startup& s = p.start;
    if (s.EngineReady) return;
    p.engine.ATyp(3);
    p.engine.ADevice(0);
    s.EngineStatus = p.engine.AInit();
    p.gfx.GFX_AnimationSwapInit(400, 400);
    s.EngineTempFile0 = p.engine.AGetString(EngineFile::Take);
    s.EngineTempFile1 = p.engine.AGetString(EngineFile::Spare);
    s.EngineTempFile14 = p.engine.AGetString(EngineFile::HyperSound);
    s.EngineTempFile2 = p.engine.AGetString(EngineFile::Metronome);
    p.engine.ASelectMic();
    p.dialogs.UI_CallBack([&p](const std::string& path) { PreviewFile(p, path); });
    if (s.EngineStatus & 1) {
        if (p.dialogs.MsgBox(p.Text(M_NO_DEVICE), p.Text(M_NO_DEVICE_T), MsgButtons::YesNo, MsgIcon::Warning) != IdNo) {
            s.QuitRequested = true;  // any answer but no ends the program
            return;
        }
    }
    if (s.EngineStatus & 0x20) {
        DefaultCursor(p);
        p.dialogs.MsgBox(p.Text(M_ENGINE_WARN), p.Text(M_ENGINE_WARN_T), MsgButtons::Ok, MsgIcon::Warning);
        WaitCursor(p);
    }
    // The logo's sound plays on the engine's timeline, which the reset below clears: let it end
    // first (a click or a key ends it sooner, as it skips the intro).
    Clock& clock = p.platform.GetClock();
    if (s.LogoSoundPlaying) TestPoint("logo");
    while (s.LogoSoundPlaying && introGoesOn(s) && int32_t(clock.Now() - s.LogoSoundEnds) < 0) {
        DoEvents(p);
        p.platform.WaitForEvent(10);
    }
    StopLogoSound(p);
    p.engine.ASetPfad(s.SampleDir);
    p.engine.AStop();
    p.engine.AMitte(0, 0);
    p.engine.RWaveParam(WaveParam::TrackVolume, 0, 26214);
    p.engine.ASetFader(0, 0);
    // The music is decoded when queued: only for an intro still to play.
    if (s.IntroRunning && !s.SkipIntro) {
        PlayRequest intro;
        intro.Track = 0;
        intro.Gain = 99;
        intro.FileName = s.ProgramDir + "dintro.zeb";
        intro.Source = 99;
        intro.Flags = 256;
        p.engine.APlay(intro);
    }
    InitSampleBlocks(p);
    s.EngineReady = 1;
}

void Activate(Program& p) {
    Startup& s = p.start;
    WaitCursor(p);
    ResetBrowserList(p);
    SetSliderAndState(p, R_VSCROLL, 32767);
    SetSoundGroupAndSortMode(p, 0, kSortImport);
    ShowMainScene(p);
    RedrawBarDisplay(p);
    ClearArrangement(p);
    SetNumberRanges(p);
    LoadZEBs(p);
    RebuildImportOrder(p);
    sorting(p, false);
    SetPixelWidths(p);
    // An installation's library file names its own sample folder, with the cache archive.
    p.engine.ASetPfad(s.SampleDir);
    OpenArchives(p, s.RootDir + "zeb/l_demo20", InstalledCacheArchive(p));
    SetNumberRanges(p);
    StartMix(p);
    s.ActivationComplete = true;
    TestPoint("main screen");
    DefaultCursor(p);
}

void FActivate(Program& p) {
    Startup& s = p.start;
    if (!s.FirstActivation) return;
    s.FirstActivation = false;
    WaitCursor(p);
    s.SampleDir = s.RootDir + "zeb/";
    InstallOnFirstStart(p, ExecutableDir() + "nubo");
    s.SampleDir = s.RootDir + "zeb/";  // until the library file names the installation's
    p.engine.ASetPfad(s.SampleDir);
    bool played = PlayIntro(p);
    // Ended during the intro: the main loop's first pass ends the program, without a main screen.
    if (s.QuitRequested || SessionEnding()) return;
    if (played && s.EngineReady) {
        p.gfx.GFX_IntroRefresh(-1);
        for (int i = 0; i < 950 && p.gfx.GFX_IntroRefresh(-1) != 0; ++i) {
            // Each step of the closing fade is shown for a frame.
            p.platform.Invalidate(p.platform.Picture().bounds());
            p.platform.Present();
            p.platform.GetClock().Sleep(16);
        }
        p.gfx.GFX_IntroClose();
    }
    p.engine.AStop();
    if (s.EngineReady) {
        s.IntroRunning = false;
        WaitCursor(p);
        Activate(p);
        WaitCursor(p);
        OKlick(p, B_TRACK16, 1, 0, 0, 0);
        for (int obj : {B_PAT1, B_CHAIN1, L_READY, L_TSLOOP}) p.screen.SetState(obj, 1);
        RestoreStudioLoopChoices(p);
        ShowActive(p, B_TRACK16);
        p.screen.SetState(B_TRACK16, 1);
        ZeigeWindow(p);
    }
    DefaultCursor(p);
}

int Main(Program& p) {
    Startup& s = p.start;
    Platform& pf = p.platform;
    s.IntroRunning = true;
    for (int key : {int(vk::LButton), vk::Return, vk::Space, vk::Escape}) pf.KeyPressedSinceLastAsk(key);
    s.WindowsDir = ConfigDir();
    s.TempDir = PrivateRuntimeDir();
    s.FirstActivation = true;
    p.mix.Settings.KeyLock = ReadKeyLockSetting(p);

    FLoad1(p);
    if (!pf.ClaimSingleCopy(s.TempDir)) return 0;  // the running copy comes to the front
    if (!pf.OpenWindow(p.Text(M_TITLE), s.ScreenWidthPx, s.ScreenHeightPx)) return 1;

    auto finish = [&] {
        pf.CloseWindow();
        pf.GetClock().Sleep(40);
        return s.ExitStatus;
    };
    if (CheckIntroKeys(p)) return finish();

    if ((pf.ShiftState() & kShift) || SkipsIntro(s.StartCommand) || s.SetupMode != 0) {
        s.SkipIntro = true;
        s.IntroRunning = false;
        pf.ShowWindow();
        FLoad2(p);
        if (CheckIntroKeys(p)) return finish();
        // Install or uninstall mode: the form first; an installation goes on into the program.
        if (s.SetupMode == 3) {
            DefaultCursor(p);
            TestPoint("uninstall form");
            RunUninstallForm(p);
            return finish();
        }
        if (s.SetupMode == 1) {
            DefaultCursor(p);
            TestPoint("setup form");
            if (!RunSetupForm(p, ExecutableDir() + "nubo")) return finish();
            s.SetupMode = 0;
        }
        FActivate(p);
    } else {
        Logo logo;
        drawLogo(p, logo);
        StartLogoSound(p);
        ZeigeWindow(p);
        if (CheckIntroKeys(p)) return finish();
        p.pictures.AClose(logo.mask.Handle);
        p.pictures.AClose(logo.picture.Handle);
        FLoad2(p);
        if (CheckIntroKeys(p)) return finish();
        ZeigeWindow(p);
        FActivate(p);
    }
    if (!s.QuitRequested) RunMainLoop(p);
    return finish();
}

}  // namespace nubo
