#include "engine/audio/engine.h"

#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/engine_detail.h"
#include "engine/audio/wave_entry.h"
#include "platform/files.h"
#include "platform/mapped_file.h"

// The engine's start, transport, mix settings, shutdown and pictures. The studio voice, the
// recorder and export live in engine_voice.cpp, engine_recording.cpp and engine_export.cpp.
namespace nubo {

void engine_detail::prefault(const uint8_t* begin, const uint8_t* end) {
    static const long page = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
    if (end <= begin) return;
    uintptr_t a = reinterpret_cast<uintptr_t>(begin) & ~uintptr_t(page - 1);
    ::madvise(reinterpret_cast<void*>(a), size_t(end - reinterpret_cast<const uint8_t*>(a)), MADV_WILLNEED);
    volatile uint8_t sink = 0;
    for (const uint8_t* p = begin; p < end; p += page) sink = sink + *p;
    sink = sink + *(end - 1);
}

using namespace engine_detail;

Engine::Engine(std::string tempDir, std::unique_ptr<AudioDevice> device, std::unique_ptr<CaptureDevice> capture)
    : tempDir_(std::move(tempDir)),
      device_(device ? std::move(device) : std::make_unique<OfflineDevice>()),
      uiThread_(std::this_thread::get_id()),
      exportBuf_(size_t(kExportChunk) * 2),
      capture_(std::move(capture)) {
    for (int p = 0; p < kVoiceParamCount; ++p) voiceValues_[p] = mixer_.Voice().Value(p);
    mixer_.SetVoiceTake(&voiceTake_);
}

Engine::~Engine() {
    // The capture thread lets go of the take before it goes.
    closeCapture();
    take_.Abandon();
    ADSoff();
    export_.Discard();
}

void Engine::assertUi() const {
    assert(std::this_thread::get_id() == uiThread_ && "engine routine called off the UI thread");
}

// The device is opened here. Without a sound card the program still runs: the SDL device falls
// back to SDL's dummy driver itself; when nothing opens at all, a silent device paced by the clock
// keeps the time running.
int Engine::AInit() {
    assertUi();
    if (deviceOpen_) return 0;
    if (!device_->Open(*this)) {
        std::fprintf(stderr, "nubo: no audio output could be opened; playing silently\n");
        device_ = std::make_unique<OfflineDevice>(true);
        device_->Open(*this);
    }
    deviceOpen_ = true;
    outputWanted_ = true;
    // A running export renders at the timeline rate on this thread; the device waits for its end.
    if (exportState_ == ExportState::None) {
        mixer_.SetOutputRate(device_->Rate());
        device_->Resume();
        devicePaused_ = false;
    }
    return 0;
}

// Stop releases the output (ADSoff) so that other programs may use the sound card; the next start
// of anything that sounds takes it back here, or the program would stay silent until restarted.
void Engine::reacquireOutput() {
    if (outputWanted_ && !deviceOpen_) AInit();
}

// The engine's working files live in the private temporary folder and are removed at shutdown.
std::string Engine::AGetString(EngineFile f) {
    if (tempDir_.empty()) return "";
    switch (f) {
        case EngineFile::Take:
        case EngineFile::Spare:
        case EngineFile::Metronome:
        case EngineFile::HyperSound: return tempDir_ + "nbeng" + std::to_string(int(f)) + ".tmp";
    }
    return "";
}

bool Engine::push(const Command& c) {
    if (mixer_.Push(c)) return true;
    // A full queue while nobody else renders (no device, an export): apply it here and retry.
    if (!ownsRendering()) return false;
    mixer_.ApplyPending();
    return mixer_.Push(c);
}

// The device's thread; the UI thread only when the device has none of its own.
void Engine::RenderOutput(float* out, int frames) {
    assert((!device_->Realtime() || std::this_thread::get_id() != uiThread_) && "realtime device rendering on the UI thread");
    mixer_.Render(out, frames, Mixer::Mode::Live);
    noteTimelineStart(frames);
}

void Engine::Render(float* out, int frames) {
    assertUi();
    assert(ownsRendering() && exportState_ == ExportState::None);
    mixer_.Render(out, frames, Mixer::Mode::Live);
    noteTimelineStart(frames);
}

void Engine::pump() {
    assertUi();
    if (exportState_ == ExportState::Running || exportState_ == ExportState::Complete) {
        exportRender(false);
        return;
    }
    if (exportState_ == ExportState::None && deviceOpen_ && !devicePaused_) device_->Pump();
    // The input opened for the meter closes once the meter is no longer read.
    if (capture_ && capture_->IsOpen() && !recArmed_ && std::chrono::steady_clock::now() - meterAsked_ > std::chrono::seconds(2))
        closeCapture();
}

// ---- Transport -----------------------------------------------------------------------------

bool Engine::APlay(const PlayRequest& r) {
    assertUi();
    if (playPiece(r)) return true;
    // An export that cannot play a piece is missing a sound: the command line names it.
    if (exportState_ == ExportState::Armed || exportState_ == ExportState::Running) {
        std::string name = !r.FileName.empty() ? r.FileName
                           : r.Archive || r.SourceArchive
                               ? (r.Archive ? r.Archive : r.SourceArchive)->Path() + " (the entry at byte " + std::to_string(r.Offset) + ")"
                               : "sample " + std::to_string(r.SampleNo);
        if (std::find(exportLeftOut_.begin(), exportLeftOut_.end(), name) == exportLeftOut_.end() && exportLeftOut_.size() < 100)
            exportLeftOut_.push_back(name);
    }
    return false;
}

bool Engine::playPiece(const PlayRequest& r) {
    reacquireOutput();
    if (r.Track < 0 || r.Track >= Mixer::kTracks || r.Dauer < 0 || r.sprung < 0) return false;
    if (pushedPieces_ - mixer_.RetiredPieces() >= Mixer::kMaxPieces) return false;
    const int64_t cleared = mixer_.ClearedGeneration();

    cmd::Play c;
    c.track = r.Track;
    c.gain = float(std::max(r.Gain, 0)) / 256.0f;
    const MappedFile* archive = nullptr;
    bool fromFile = (r.Flags & 256) != 0 || r.Source == 99;
    if (!fromFile) {
        if (r.Source == 1)
            archive = r.SourceArchive;
        else if (r.Source == 2 || r.Source == 3 || r.Source == 4 || r.Source == 5 || r.Source == 6 || r.Source == 9)
            archive = r.Archive;
        else
            return false;
        if (!archive || !archive->Data()) return false;
        // The whole entry must lie inside the archive; no read outside the mapping.
        if (r.Offset < 0 || r.ByteLength <= 0 || uint64_t(r.Offset) > archive->Size() ||
            uint64_t(r.ByteLength) > archive->Size() - uint64_t(r.Offset))
            return false;
        WaveData w = FindWaveData(archive->Data(), archive->Size(), r.Offset, r.ByteLength);
        if (!w.valid()) return false;
        bool aligned = (reinterpret_cast<uintptr_t>(w.pcm) & 1) == 0;
        if (w.sampleRate == 44100 && w.bitsPerSample == 16 && (w.channels == 1 || w.channels == 2) && aligned) {
            c.data = reinterpret_cast<const int16_t*>(w.pcm);
            c.channels = w.channels;
            c.frames = w.bytes / (2 * w.channels);
        } else {
            // Another format: decoded once into the cache.
            std::string key = archive->Path() + "@" + std::to_string(reinterpret_cast<uintptr_t>(archive->Data())) + ":" +
                              std::to_string(r.Offset);
            const CachedWave* cw = cache_.Memory(key, archive->Data() + r.Offset, size_t(r.ByteLength), generation_, cleared);
            if (!cw) return false;
            c.data = cw->pcm.data();
            c.channels = 2;
            c.frames = cw->frames;
        }
    } else {
        std::string path = ToNativePath(r.FileName);
        if (!path.empty() && path[0] != '/' && !FileExists(path) && !sampleDir_.empty()) path = ToNativePath(sampleDir_) + path;
        const CachedWave* cw = cache_.File(path, generation_, cleared);
        if (!cw) return false;
        c.data = cw->pcm.data();
        c.channels = 2;
        c.frames = cw->frames;
    }

    int64_t zeit = r.zeitpos, dauer = r.Dauer, sprung = r.sprung;
    if (zeit < 0) {  // starts before time 0: what lies before it is skipped
        sprung -= zeit;
        if (dauer > 0) dauer = std::max<int64_t>(dauer + zeit, 1);
        zeit = 0;
    }
    c.start = framesOf(zeit);
    c.from = framesOf(sprung);
    // Dauer 0 plays the sound to its end (a wave file's preview, the intro).
    c.end = dauer > 0 ? framesOf(zeit + dauer) : c.start + std::max<int64_t>(c.frames - c.from, 0);
    if (archive && c.from < c.frames) {
        const uint8_t* first = reinterpret_cast<const uint8_t*>(c.data + c.from * c.channels);
        int64_t n = std::min(c.end - c.start, c.frames - c.from);
        prefault(first, first + n * c.channels * 2);
    }
    if (!push(c)) return false;
    ++pushedPieces_;
    return true;
}

void Engine::pushLimit() {
    bool capped = exportState_ == ExportState::Armed || exportState_ == ExportState::Running;
    push(cmd::Pos{capped ? std::min(wantedLimit_, exportEnd_) : wantedLimit_});
}

void Engine::AStart(int64_t limit) {
    assertUi();
    reacquireOutput();
    wantedLimit_ = std::max(wantedLimit_, framesOf(limit));
    cmd::Start c;
    c.serial = ++startSerial_;
    if (recMode_ && recArmed_ && !startSent_) {
        recStartSerial_.store(c.serial, std::memory_order_release);
        startSent_ = true;
    }
    if (exportState_ == ExportState::Armed) exportState_ = ExportState::Running;
    bool capped = exportState_ == ExportState::Running;
    c.limit = capped ? std::min(wantedLimit_, exportEnd_) : wantedLimit_;
    push(c);
}

void Engine::APos(int64_t limit) {
    assertUi();
    int64_t f = framesOf(limit);
    if (f <= wantedLimit_) return;
    wantedLimit_ = f;
    pushLimit();
}

void Engine::AStop() {
    assertUi();
    if (exportState_ == ExportState::Running) {
        // Everything up to the export's end is queued: finish it now. Otherwise it was cut short.
        if (wantedLimit_ >= exportEnd_)
            exportRender(true);
        else
            exportState_ = ExportState::Abandoned;
    }
    push(cmd::Stop{generation_++});
    wantedLimit_ = 0;
}

int64_t Engine::AGetTime(EngineClock clock) {
    assertUi();
    if (clock == EngineClock::Voice) {
        // Until the voice has begun the last start, the time is that start's 0, not the old sound's.
        if (mixer_.Voice().StartSerial() != voiceStarts_) return 0;
        return mixer_.Voice().ClockFrames() * 1000 / mixer_.OutputRate();
    }
    pump();
    // Until the mixer has taken the last AStart, the time is that start's 0, not the old run's.
    if (mixer_.StartSerial() != startSerial_) return 0;
    return mixer_.HeardFrames() * 10 / 441;  // frames / 44.1 = bytes / 176.4
}

// ---- Mix settings ----------------------------------------------------------------------------

void Engine::RWaveParam(WaveParam param, int index, int value) {
    assertUi();
    switch (param) {
        case WaveParam::TrackVolume:
            if (index < 0 || index >= Mixer::kTracks) return;
            push(cmd::TrackVolume{index, std::clamp(value, 0, 32767)});
            return;
        case WaveParam::Step:
            if (index < 0 || index >= StepSequencer::kSteps) return;
            push(cmd::VoiceStep{index, value});
            return;
        case WaveParam::ChainLength: push(cmd::VoiceStep{StepSequencer::kChainEntry, value}); return;
        case WaveParam::Scale: push(cmd::VoiceStep{StepSequencer::kScaleEntry, value}); return;
        case WaveParam::LongScreenWork: return;  // the mixer runs on its own thread and needs no warning
    }
}

void Engine::AMitte(int track, int mode) {
    assertUi();
    if (track < 0 || track >= Mixer::kTracks) return;
    push(cmd::TrackMode{track, mode});
}

void Engine::ASetPitch(int p) {
    assertUi();
    pitch_ = p;
    push(cmd::Pitch{p, nullptr, keyLock_});
}

void Engine::SetKeyLock(bool on) {
    assertUi();
    keyLock_ = on;
    push(cmd::Pitch{pitch_, nullptr, keyLock_});
}

void Engine::ALautSet(int v) {
    assertUi();
    masterVolume_ = std::clamp(v, 0, 32767);
    push(cmd::Master{masterVolume_});
}

int Engine::ARecPegel() {
    if (mixer_.Voice().Sounding()) return mixer_.Voice().TakePeak();
    return mixer_.TakePeak();
}

// ---- Shutdown --------------------------------------------------------------------------------

void Engine::ADSoff() {
    if (!recArmed_) closeCapture();
    if (!deviceOpen_) return;
    device_->Pause();
    device_->Close();
    deviceOpen_ = false;
    devicePaused_ = true;
}

void Engine::AExit() {
    outputWanted_ = false;
    if (recArmed_) ARecStop();
    closeCapture();
    if (exportState_ != ExportState::None) AExport("", 0);
    ADSoff();
    // Nobody renders any more: the mixer lets go of every piece before the sound behind it goes.
    mixer_.Reset();
    cache_.Clear();
}

int64_t Engine::AGetFree(const std::string& path) { return FreeMegabytes(path); }

}  // namespace nubo
