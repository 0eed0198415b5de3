#pragma once
// Our audio engine: the real implementation of AudioEngine. The program's routines run on the UI
// thread and talk to the Mixer through its command queue (commands.h states the thread rules);
// the device pulls rendered sound through RenderOutput.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/capture.h"
#include "engine/audio/device.h"
#include "engine/audio/export_writer.h"
#include "engine/audio/mixer.h"
#include "engine/audio/recorder.h"
#include "engine/audio/take_writer.h"
#include "engine/audio/wave_cache.h"

namespace nubo {

class Engine : public AudioEngine, private RenderTarget {
public:
    // Without a device the engine renders only when asked (Render): tests and tools.
    // Without a capture device there is no input: ARecTest answers 0.
    explicit Engine(std::string tempDir, std::unique_ptr<AudioDevice> device = nullptr,
                    std::unique_ptr<CaptureDevice> capture = nullptr);
    ~Engine() override;

    void ATyp(int mode) override { mode_ = mode; }
    int ADevice(int) override { return 0; }
    int AInit() override;
    std::string AGetString(EngineFile f) override;
    void ASelectMic() override {}
    void ASetPfad(std::string& dir) override { sampleDir_ = dir; }
    int32_t ANummer() override { return kBuildNumber; }
    void AFenster() override {}
    int DStart(int) override { return 0; }
    int AMemory() override { return 0; }

    void AStop() override;
    void ADSoff() override;
    void AExit() override;
    void AEnd() override {}

    bool APlay(const PlayRequest& r) override;
    void AStart(int64_t limit) override;
    void APos(int64_t limit) override;
    void ASetFader(int, int) override {}
    int64_t AGetTime(EngineClock clock) override;
    void RTimer() override { pump(); }
    void DPlayUpdate() override { pump(); }
    void ASetCur(int) override {}

    void RWaveParam(WaveParam param, int index, int value) override;
    using AudioEngine::RWaveParam;
    void AMitte(int track, int mode) override;
    void ASetPitch(int p) override;
    void SetKeyLock(bool on) override;
    int ALautGet(int) override { return masterVolume_; }
    void ALautSet(int v) override;

    void SetVoiceParam(VoiceParam param, int value) override;
    void PlayMatrix(int position) override;
    void MatrixMode() override;
    void ArmVoiceTake() override;
    void EndVoiceTake() override;
    void WriteVoiceTo(const std::string& path) override;
    void SetKonvertMode(bool converting) override;
    void MetroSong(int tempo) override;
    bool RWaveLaden(const std::string& file, int mode, const MappedFile* archive, int64_t offset,
                    int64_t length) override;
    void RWaveStop() override;
    bool VoiceSounding() override { return mixer_.Voice().Sounding(); }

    int ARecTimer() override;
    int AGetInput() override { return inputLevel_; }
    void ARecInput(int level) override;
    int ARecTest(const std::string& path) override;
    void SetRecMode(bool on) override;
    void ARecDuplex(const std::string& mode) override;
    int ARecStop() override;
    int RecInputLevel() override;
    int ARecPegel() override;  // output level, 0-32767: the highest since the last ask
    using AudioEngine::ARecPegel;

    bool AExport(const std::string& file, int64_t bytes) override;
    std::vector<std::string> AExportLeftOut() override { return exportLeftOut_; }
    void AExportOptions(const ExportOptions& options) override { exportOptions_ = options; }
    Loudness AExportLoudness() override { return exportLoudness_; }
    bool RWavToTemp(const std::string& source, const std::string& temp, int mode, const MappedFile* archive,
                    int64_t offset, int64_t length, int flags) override;
    int64_t AWaveDauer(const std::string& file) override;
    int64_t BWaveDauer(const MappedFile* archive, int64_t offset) override;
    bool AWavePadded(const std::string& file) override;
    int64_t AGetFree(const std::string& path) override;

    // Renders the next frames (interleaved stereo float at the output rate) when no device of
    // its own pulls: tests, benchmarks, tools.
    void Render(float* out, int frames);
    const AudioDevice& Device() const { return *device_; }
    int OutputRate() const { return mixer_.OutputRate(); }
    bool Exporting() const { return export_.IsOpen(); }
    // Frames of the voice's live take on disk so far (ArmVoiceTake, then WriteVoiceTo), and
    // whether it lost frames or met a failing disk; the same for a take from the input.
    int64_t VoiceTakeFrames() const { return voiceTake_.Frames(); }
    bool VoiceTakeCutShort() const { return voiceTake_.CutShort(); }
    int64_t RecTakeFrames() const { return take_.Frames(); }
    // The live preview's stretch engine (benchmarks compare them); only while nobody renders.
    void StretchEngineKind(StretchStage::Kind kind) { mixer_.Voice().SetStretchKind(kind); }

    // The build number that selects the capable (mode 201) engine: this engine is that build.
    static constexpr int32_t kBuildNumber = 0x4E55424F;

    // A take is moved by this much against the song: for hardware whose latencies are reported
    // wrongly (positive: the take starts later in the input).
    void SetRecordOffsetMs(int ms) { recordOffsetMs_ = ms; }
    // Steady-clock nanoseconds; tests set a clock of their own to line up a take exactly.
    using NsClock = int64_t (*)(void*);
    void SetRecordClock(NsClock clock, void* context) {
        recordClock_ = clock;
        recordClockContext_ = context;
    }

private:
    enum class ExportState { None, Armed, Running, Complete, Abandoned };

