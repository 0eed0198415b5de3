#include "engine/audio/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/audio/float_env.h"
#include "engine/audio/pcm.h"
#include "engine/audio/time_stretch.h"
#include "engine/audio/wave_entry.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/session_end.h"
#include "engine/audio/engine_detail.h"

namespace nubo {

using namespace engine_detail;

// ---- Studio voice ----------------------------------------------------------------------------

void Engine::SetVoiceParam(VoiceParam param, int value) {
    assertUi();
    if (param >= kStretchMode) {
        if (param <= kMetroStop) stretchParam(param, value);
        return;
    }
    if (param < 0 || param >= kVoiceParamCount) return;
    voiceValues_[param] = param == kTaste ? std::clamp(value, 0, 25) : std::clamp(value, 0, 32767);
    push(cmd::VoiceSet{param, voiceValues_[param]});
}

void Engine::SetKonvertMode(bool converting) {
    assertUi();
    konvert_ = converting;
}

void Engine::PlayMatrix(int position) {
    assertUi();
    push(cmd::VoicePlayMatrix{position});
}

void Engine::MatrixMode() {
    assertUi();
    push(cmd::VoiceMatrixMode{});
}

// After ArmVoiceTake the file receives what the voice plays from its next start on (the
// sequence's first step); otherwise one pass of its sound, rendered offline.
void Engine::WriteVoiceTo(const std::string& path) {
    assertUi();
    if (takeArmed_)
        startVoiceTake(path);
    else
        writeVoiceResult(path);
    takeArmed_ = false;
}

void Engine::ArmVoiceTake() {
    assertUi();
    finishVoiceTake();
    takeArmed_ = true;
}

void Engine::EndVoiceTake() {
    assertUi();
    finishVoiceTake();
    takeArmed_ = false;
}

void Engine::MetroSong(int tempo) {
    assertUi();
    stretchParam(kMetroStart, tempo, true);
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
    if (!push(cmd::VoiceTake{true, ++takeSerial_})) voiceTake_.Abandon();
}

// The take is completed under its name: all of it, or what was written before a write failed.
void Engine::finishVoiceTake() {
    if (!voiceTake_.Running()) return;
    push(cmd::VoiceTake{false, ++takeSerial_});
    takeReleased();
    voiceTake_.Finish();
}

// MetroStart and MetroSong first hand the render side the metronome's click, once.
void Engine::stretchParam(VoiceParam param, int value, bool song) {
    if (param == kStretchMode) stretchMode_ = value != 0;
    if (param == kStretchRegler) stretchRegler_ = std::clamp(value, 1, 4 * 32767);
    if (param == kMetroStart && metroClick_.empty()) {
        const CachedWave* w = cache_.File(ToNativePath(AGetString(EngineFile::Metronome)), generation_, mixer_.ClearedGeneration());
        if (!w || w->frames <= 0) return;  // no click prepared: nothing to click
        metroClick_ = w->pcm;
        if (!push(cmd::VoiceClick{metroClick_.data(), w->frames, 2})) {
            metroClick_.clear();
            return;
        }
    }
    if (song)
        push(cmd::VoiceMetroSong{value});
    else
        push(cmd::VoiceSet{param, param == kStretchRegler ? stretchRegler_ : value});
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
        // Loaded while converting: the voice never got the source.
        const Command c = voiceHoldsSource_
                              ? Command(cmd::VoiceRestart{voiceStarts_ + 1})
                              : Command(cmd::VoiceLoad{voiceData_, voiceFrames_, voiceChannels_, voiceSourceSerial_, voiceStarts_ + 1});
        if (!push(c)) return false;
        ++voiceStarts_;
        voiceHoldsSource_ = true;
        return true;
    }
    if (loadVoiceSource(file, archive, offset, length)) return true;
    // A sequence playing on goes silent rather than keep the sound before.
    cmd::VoiceLoad silent;
    silent.source = ++voiceSerial_;
    silent.start = voiceStarts_;
    push(silent);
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
    // Converting: the source is only the result's; the voice stays as it is.
    const Command c = konvert_ ? Command(cmd::VoiceStop{}) : Command(cmd::VoiceLoad{data, frames, channels, serial, voiceStarts_ + 1});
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
    push(cmd::VoiceStop{});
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

}  // namespace nubo
