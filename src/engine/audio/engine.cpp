#include "engine/audio/engine.h"

#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/float_env.h"
#include "engine/audio/pcm.h"
#include "engine/audio/time_stretch.h"
#include "engine/audio/wave_entry.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/session_end.h"

namespace nubo {

namespace {

constexpr int kExportChunk = 4096;
constexpr auto kPumpBudget = std::chrono::milliseconds(20);

// Byte positions of 44.1 kHz 16-bit stereo output to frames. Ends are converted from the end
// byte, so pieces that meet in bytes meet in frames.
int64_t framesOf(int64_t bytes) { return bytes >= 0 ? bytes / 4 : -((-bytes + 3) / 4); }

// Reads one byte of every page of a piece's range on this thread, so the audio thread never
// waits for the disk behind a mapped archive.
void prefault(const uint8_t* begin, const uint8_t* end) {
    static const long page = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
    if (end <= begin) return;
    uintptr_t a = reinterpret_cast<uintptr_t>(begin) & ~uintptr_t(page - 1);
    ::madvise(reinterpret_cast<void*>(a), size_t(end - reinterpret_cast<const uint8_t*>(a)), MADV_WILLNEED);
    volatile uint8_t sink = 0;
    for (const uint8_t* p = begin; p < end; p += page) sink = sink + *p;
    sink = sink + *(end - 1);
}

}  // namespace

Engine::Engine(std::string tempDir, std::unique_ptr<AudioDevice> device, std::unique_ptr<CaptureDevice> capture)
    : tempDir_(std::move(tempDir)),
      device_(device ? std::move(device) : std::make_unique<OfflineDevice>()),
      uiThread_(std::this_thread::get_id()),
      exportBuf_(size_t(kExportChunk) * 2),
      exportPcm_(size_t(kExportChunk) * 2),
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
std::string Engine::AGetString(int k) {
    if (tempDir_.empty()) return "";
    switch (k) {
        case 0: return tempDir_ + "nbeng0.tmp";
        case 1: return tempDir_ + "nbeng1.tmp";
        case 2: return tempDir_ + "nbeng2.tmp";
        case 14: return tempDir_ + "nbeng14.tmp";
        default: return "";
    }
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

    Command c;
    c.kind = Command::Play;
    c.track = int16_t(r.Track);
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
            c.channels = uint8_t(w.channels);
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
    Command c;
    c.kind = Command::Pos;
    c.start = capped ? std::min(wantedLimit_, exportEnd_) : wantedLimit_;
    push(c);
}

void Engine::AStart(int64_t limit) {
    assertUi();
    reacquireOutput();
    wantedLimit_ = std::max(wantedLimit_, framesOf(limit));
    Command c;
    c.kind = Command::Start;
    c.value = ++startSerial_;
    if (recMode_ && recArmed_ && !startSent_) {
        recStartSerial_.store(c.value, std::memory_order_release);
        startSent_ = true;
    }
    if (exportState_ == ExportState::Armed) exportState_ = ExportState::Running;
    bool capped = exportState_ == ExportState::Running;
    c.start = capped ? std::min(wantedLimit_, exportEnd_) : wantedLimit_;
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
    Command c;
    c.kind = Command::Stop;
    c.start = generation_++;
    push(c);
    wantedLimit_ = 0;
}

int64_t Engine::AGetTime(int k) {
    assertUi();
    if (k == 4) {
        // Until the voice has begun the last start, the time is that start's 0, not the old sound's.
        if (mixer_.Voice().StartSerial() != voiceStarts_) return 0;
        return mixer_.Voice().ClockFrames() * 1000 / mixer_.OutputRate();
    }
    if (k != 0) return 0;
    pump();
    // Until the mixer has taken the last AStart, the time is that start's 0, not the old run's.
    if (mixer_.StartSerial() != startSerial_) return 0;
    return mixer_.HeardFrames() * 10 / 441;  // frames / 44.1 = bytes / 176.4
}

// ---- Mix settings ----------------------------------------------------------------------------

void Engine::RWaveParam(int n, int v) {
    assertUi();
    if (n >= 60 && n < 60 + Mixer::kTracks) {
        Command c;
        c.kind = Command::TrackVolume;
        c.track = int16_t(n - 60);
        c.value = std::clamp(v, 0, 32767);
        push(c);
    }
    // 100-163 the hyper generator's steps, 164 its chain length, 165 its scale.
    if (n >= 100 && n <= 100 + StepSequencer::kScaleEntry) {
        Command c;
        c.kind = Command::VoiceStep;
        c.track = int16_t(n - 100);
        c.value = v;
        push(c);
    }
    // 50 announces long screen work; the mixer runs on its own thread and needs no warning.
}

void Engine::AMitte(int track, int mode) {
    assertUi();
    if (track < 0 || track >= Mixer::kTracks) return;
    Command c;
    c.kind = Command::TrackMode;
    c.track = int16_t(track);
    c.value = mode;
    push(c);
}

void Engine::ASetPitch(int p) {
    assertUi();
    pitch_ = p;
    Command c;
    c.kind = Command::Pitch;
    c.value = p;
    push(c);
}

void Engine::ALautSet(int v) {
    assertUi();
    masterVolume_ = std::clamp(v, 0, 32767);
    Command c;
    c.kind = Command::Master;
    c.value = masterVolume_;
    push(c);
}

int Engine::ARecPegel() {
    if (mixer_.Voice().Sounding()) return mixer_.Voice().TakePeak();
    return mixer_.TakePeak();
}

// ---- Studio voice ----------------------------------------------------------------------------

void Engine::REffekt(const std::string& name, int value) {
    assertUi();
    if (strcasecmp(name.c_str(), "RecMode") == 0) {  // the next start of the mix begins the prepared take
        recMode_ = value != 0;
        return;
    }
    if (value == -123) {
        // After "RecordAn" the file receives what the voice plays from its next start on (the
        // sequence's first step); otherwise one pass of its sound, rendered offline.
        if (takeArmed_)
            startVoiceTake(name);
        else
            writeVoiceResult(name);
        takeArmed_ = false;
        return;
    }
    if (strcasecmp(name.c_str(), "RecordAn") == 0 || strcasecmp(name.c_str(), "RecordAus") == 0) {
        finishVoiceTake();
        takeArmed_ = strcasecmp(name.c_str(), "RecordAn") == 0;
        return;
    }
    const bool playMatrix = strcasecmp(name.c_str(), "PlayMatrix") == 0;
    if (playMatrix || strcasecmp(name.c_str(), "MatrixMode") == 0) {
        Command c;
        c.kind = playMatrix ? Command::VoicePlayMatrix : Command::VoiceMatrixMode;
        c.value = value;
        push(c);
        return;
    }
    if (stretchParam(name, value)) return;
    int param = VoiceParamByName(name);
    if (param < 0) return;  // the parameters of studios this engine does not run yet
    voiceValues_[param] = param == kTaste ? std::clamp(value, 0, 25) : std::clamp(value, 0, 32767);
    Command c;
    c.kind = Command::VoiceParam;
    c.track = int16_t(param);
    c.value = voiceValues_[param];
    push(c);
}

// The render side holds the take writer between a VoiceTake on and its off; the writer may only
// close or start again once it has let go. With nobody else rendering that is at once; a running
// device takes the command within a block or two.
bool Engine::takeReleased() {
    if (ownsRendering()) return true;
    for (int i = 0; i < 250 && mixer_.TakeSerial() != takeSerial_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return mixer_.TakeSerial() == takeSerial_;
}

void Engine::startVoiceTake(const std::string& path) {
    finishVoiceTake();
    reacquireOutput();  // the take is written at the rate the output runs at
    if (!takeReleased() || !voiceTake_.Start(ToNativePath(path), mixer_.OutputRate(), 2)) return;
    Command c;
    c.kind = Command::VoiceTake;
    c.value = 1;
    c.start = ++takeSerial_;
    if (!push(c)) voiceTake_.Abandon();
}

// The take is completed under its name: all of it, or what was written before a write failed.
void Engine::finishVoiceTake() {
    if (!voiceTake_.Running()) return;
    Command c;
    c.kind = Command::VoiceTake;
    c.value = 0;
    c.start = ++takeSerial_;
    push(c);
    takeReleased();
    voiceTake_.Finish();
}

bool Engine::stretchParam(const std::string& name, int value) {
    if (strcasecmp(name.c_str(), "KonvertMode") == 0) {
        konvert_ = value != 0;
        return true;
    }
    const bool song = strcasecmp(name.c_str(), "MetroSong") == 0;
    int param = song ? kMetroStart : StretchParamByName(name.data(), name.size());
    if (param < 0) return false;
    if (param == kStretchMode) stretchMode_ = value != 0;
    if (param == kStretchRegler) stretchRegler_ = std::clamp(value, 1, 4 * 32767);
    if (param == kMetroStart && metroClick_.empty()) {
        const CachedWave* w = cache_.File(ToNativePath(AGetString(2)), generation_, mixer_.ClearedGeneration());
        if (!w || w->frames <= 0) return true;  // no click prepared: nothing to click
        metroClick_ = w->pcm;
        Command c;
        c.kind = Command::VoiceClick;
        c.data = metroClick_.data();
        c.frames = w->frames;
        c.channels = 2;
        if (!push(c)) {
            metroClick_.clear();
            return true;
        }
    }
    Command c;
    c.kind = song ? Command::VoiceMetroSong : Command::VoiceParam;
    c.track = int16_t(param);
    c.value = param == kStretchRegler ? stretchRegler_ : value;
    push(c);
    return true;
}

void Engine::freeVoiceSources() {
    int64_t floor = mixer_.Voice().SourceFloor();
    std::erase_if(voiceSources_, [&](const VoiceSource& v) { return v.serial < floor; });
}

bool Engine::RWaveLaden(const std::string& file, int mode, const MappedFile* archive, int64_t offset, int64_t length) {
    assertUi();
    reacquireOutput();
    freeVoiceSources();
    if (mode == 123 && file.empty()) {
        if (!voiceData_) return false;
        Command c;
        c.kind = Command::VoiceRestart;
        if (!voiceHoldsSource_) {  // loaded while converting: the voice never got it
            c.kind = Command::VoiceLoad;
            c.data = voiceData_;
            c.frames = voiceFrames_;
            c.channels = uint8_t(voiceChannels_);
            c.start = voiceSourceSerial_;
        }
        c.value = voiceStarts_ + 1;
        if (!push(c)) return false;
        ++voiceStarts_;
        voiceHoldsSource_ = true;
        return true;
    }
    if (loadVoiceSource(file, archive, offset, length)) return true;
    // A sequence playing on goes silent rather than keep the sound before.
    Command c;
    c.kind = Command::VoiceLoad;
    c.start = ++voiceSerial_;
    c.value = voiceStarts_;
    push(c);
    return false;
}

// A source that cannot be loaded leaves none: no restart or result brings back the one before.
bool Engine::loadVoiceSource(const std::string& file, const MappedFile* archive, int64_t offset, int64_t length) {
    voiceData_ = nullptr;
    voiceFrames_ = 0;
    const int64_t serial = ++voiceSerial_;
    SoundFrames sound;
    if (!findSound(file, archive, offset, length, sound)) return false;
    const int16_t* data = sound.data;
    int64_t frames = sound.frames;
    int channels = sound.channels;
    const CachedWave* decoded = sound.decoded;
    std::string key;
    if (!data) {
        if (!decoded || decoded->frames <= 0) return false;
        // A conversion keeps nothing of a damaged file: what plays of it is not the loop it was.
        if (konvert_ && decoded->cutShort) return false;
        // The voice reads a copy of its own: the cache may drop an entry once the mix let go of it.
        // The cache's key names the file's content (its size and time), so a file rewritten under
        // the same name (the hyper generator's prepared sound) is copied afresh.
        key = decoded->key;
        if (voiceSources_.empty() || voiceSources_.back().key != key || voiceSources_.back().pcm.size() != decoded->pcm.size())
            voiceSources_.push_back(VoiceSource{key, serial, decoded->pcm});
        voiceSources_.back().serial = serial;
        data = voiceSources_.back().pcm.data();
        frames = decoded->frames;
        channels = 2;
    }
    Command c;
    c.kind = Command::VoiceLoad;
    // Converting: the source is only the result's; the voice stays as it is.
    if (konvert_) c.kind = Command::VoiceStop;
    c.data = data;
    c.frames = frames;
    c.channels = uint8_t(channels);
    c.start = serial;
    c.value = voiceStarts_ + 1;
    if (!push(c)) return false;
    if (!konvert_) ++voiceStarts_;
    voiceHoldsSource_ = !konvert_;
    voiceSourceSerial_ = serial;
    voiceData_ = data;
    voiceFrames_ = frames;
    voiceChannels_ = channels;
    return true;
}

// The frames of a wave file or an archive slice: straight from the archive when they are 44.1 kHz
// 16-bit (prefaulted, so the audio thread never waits for the disk), else decoded by the cache.
bool Engine::findSound(const std::string& file, const MappedFile* archive, int64_t offset, int64_t length,
                       SoundFrames& s) {
    s = SoundFrames{};
    if (!archive) {
        s.decoded = cache_.File(resolve(file), generation_, mixer_.ClearedGeneration());
        return s.decoded && s.decoded->frames > 0;
    }
    if (!archive->Data() || offset < 0 || length <= 0 || uint64_t(offset) > archive->Size() ||
        uint64_t(length) > archive->Size() - uint64_t(offset))
        return false;
    WaveData w = FindWaveData(archive->Data(), archive->Size(), offset, length);
    if (!w.valid()) return false;
    bool aligned = (reinterpret_cast<uintptr_t>(w.pcm) & 1) == 0;
    if (w.sampleRate == 44100 && w.bitsPerSample == 16 && (w.channels == 1 || w.channels == 2) && aligned) {
        s.data = reinterpret_cast<const int16_t*>(w.pcm);
        s.channels = w.channels;
        s.frames = w.bytes / (2 * w.channels);
        prefault(w.pcm, w.pcm + s.frames * s.channels * 2);
        return s.frames > 0;
    }
    const std::string key = archive->Path() + "@" + std::to_string(reinterpret_cast<uintptr_t>(archive->Data())) + ":" +
                            std::to_string(offset);
    s.decoded = cache_.Memory(key, archive->Data() + offset, size_t(length), generation_, mixer_.ClearedGeneration());
    return s.decoded && s.decoded->frames > 0;
}

std::string Engine::resolve(const std::string& file) const {
    std::string path = ToNativePath(file);
    if (!path.empty() && path[0] != '/' && !FileExists(path) && !sampleDir_.empty()) path = ToNativePath(sampleDir_) + path;
    return path;
}

void Engine::RWaveStop() {
    assertUi();
    Command c;
    c.kind = Command::VoiceStop;
    push(c);
}

// The voice's sound as it plays now, rendered offline at 44.1 kHz: one pass of the source at the
// key, after a first pass that fills the effects' memory when it loops, so that the result loops
// as seamlessly as the voice did. Written in place only when complete.
bool Engine::writeVoiceResult(const std::string& path) {
    StandardFloatScope standard;
    if (!voiceData_ || voiceFrames_ <= 0) return false;
    if (stretchMode_) return writeStretchResult(ToNativePath(path));
    StudioVoice v;
    for (int p = 0; p < kVoiceParamCount; ++p) v.Set(p, voiceValues_[p]);
    v.Load(voiceData_, voiceFrames_, voiceChannels_, 1);
    const int64_t pass = std::min<int64_t>(v.PassFrames(), kMaxWaveFrames);
    ExportWriter out;
    if (pass <= 0 || !out.Open(ToNativePath(path), pass)) return false;
    std::vector<float> buf(size_t(kExportChunk) * 2);
    std::vector<int16_t> pcm(buf.size());
    for (int round = voiceValues_[kLoopMode] ? 0 : 1; round < 2; ++round)
        for (int64_t done = 0; done < pass;) {
            int n = int(std::min<int64_t>(kExportChunk, pass - done));
            std::fill(buf.begin(), buf.begin() + 2 * n, 0.0f);
            v.Render(buf.data(), n);
            if (round == 1) {
                ToPcm16(buf.data(), pcm.data(), size_t(n) * 2);
                if (!out.Write(pcm.data(), n)) return false;
            }
            done += n;
            if (SessionEnding()) return false;  // no result: the program is ending
        }
    return out.Commit();
}

// The stretched source at the finer engine, offline: as long as the ratio makes it, and when
// that is within a sixteenth of a bar of whole 140 BPM bars, exactly those bars. A tempo read
// from a length is a whole number, so a loop converted to the song's tempo comes out a hair off
// its bars; exact bars loop in the arrangement without a gap.
bool Engine::writeStretchResult(const std::string& path) {
    constexpr int64_t kBar = 75600;  // frames
    const double ratio = double(stretchRegler_) / 16384.0;
    int64_t want = std::min<int64_t>(std::llround(double(voiceFrames_) * ratio), kMaxWaveFrames);
    int64_t bars = (want + kBar / 2) / kBar;
    if (bars >= 1 && std::llabs(want - bars * kBar) <= kBar / 16) want = bars * kBar;
    if (want <= 0) return false;
    std::vector<int16_t> stereo;
    const int16_t* src = voiceData_;
    if (voiceChannels_ == 1) {
        stereo.resize(size_t(voiceFrames_) * 2);
        for (int64_t i = 0; i < voiceFrames_; ++i) stereo[size_t(2 * i)] = stereo[size_t(2 * i + 1)] = voiceData_[i];
        src = stereo.data();
    }
    // A long loop takes seconds at this quality: the end of the session stops it (no result).
    std::vector<int16_t> pcm = StretchToLength(src, voiceFrames_, want, [](int) { return !SessionEnding(); });
    if (int64_t(pcm.size()) != want * 2) return false;
    ExportWriter out;
    return out.Open(path, want) && out.Write(pcm.data(), want) && out.Commit();
}

// The sound of a file or an archive slice, as the voice would read it, into a wave of its own.
bool Engine::RWavToTemp(const std::string& source, const std::string& temp, int, const MappedFile* archive,
                        int64_t offset, int64_t length, int) {
    assertUi();
    const std::string target = ToNativePath(temp);
    if (target.empty()) return false;
    RemoveFile(target);  // an old conversion never stands in for a failed one
    cache_.Forget(target);  // nor does its decoding, whatever the new file's size and time
    if (!archive && !FileExists(resolve(source))) return false;
    SoundFrames sound;
    if (!findSound(source, archive, offset, length, sound)) return false;
    const int16_t* data = sound.decoded ? sound.decoded->pcm.data() : sound.data;
    const int64_t frames = sound.decoded ? sound.decoded->frames : sound.frames;
    const int channels = sound.decoded ? 2 : sound.channels;
    // The engine's working files are the user's alone, like the rest of the private folder.
    ExportWriter out;
    if (!out.Open(target, frames, FileAccess::Private)) return false;
    std::vector<int16_t> stereo(size_t(kExportChunk) * 2);
    for (int64_t done = 0; done < frames;) {
        const int n = int(std::min<int64_t>(kExportChunk, frames - done));
        const int16_t* from = data + done * channels;
        if (channels == 1)
            for (int f = 0; f < n; ++f) stereo[size_t(2 * f)] = stereo[size_t(2 * f + 1)] = from[f];
        else
            std::copy(from, from + 2 * n, stereo.begin());
        if (!out.Write(stereo.data(), n)) return false;
        done += n;
    }
    return out.Commit();
}

// ---- Recording -------------------------------------------------------------------------------

int64_t Engine::recordNow() const {
    if (recordClock_) return recordClock_(recordClockContext_);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Render side. The block whose rendering applied the awaited start holds the timeline's first
// frame, OutputSinceStart frames before its end; the device plays the block after what it holds.
void Engine::noteTimelineStart(int frames) {
    int32_t want = recStartSerial_.load(std::memory_order_acquire);
    if (want == 0 || mixer_.StartSerial() != want) return;
    const int64_t ahead = int64_t(device_->LatencyFrames()) + frames - mixer_.OutputSinceStart();
    recorder_.TimelineHeardAt(recordNow() + ahead * 1000000000 / std::max(mixer_.OutputRate(), 1));
    recStartSerial_.compare_exchange_strong(want, 0, std::memory_order_acq_rel);
}

bool Engine::openCapture() {
    if (!capture_) return false;
    if (capture_->IsOpen()) return true;
    if (!capture_->Open(recorder_)) return false;
    recorder_.Prepare(capture_->Rate(), capture_->LatencyFrames());
    recorder_.SetGain(inputLevel_);
    capture_->Resume();
    return true;
}

void Engine::closeCapture() {
    if (capture_ && capture_->IsOpen()) capture_->Close();
}

void Engine::ARecInput(int level) {
    inputLevel_ = std::clamp(level, 0, 32767);
    recorder_.SetGain(inputLevel_);
}

void Engine::ARecDuplex(const std::string& mode) { duplexTest_ = mode == "test"; }

// The take is written at the rate that makes it last, at the mix tempo, as long as it was played
// along: at 150 BPM four seconds of input fill 150/140 x four seconds of the timeline.
int Engine::ARecTest(const std::string& path) {
    assertUi();
    if (recArmed_) ARecStop();
    if (!openCapture()) return 0;
    const double tempo = TempoFromPitch(pitch_);
    const int rate = int(std::lround(capture_->Rate() * 140.0 / tempo));
    if (!take_.Start(ToNativePath(path), rate, 2)) return 0;
    meterAsked_ = std::chrono::steady_clock::now();
    recorder_.Arm(&take_, int64_t(recordOffsetMs_) * 1000000);
    recArmed_ = true;
    startSent_ = false;
    return duplexTest_ || !deviceOpen_ || !device_->Audible() ? 1 : 2;
}

int Engine::ARecTimer() {
    if (!recArmed_) return 0;
    bool lost = capture_ && capture_->Lost();
    return take_.CutShort() || lost ? 0x10 : 0;
}

int Engine::ARecStop() {
    assertUi();
    if (!recArmed_) return 0;
    const bool lost = capture_ && capture_->Lost();
    if (capture_ && capture_->IsOpen()) capture_->Pause();
    recorder_.Disarm();
    recStartSerial_.store(0, std::memory_order_release);
    TakeWriter::Result r = take_.Finish();
    recArmed_ = false;
    startSent_ = false;
    // A device that went away is closed; the one still there goes on feeding the meter.
    if (lost) closeCapture();
    else if (capture_ && capture_->IsOpen()) capture_->Resume();
    meterAsked_ = std::chrono::steady_clock::now();
    return r.cutShort || lost ? 0x10 : 0;
}

// Reading the meter keeps the input open; an input that does not open is tried again now and then.
int Engine::RecInputLevel() {
    auto now = std::chrono::steady_clock::now();
    meterAsked_ = now;
    if (!capture_) return 0;
    if (!capture_->IsOpen()) {
        if (now - lastOpenTry_ < std::chrono::seconds(3)) return 0;
        lastOpenTry_ = now;
        if (!openCapture()) return 0;
    }
    return recorder_.TakeLevel();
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

// ---- Export ----------------------------------------------------------------------------------

// Export renders on this thread while the device is paused: as fast as the transport queues
// pieces, up to the play limit, never past the export's end.
bool Engine::AExport(const std::string& file, int64_t bytes) {
    assertUi();
    if (file.empty()) {
        if (exportState_ == ExportState::None) return false;
        if (exportState_ == ExportState::Running) {
            if (wantedLimit_ >= exportEnd_)
                exportRender(true);
            else
                exportState_ = ExportState::Abandoned;
        }
        bool ok = exportState_ == ExportState::Complete && export_.Commit();
        if (!ok) export_.Discard();
        exportState_ = ExportState::None;
        mixer_.Reset();
        mixer_.SetOutputRate(device_->Rate());
        if (deviceOpen_) {
            device_->Resume();
            devicePaused_ = false;
        }
        return ok;
    }
    if (exportState_ != ExportState::None) AExport("", 0);
    exportLeftOut_.clear();
    if (bytes <= 0 || !export_.Open(ToNativePath(file), exportFrames(framesOf(bytes)))) return false;
    if (deviceOpen_) device_->Pause();
    devicePaused_ = true;
    mixer_.Reset();
    mixer_.SetOutputRate(Mixer::kTimelineRate);
    exportState_ = ExportState::Armed;
    exportEnd_ = framesOf(bytes);
    return true;
}

void Engine::exportRender(bool toTheEnd) {
    auto deadline = std::chrono::steady_clock::now() + kPumpBudget;
    while (true) {
        int n = mixer_.Render(exportBuf_.data(), kExportChunk, Mixer::Mode::UntilLimit);
        if (exportState_ == ExportState::Running) {
            ToPcm16(exportBuf_.data(), exportPcm_.data(), size_t(n) * 2);
            export_.Write(exportPcm_.data(), n);
            if (mixer_.TimelineFrames() >= exportEnd_) {
                exportFinishTail();
                exportState_ = ExportState::Complete;
                if (toTheEnd) return;
                pushLimit();  // past the export's end the time runs on until the transport stops
                continue;
            }
        }
        if (n == 0) return;  // waiting for the transport to queue more
        if (!toTheEnd && std::chrono::steady_clock::now() > deadline) return;
    }
}

// At another tempo the converter still holds the last milliseconds: let them out, so the file
// lasts exactly the export's length at that tempo.
void Engine::exportFinishTail() {
    const int64_t want = exportFrames(exportEnd_);
    while (export_.Written() < want && !export_.Failed()) {
        int n = int(std::min<int64_t>(kExportChunk, want - export_.Written()));
        if (mixer_.RenderTail(exportBuf_.data(), n) == 0) break;
        ToPcm16(exportBuf_.data(), exportPcm_.data(), size_t(n) * 2);
        export_.Write(exportPcm_.data(), n);
    }
}

// The frames an export of `timeline` frames writes at the tempo set now.
int64_t Engine::exportFrames(int64_t timeline) const {
    const double tempo = TempoFromPitch(pitch_);
    return int64_t(std::llround(double(timeline) * 140.0 / tempo));
}

int64_t Engine::AGetFree(const std::string& path) { return FreeMegabytes(path); }

// ---- Pictures --------------------------------------------------------------------------------

bool Engine::ALoad(PictureRecord& rec) {
    Image img = ReadBmp(ToNativePath(rec.FileName));
    if (!img.valid()) {
        // Picture files are named without extension in the page files; accept a ".bmp" beside.
        std::string name = ToNativePath(rec.FileName);
        if (!name.empty() && name.back() == '.') name.pop_back();
        img = ReadBmp(name + ".bmp");
    }
    if (!img.valid()) return false;
    size_t slot = 0;
    while (slot < pictures_.size() && pictures_[slot]) ++slot;
    if (slot == pictures_.size()) pictures_.emplace_back();
    rec.Width = img.w;
    rec.Height = img.h;
    pictures_[slot] = std::make_unique<Image>(std::move(img));
    rec.Handle = int(slot);
    return true;
}

void Engine::AClose(int handle) {
    if (handle >= 0 && size_t(handle) < pictures_.size()) pictures_[size_t(handle)].reset();
}

const Image* Engine::PictureOf(int handle) const {
    if (handle < 0 || size_t(handle) >= pictures_.size()) return nullptr;
    return pictures_[size_t(handle)].get();
}

}  // namespace nubo