    void RenderOutput(float* out, int frames) override;
    void noteTimelineStart(int frames);  // the render side: when a take's timeline began to sound
    bool openCapture();
    void closeCapture();
    int64_t recordNow() const;
    bool push(const Command& c);
    bool ownsRendering() const { return !device_->Realtime() || devicePaused_; }
    void pump();
    void exportRender(bool toTheEnd);
    void exportFinishTail();
    void pushLimit();
    void reacquireOutput();
    void assertUi() const;
    bool writeVoiceResult(const std::string& path);
    bool writeStretchResult(const std::string& path);
    int64_t exportFrames(int64_t timeline) const;
    bool playPiece(const PlayRequest& r);
    void freeVoiceSources();
    std::string resolve(const std::string& file) const;
    int64_t measuredLength(const std::string& path);  // AWaveDauer of what libsndfile decodes
    struct SoundFrames {
        const int16_t* data = nullptr;  // in place (an archive slice), or null when decoded
        int64_t frames = 0;
        int channels = 2;
        const CachedWave* decoded = nullptr;
    };
    bool findSound(const std::string& file, const MappedFile* archive, int64_t offset, int64_t length, SoundFrames& s);
    bool loadVoiceSource(const std::string& file, const MappedFile* archive, int64_t offset, int64_t length);
    void startVoiceTake(const std::string& path);
    void finishVoiceTake();
    bool takeReleased();
    void stretchParam(VoiceParam param, int value, bool song = false);

    std::string tempDir_;
    std::string sampleDir_;
    int mode_ = 0;
    int masterVolume_ = 26214;
    int pitch_ = kDefaultPitch;
    bool keyLock_ = false;
    std::unordered_map<std::string, int64_t> lengths_;  // by path, size and time: lengths found by decoding

    Mixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    bool deviceOpen_ = false;
    bool devicePaused_ = true;
    bool outputWanted_ = false;  // AInit ran and AExit did not: a released output is taken back
    std::thread::id uiThread_;
    WaveCache cache_;
    int64_t generation_ = 0;     // counts AStop calls: pieces of older generations are gone once cleared
    int64_t pushedPieces_ = 0;
    int32_t startSerial_ = 0;    // counts AStart calls; the time reads 0 until the mixer has taken the last
    int64_t wantedLimit_ = 0;    // the play limit the program asked for since the last AStop (frames)

    // The studio voice as the UI side knows it: its parameters, its source, and the decoded
    // sources it may still read (freed once the voice reports it let go of them).
    struct VoiceSource {
        std::string key;
        int64_t serial = 0;
        std::vector<int16_t> pcm;
    };
    int voiceValues_[kVoiceParamCount];
    const int16_t* voiceData_ = nullptr;
    int64_t voiceFrames_ = 0;
    int voiceChannels_ = 2;
    int64_t voiceSerial_ = 0;
    int32_t voiceStarts_ = 0;    // counts the voice's starts; its clock reads 0 until it has begun the last
    std::vector<VoiceSource> voiceSources_;

    // The voice's output written live: armed by ArmVoiceTake, opened by WriteVoiceTo and begun
    // with the voice's next start, ended by EndVoiceTake.
    TakeWriter voiceTake_;
    bool takeArmed_ = false;
    int32_t takeSerial_ = 0;     // the last VoiceTake command sent
    // The time stretch as the UI side knows it: a source loaded while converting (SetKonvertMode)
    // does not sound; a result in stretch mode is the source stretched offline (finer engine) to
    // the ratio's length. The metronome's click is read once from the temporary file the
    // program converted it into (AGetString(EngineFile::Metronome)) and kept for the engine's life.
    bool stretchMode_ = false;
    int stretchRegler_ = 16384;
    bool konvert_ = false;
    bool voiceHoldsSource_ = false;  // false after a silent load: a restart loads it
    int64_t voiceSourceSerial_ = 0;
    std::vector<int16_t> metroClick_;

    ExportWriter export_;
    ExportState exportState_ = ExportState::None;
    int64_t exportEnd_ = 0;      // timeline frames the export covers
    int64_t exportOut_ = 0;      // output frames the export should hold
    std::vector<std::string> exportLeftOut_;  // each sound once
    std::vector<float> exportBuf_;
    ExportOptions exportOptions_;  // for the next export
    Loudness exportLoudness_;      // of the last one

    // Recording. The take's writer lives here; the capture thread borrows it between ARecTest
    // and ARecStop (the device is paused before it is finished).
    std::unique_ptr<CaptureDevice> capture_;
    Recorder recorder_;
    TakeWriter take_;
    bool recArmed_ = false;      // ARecTest prepared a take that ARecStop has not ended
    bool recMode_ = false;       // SetRecMode(true): the next AStart begins the take
    bool startSent_ = false;     // that AStart came
    bool duplexTest_ = false;    // ARecDuplex("test"): answer as a half-duplex card
    int inputLevel_ = 16384;     // the input gain as the slider sets it; 16384 = unity
    int recordOffsetMs_ = 0;
    std::atomic<int32_t> recStartSerial_{0};  // the AStart whose first frame the take waits for
    NsClock recordClock_ = nullptr;
    void* recordClockContext_ = nullptr;
    std::chrono::steady_clock::time_point meterAsked_{}, lastOpenTry_{};
};

}  // namespace nubo
