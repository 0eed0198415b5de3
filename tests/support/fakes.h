#pragma once
// Fakes for program tests: a platform with a manual clock and a scripted event queue, an audio
// engine and a graphics library that record the calls they get, and a Program built on them.
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/gfx/graphics.h"
#include "engine/ui/dialogs.h"
#include "platform/platform.h"
#include "program/program.h"

namespace nubo::test {

class ManualClock : public Clock {
public:
    uint32_t now = 1000;
    uint32_t Now() override { return now; }
    void Sleep(uint32_t ms) override { now += ms; }
};

// Text is drawn as solid boxes 7 pixels per character, 12 high: measurable and visible in pixels.
class FakePlatform : public Platform {
public:
    int screenW = 1280, screenH = 960;
    Image picture;
    std::deque<InputEvent> events;
    ManualClock clock;
    bool windowOpen = false, shown = false;
    int raised = 0;
    CursorKind cursor = CursorKind::Default;
    std::vector<CursorKind> cursorHistory;
    bool otherCopyRunning = false;
    int shiftState = 0;
    bool keysDown[256] = {};
    bool keysPressed[256] = {};
    std::vector<std::string> opened;
    std::vector<FontSpec> drawnFonts;  // with drawnTexts
    uint32_t waitStep = 5;  // WaitForEvent advances the manual clock by this much
    uint32_t lastWait = 0;  // what the last WaitForEvent asked for

    void ScreenSize(int& w, int& h) override { w = screenW; h = screenH; }
    bool OpenWindow(const std::string&, int w, int h) override {
        picture = Image(w, h);
        windowOpen = true;
        return true;
    }
    void ShowWindow() override { shown = true; }
    void RaiseWindow() override { ++raised; }
    void MinimiseWindow() override {}
    void CloseWindow() override { windowOpen = false; }
    Image& Picture() override { return picture; }
    void Invalidate(const Rect&) override {}
    void SetOverlay(Overlay) override {}
    void Present() override {}
    bool PollEvent(InputEvent& e) override {
        if (events.empty()) return false;
        e = events.front();
        events.pop_front();
        return true;
    }
    std::function<void()> onWait;  // called at every WaitForEvent: once per main-loop pass
    void WaitForEvent(uint32_t ms) override {
        lastWait = ms;
        clock.now += std::min(ms, waitStep);
        if (onWait) onWait();
    }
    bool KeyDown(int v) override { return v >= 0 && v < 256 && keysDown[v]; }
    bool KeyPressedSinceLastAsk(int v) override {
        if (v < 0 || v >= 256) return false;
        bool was = keysPressed[v] || keysDown[v];
        keysPressed[v] = false;
        return was;
    }
    int ShiftState() override { return shiftState; }
    void PointerPosition(int& x, int& y) override { x = pointerX; y = pointerY; }
    void SetPointerPosition(int x, int y) override { pointerX = x; pointerY = y; }
    int DrawText(Image& dst, int x, int y, const std::string& t, const FontSpec& f, uint32_t c, const Rect* clip) override {
        drawnTexts.push_back(t);
        drawnFonts.push_back(f);
        int w = 7 * int(t.size());
        Fill(dst, {x, y, w, 12}, c, clip);
        return w;
    }
    int MeasureText(const std::string& t, const FontSpec&, int* h) override {
        if (h) *h = 12;
        return 7 * int(t.size());
    }
    void SetCursor(CursorKind k) override { cursor = k; cursorHistory.push_back(k); }
    bool LoadCursor(CursorKind, const std::string&) override { return true; }
    Clock& GetClock() override { return clock; }
    bool ClaimSingleCopy(const std::string&) override { return !otherCopyRunning; }
    bool OpenWithDesktop(const std::string& p) override {
        opened.push_back(p);
        return openSucceeds;
    }
    bool openSucceeds = true;  // false: no handler (no browser) on this desktop
    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(const std::string& t) override { clipboard = t; }
    std::string clipboard;

    int pointerX = 0, pointerY = 0;
    std::vector<std::string> drawnTexts;  // every text drawn, in order
};

// An RWaveParam call as the engine got it.
struct WaveParamCall {
    WaveParam param;
    int index, value;
    bool operator==(const WaveParamCall&) const = default;
};
// A SetVoiceParam call as the engine got it.
struct VoiceParamCall {
    VoiceParam param;
    int value;
    bool operator==(const VoiceParamCall&) const = default;
};
const char* WaveParamName(WaveParam p);

// Records every call as a line "Name(args)"; returns configurable values. The typed calls are
// also kept as they came (waveParams, voiceParams), for tests that check their arguments.
class RecordingEngine : public AudioEngine {
public:
    std::vector<std::string> calls;
    std::vector<WaveParamCall> waveParams;
    std::vector<VoiceParamCall> voiceParams;
    std::vector<PlayRequest> played;
    int initStatus = 0;
    int masterVolume = 26214;
    int recStatus = 0;
    int64_t time = 0;
    std::string tempDir;  // AGetString names files here when set

    bool Called(const std::string& prefix) const;
    size_t IndexOf(const std::string& prefix) const;  // first call starting so; npos if none

    void ATyp(int m) override { log("ATyp(" + std::to_string(m) + ")"); }
    int ADevice(int) override { log("ADevice"); return 0; }
    int AInit() override { log("AInit"); return initStatus; }
    std::string AGetString(EngineFile f) override {
        log("AGetString(" + std::to_string(int(f)) + ")");
        return tempDir.empty() ? "" : tempDir + "eng" + std::to_string(int(f)) + ".tmp";
    }
    void ASelectMic() override { log("ASelectMic"); }
    void ASetPfad(std::string& d) override { log("ASetPfad(" + d + ")"); }
    int32_t ANummer() override { return 0x4E55424F; }
    void AFenster() override { log("AFenster"); }
    int DStart(int) override { log("DStart"); return 0; }
    int AMemory() override { return 0; }
    void AStop() override { log("AStop"); }
    void ADSoff() override { log("ADSoff"); }
    void AExit() override { log("AExit"); }
    void AEnd() override { log("AEnd"); }
    bool APlay(const PlayRequest& r) override { played.push_back(r); log("APlay(" + std::to_string(r.SampleNo) + ")"); return true; }
    void AStart(int64_t l) override { log("AStart(" + std::to_string(l) + ")"); }
    void APos(int64_t l) override { log("APos(" + std::to_string(l) + ")"); }
    void ASetFader(int, int) override { log("ASetFader"); }
    int64_t AGetTime(EngineClock) override { return time; }
    void RTimer() override {}
    void DPlayUpdate() override {}
    void ASetCur(int) override {}
    using AudioEngine::RWaveParam;
    void RWaveParam(WaveParam param, int index, int value) override {
        waveParams.push_back({param, index, value});
        log(std::string("RWaveParam(") + WaveParamName(param) + "," + std::to_string(index) + "," + std::to_string(value) + ")");
    }
    bool WaveParamSet(WaveParam param, int index, int value) const;  // the call came
    void AMitte(int t, int m) override { log("AMitte(" + std::to_string(t) + "," + std::to_string(m) + ")"); }
    void ASetPitch(int p) override { log("ASetPitch(" + std::to_string(p) + ")"); }
    void SetKeyLock(bool on) override { log(std::string("SetKeyLock(") + (on ? "1" : "0") + ")"); }
    int ALautGet(int) override { return masterVolume; }
    void ALautSet(int v) override { log("ALautSet(" + std::to_string(v) + ")"); }
    void SetVoiceParam(VoiceParam param, int value) override {
        voiceParams.push_back({param, value});
        log(std::string("SetVoiceParam(") + VoiceParamName(param) + "," + std::to_string(value) + ")");
    }
    bool VoiceParamSet(VoiceParam param, int value) const;  // the call came
    void PlayMatrix(int position) override { log("PlayMatrix(" + std::to_string(position) + ")"); }
    void MatrixMode() override { log("MatrixMode"); }
    void ArmVoiceTake() override { log("ArmVoiceTake"); }
    void EndVoiceTake() override { log("EndVoiceTake"); }
    void WriteVoiceTo(const std::string& path) override {
        log("WriteVoiceTo(" + path + ")");
        if (resultBytes > 0) std::ofstream(path, std::ios::binary) << std::string(size_t(resultBytes) + 44, '\0');
    }
    int64_t resultBytes = 0;  // WriteVoiceTo writes a file of this many sound bytes when set
    void SetKonvertMode(bool on) override { log(std::string("SetKonvertMode(") + (on ? "1" : "0") + ")"); }
    void MetroSong(int tempo) override { log("MetroSong(" + std::to_string(tempo) + ")"); }
    bool RWaveLaden(const std::string& f, int mode, const MappedFile*, int64_t offset, int64_t length) override {
        log("RWaveLaden(" + f + "," + std::to_string(mode) + "," + std::to_string(offset) + "," + std::to_string(length) + ")");
        return !voiceLoadFails;
    }
    void RWaveStop() override { log("RWaveStop"); }
    bool RWavToTemp(const std::string& source, const std::string& temp, int, const MappedFile*, int64_t offset,
                    int64_t length, int) override {
        log("RWavToTemp(" + source + "," + temp + "," + std::to_string(offset) + "," + std::to_string(length) + ")");
        return !wavToTempFails;
    }
    bool wavToTempFails = false;
    bool voiceLoadFails = false;
    int ARecTimer() override { return recStatus; }
    int AGetInput() override { return 16000; }
    int ARecPegel() override { return 1; }
    // Recording: ARecTest answers recTestResult; ARecStop writes the take to the prepared file
    // (takeBytes of sound after a 44-byte header; none when negative) and answers recStopStatus.
    int recTestResult = 2, recStopStatus = 0, recLevel = 0;
    int64_t takeBytes = 302400;
    std::string recPath;
    int ARecTest(const std::string& path) override {
        log("ARecTest(" + path + ")");
        recPath = recTestResult ? path : "";
        return recTestResult;
    }
    void SetRecMode(bool on) override { log(std::string("SetRecMode(") + (on ? "1" : "0") + ")"); }
    void ARecDuplex(const std::string& m) override { log("ARecDuplex(" + m + ")"); }
    int ARecStop() override;
    int RecInputLevel() override { return recLevel; }
    bool AExport(const std::string& f, int64_t b) override {
        log("AExport(" + f + "," + std::to_string(b) + ")");
        return !exportFails;
    }
    bool exportFails = false;
    // A wave file's length: its size less a 44-byte header; 0 when it is missing.
    int64_t AWaveDauer(const std::string& f) override;
    int64_t BWaveDauer(const MappedFile*, int64_t) override { return 0; }
    int64_t freeMb = 100000;
    int64_t AGetFree(const std::string&) override { return freeMb; }

private:
    void log(std::string s) { calls.push_back(std::move(s)); }
};

class RecordingGraphics : public Graphics {
public:
    std::vector<std::string> calls;
    int introFrames = 0;  // GFX_IntroRefresh returns non-zero this many times
    Image sampleSurface;

    void GFX_SetActiveWindow(Image*) override { calls.push_back("GFX_SetActiveWindow"); }
    Image* GFX_SampleInit(int th, int w, int, int, int, const std::string&, int) override {
        calls.push_back("GFX_SampleInit");
        sampleSurface = Image(w, th);
        return &sampleSurface;
    }
    int GFX_SampleAddTexturePair(const std::string&, const std::string&, const std::string&, int, int, int) override {
        calls.push_back("GFX_SampleAddTexturePair");
        return 0;
    }
    struct Block {
        int pixelWidth;
        std::string name, name2;
    };
    std::vector<Block> blocks;  // every block drawn, with the name lines it was given
    void GFX_SampleZeichne(int, int, int w, const std::string& n, const std::string& n2, int, int) override {
        blocks.push_back({w, n, n2});
    }
    void GFX_SampleZeichneSel(int, int, int w, const std::string& n, const std::string& n2, int, int) override {
        blocks.push_back({w, n, n2});
    }
    void GFX_SampleClose() override { calls.push_back("GFX_SampleClose"); }
    int GFX_VolBarInit(int, int, int, int) override { calls.push_back("GFX_VolBarInit"); return 0; }
    void GFX_VolBarDraw(int, int, Image&) override {}
    void GFX_VolBarClose() override { calls.push_back("GFX_VolBarClose"); }
    int GFX_AnimationSwapInit(int, int) override { calls.push_back("GFX_AnimationSwapInit"); return 1; }
    void GFX_AnimationPhase(Image&, const Image&, int, int, int, int, int, int, int, int, int) override {}
    void GFX_IntroSetKey(const std::string&, int, int, const int[8]) override {}
    int GFX_IntroRefresh(int64_t) override { return introFrames > 0 ? introFrames-- : 0; }
    void GFX_IntroClose() override { calls.push_back("GFX_IntroClose"); }
};

// A Program over the fakes, with its own temporary folders removed at the end of the test.
struct TestProgram {
    FakePlatform platform;
    RecordingEngine engine;
    RecordingGraphics gfx;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> p;
    std::string dir;  // a fresh folder for this test

    TestProgram();
    ~TestProgram();
    Program& operator*() { return *p; }
    Program* operator->() { return p.get(); }
};

// A fresh empty folder under the system's temporary folder, ending with "/".
std::string MakeTempDir();
void RemoveTree(const std::string& dir);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace nubo::test
