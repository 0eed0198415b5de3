/*
 * Mixes timeline pieces of 16-bit sound into interleaved float output on the render side, driven
 * by commands that Push queues and applyCommands drains before each render step. Render runs
 * produce, which mixes the timeline directly or through the tempo stage when the rate differs,
 * then the stop fade, the studio voice for live output, and finish for master volume, peak and
 * limiter. Pieces live in a fixed pool by slot; active_ holds the playing slots in sumsBefore
 * order and free_ the spare ones. Converters are made on the pushing side and freed there only
 * once publish reports that their serials are no longer in use.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/audio/float_env.h"
#include "engine/audio/simd.h"
#include "engine/audio/take_writer.h"

namespace nubo {

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;

// The hot loop: one stretch of a piece at constant gains, eight samples (four frames) a step so
// that the left/right gain pattern fills a vector. Built for AVX2 and FMA too where the CPU has it.
NUBO_SIMD_CLONES
void mixStereo(float* __restrict out, const int16_t* __restrict src, int64_t frames, float gl, float gr) {
    // The gain pattern repeats every two floats, so eight lanes hold four stereo frames with no
    // lane-dependent choice in the loop.
    const float g[8] = {gl, gr, gl, gr, gl, gr, gl, gr};
    int64_t n = frames * 2, j = 0;
    for (; j + 8 <= n; j += 8)
        for (int k = 0; k < 8; ++k) out[j + k] += float(src[j + k]) * g[k];
    // The tail picks left or right gain by the index's low bit: even indices are left.
    for (; j < n; ++j) out[j] += float(src[j]) * g[j & 1];
}

NUBO_SIMD_CLONES
void mixMono(float* __restrict out, const int16_t* __restrict src, int64_t frames, float gl, float gr) {
    for (int64_t i = 0; i < frames; ++i) {
        float s = float(src[i]);
        out[2 * i] += s * gl;
        out[2 * i + 1] += s * gr;
    }
}

// Running maxima in vector lanes: a single running maximum is a chain the compiler keeps in order
// (IEEE semantics), so it stays one scalar max per sample. MAXPS(a, m) is `a > m ? a : m` per lane
// (a NaN never wins, as before), and the maximum of the same values is the same in any order, so
// the peak is bit for bit the scalar loop's.
#if defined(__SSE2__)
inline __m128 abs4(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }

// Folds the eight lanes into p with the scalar loop's comparison, so a NaN lane never replaces p.
inline float reduceMax(__m128 a, __m128 b, float p) {
    alignas(16) float lanes[8];
    _mm_store_ps(lanes, a);
    _mm_store_ps(lanes + 4, b);
    for (float l : lanes) p = l > p ? l : p;
    return p;
}
#endif

NUBO_SIMD_CLONES
float peakOf(const float* x, int64_t n) {
    int64_t i = 0;
    float p = 0.0f;
#if defined(__SSE2__)
    __m128 m0 = _mm_setzero_ps(), m1 = _mm_setzero_ps();
    for (; i + 8 <= n; i += 8) {
        // The running maximum is the second operand, so a NaN input leaves the lane as it was,
        // just as in the scalar loop.
        m0 = _mm_max_ps(abs4(_mm_loadu_ps(x + i)), m0);
        m1 = _mm_max_ps(abs4(_mm_loadu_ps(x + i + 4)), m1);
    }
    // The lanes start at zero, so for n below 8 this returns p unchanged and the scalar tail does
    // all the work.
    p = reduceMax(m0, m1, p);
#endif
    for (; i < n; ++i) {
        float a = std::fabs(x[i]);
        p = a > p ? a : p;  // not fmax: that is a library call
    }
    return p;
}

// The master volume and the peak in one pass over the block: the same products and the same
// maximum as two passes, with the block read once.
NUBO_SIMD_CLONES
float scaleAndPeak(float* x, int64_t n, float g) {
    int64_t i = 0;
    float p = 0.0f;
#if defined(__SSE2__)
    const __m128 gain = _mm_set1_ps(g);
    __m128 m0 = _mm_setzero_ps(), m1 = _mm_setzero_ps();
    for (; i + 8 <= n; i += 8) {
        __m128 v0 = _mm_mul_ps(_mm_loadu_ps(x + i), gain), v1 = _mm_mul_ps(_mm_loadu_ps(x + i + 4), gain);
        _mm_storeu_ps(x + i, v0);
        _mm_storeu_ps(x + i + 4, v1);
        m0 = _mm_max_ps(abs4(v0), m0);
        m1 = _mm_max_ps(abs4(v1), m1);
    }
    p = reduceMax(m0, m1, p);
#endif
    for (; i < n; ++i) {
        x[i] *= g;
        float a = std::fabs(x[i]);
        p = a > p ? a : p;
    }
    return p;
}

// Output frames per timeline frame: the mix plays at tempo / 140.
double ratioFor(int pitch, int outputRate) {
    // Example: with the output at kTimelineRate and tempo 160, the ratio is 140 / 160 = 0.875
    // output frames per timeline frame, so the song plays faster.
    double tempo = TempoFromPitch(pitch);
    return 140.0 / tempo * double(outputRate) / double(Mixer::kTimelineRate);
}

}  // namespace

float Mixer::TrackGain::L(int64_t t) const {
    // Inside the ramp the gain moves linearly: at t = rampStart it is one kRamp-th of the way, at
    // rampStart + kRamp - 1 exactly l1.
    if (t >= rampStart + kRamp) return l1;
    return l0 + (l1 - l0) * float(t - rampStart + 1) / float(kRamp);
}

float Mixer::TrackGain::R(int64_t t) const {
    if (t >= rampStart + kRamp) return r1;
    return r0 + (r1 - r0) * float(t - rampStart + 1) / float(kRamp);
}

Mixer::Mixer(size_t queueCapacity)
    : queue_(queueCapacity), pool_(kMaxPieces), scratch_(size_t(TempoStage::kMaxInput) * 2),
      voiceScratch_(size_t(1024) * 2) {
    // Slots are pushed from high to low, so free_.back() hands out slot 0 first.
    free_.reserve(kMaxPieces);
    for (int i = kMaxPieces - 1; i >= 0; --i) free_.push_back(i);
    active_.reserve(kMaxPieces);
    for (int t = 0; t < kTracks; ++t) {
        volume_[t] = 32767;
        mode_[t] = 0;
    }
    masterFrom_ = masterTo_ = 26214.0f / 32767.0f;
    limiter_.SetRate(outputRate_);
}

Mixer::~Mixer() {
    for (TempoConverter* c : converters_) TempoStage::Free(c);
}

bool Mixer::Push(const Command& command) {
    freeConverters();
    Command c = command;
    cmd::Pitch* pitchChange = std::get_if<cmd::Pitch>(&c);
    // The same tempo again (every start sends it, a slider drag sends it at each move): nothing
    // would change, so no converter is made and nothing is queued.
    if (pitchChange && pitchChange->pitch == uiPitch_ && pitchChange->keyLock == uiKeyLock_) return true;
    int pitch = pitchChange ? pitchChange->pitch : uiPitch_;
    bool keyLock = pitchChange ? pitchChange->keyLock : uiKeyLock_;
    TempoConverter** converter = pitchChange ? &pitchChange->converter : nullptr;
    if (cmd::Start* start = std::get_if<cmd::Start>(&c)) converter = &start->converter;
    // A Start or a Pitch carries a converter for the current tempo, made here before queueing and
    // listed in converters_ until freed.
    if (converter) *converter = makeConverter(pitch, keyLock);
    if (queue_.Push(c)) {
        uiPitch_ = pitch;  // only once queued: a refused command is sent again
        uiKeyLock_ = keyLock;
        return true;
    }
    // A refused command takes its converter back: it is the last one makeConverter appended, so
    // popping the back removes exactly it.
    if (converter && *converter) {
        converters_.pop_back();
        TempoStage::Free(*converter);
    }
    return false;
}

TempoConverter* Mixer::makeConverter(int pitch, bool keyLock) {
    // Serials rise with each converter, so converters_ stays in serial order, which freeConverters
    // needs to stop at the first one still in use.
    TempoConverter* c = TempoStage::Make(ratioFor(pitch, outputRate_), nextSerial_++,
                                         keyLock ? TempoStage::kKeyLock : TempoStage::Kind::Resample, outputRate_);
    if (c) converters_.push_back(c);
    return c;
}

void Mixer::freeConverters() {
    // Every converter with a serial below the published floor is freed from the front of the list;
    // the rest stay for a later Push.
    int64_t floor = converterFloor_.load(std::memory_order_acquire);
    size_t n = 0;
    while (n < converters_.size() && TempoStage::SerialOf(converters_[n]) < floor) TempoStage::Free(converters_[n++]);
    converters_.erase(converters_.begin(), converters_.begin() + ptrdiff_t(n));
}

void Mixer::publish() {
    timeline_.store(pos_, std::memory_order_release);
    int64_t heard = pos_;
    // While the tempo stage holds input not yet played out, the heard position lags the mixed one
    // by that many frames.
    if (resampling_ && running_ && pos_ < limit_) heard = std::max<int64_t>(0, pos_ - tempo_.HeldInput());
    // Never backwards within a run: at the limit the held frames count as heard.
    if (running_ && heard < heard_.load(std::memory_order_relaxed)) heard = heard_.load(std::memory_order_relaxed);
    heard_.store(heard, std::memory_order_release);
    startSerial_.store(appliedStart_, std::memory_order_release);
    retired_.store(retiredCount_, std::memory_order_release);
    converterFloor_.store(tempo_.OldestSerial(lastSerial_ + 1), std::memory_order_release);
}

void Mixer::SetOutputRate(int rate) {
    outputRate_ = rate > 0 ? rate : kTimelineRate;
    limiter_.SetRate(outputRate_);
    if (voice_.Rate() != outputRate_) voice_.SetRate(outputRate_);
    TempoConverter* c = makeConverter(pitch_, keyLock_);
    lastSerial_ = std::max(lastSerial_, TempoStage::SerialOf(c));
    tempo_.Reset(c, 1.0);
    // The stage is in the path only for a running mix with a stage that is not idle; otherwise
    // produce mixes directly.
    resampling_ = running_ && !tempo_.Idle();
    publish();
}

void Mixer::Reset() {
    clearAll();
    publish();
    SetExportShape(true, -1);
}

void Mixer::setTrackTarget(int t) {
    TrackGain& g = gains_[t];
    float v = float(volume_[t]) / 32767.0f;
    float l = (mode_[t] != 2 && mode_[t] != 3) ? v : 0.0f;  // 1: left only
    float r = (mode_[t] != 1 && mode_[t] != 3) ? v : 0.0f;  // 2: right only; 3: silent
    // While running, the new ramp starts from the gain of the last mixed frame, so a change in
    // mid-ramp continues without a jump.
    if (running_) {
        g.l0 = g.L(pos_ - 1);
        g.r0 = g.R(pos_ - 1);
        g.rampStart = pos_;
    } else {
        g.l0 = l;
        g.r0 = r;
        // rampStart = -kRamp puts the ramp wholly in the past, so L and R return the target from
        // frame 0.
        g.rampStart = -kRamp;
    }
    g.l1 = l;
    g.r1 = r;
}

bool Mixer::audible() const {
    if (!running_ || pos_ >= limit_) return false;
    if (resampling_ && tempo_.Buffered() > 0) return true;
    for (int idx : active_) {
        const Piece& p = pool_[size_t(idx)];
        // A piece counts as audible when it overlaps pos_ to kRamp frames ahead, the stretch a
        // stop fade would play.
        if (p.start < pos_ + kRamp && p.end > pos_) return true;
    }
    return false;
}

void Mixer::clearAll() {
    // Dropped pieces count as retired, like finished and refused ones, so the pushing side's count
    // of done plays stays complete.
    retiredCount_ += int64_t(active_.size());
    for (int idx : active_) free_.push_back(idx);
    active_.clear();
    running_ = false;
    limit_ = 0;
    stopFade_ = 0;
    resampling_ = false;
    tempo_.Reset(nullptr, 1.0);
    retired_.store(retiredCount_, std::memory_order_release);
    cleared_.store(stopGeneration_ + 1, std::memory_order_release);
}

void Mixer::apply(const Command& c) {
    std::visit([this](const auto& command) { on(command); }, c);
}

void Mixer::on(const cmd::Play& c) {
    if (free_.empty() || c.track < 0 || c.track >= kTracks || !c.data) {
        ++retiredCount_;  // dropped; the UI side counts it as done
        return;
    }
    Piece p{c.data, c.frames, c.start, c.end, c.from, c.gain, c.track, c.channels, 0, 0};
    bool late = false;
    // Example: pos_ 1000, start 900, from 0: the piece now starts at 1000, reads from its frame
    // 100, and fades in.
    if (running_ && p.start < pos_) {  // queued too late: play the rest from now
        p.from += pos_ - p.start;
        p.start = pos_;
        late = true;
    }
    // dataEnd is the timeline frame where the piece's data runs out.
    int64_t dataEnd = p.start + (p.frames - p.from);
    if (p.from >= p.frames || p.end <= p.start || dataEnd <= p.start) {
        ++retiredCount_;
        return;
    }
    int64_t len = std::min(p.end, dataEnd) - p.start;
    // Each ramp is at most half the audible length, so fade-in and fade-out never overlap: a
    // 10-frame piece gets ramps of at most 5.
    int ramp = int(std::min<int64_t>(kRamp, len / 2));
    // Ramps only where the piece cuts into its sound: a skipped-in start, a cut-off end.
    if (p.from > 0 || late) p.fadeIn = ramp;
    if (p.end < dataEnd) p.fadeOut = ramp;
    p.end = std::min(p.end, dataEnd);
    int slot = free_.back();
    free_.pop_back();
    pool_[size_t(slot)] = p;
    // upper_bound puts a new piece after any equal one, so the summing order, and with it the
    // float result, follows the pieces' fields and arrival, not their slot numbers.
    auto at = std::upper_bound(active_.begin(), active_.end(), slot,
                               [this](int a, int b) { return sumsBefore(a, b); });
    active_.insert(at, slot);
}

void Mixer::on(const cmd::Start& c) {
    appliedStart_ = c.serial;
    running_ = true;
    pos_ = 0;
    outPos_ = 0;
    heard_.store(0, std::memory_order_relaxed);
    // A song tempo set while stopped makes the metronome follow from this Start's first frame.
    if (metroSongBpm_ > 0) voice_.MetroFollow(metroSongBpm_, 0);
    metroSongBpm_ = 0;
    // limit_ only grows within a run; clearAll sets it back to 0.
    limit_ = std::max(limit_, c.limit);
    lastSerial_ = std::max(lastSerial_, TempoStage::SerialOf(c.converter));
    tempo_.Reset(c.converter, 1.0);
    resampling_ = !tempo_.Idle();
    limiter_.Reset();
    // Pending gain ramps end at once: a new run begins at the target gains without a fade.
    for (TrackGain& g : gains_) {
        g.l0 = g.l1;
        g.r0 = g.r1;
        g.rampStart = -kRamp;
    }
    masterFrom_ = masterTo_;
    masterRampStart_ = -kRamp;
}

void Mixer::on(const cmd::Pos& c) { limit_ = std::max(limit_, c.limit); }

void Mixer::on(const cmd::Stop& c) {
    stopGeneration_ = c.generation;
    // A stop with sound playing fades over kRamp frames and Render clears when the fade ends; with
    // nothing audible it clears at once.
    if (audible())
        stopFade_ = kRamp;
    else
        clearAll();
}

void Mixer::on(const cmd::TrackVolume& c) {
    if (c.track < 0 || c.track >= kTracks) return;
    volume_[c.track] = std::clamp(c.volume, 0, 32767);
    setTrackTarget(c.track);
}

void Mixer::on(const cmd::TrackMode& c) {
    if (c.track < 0 || c.track >= kTracks) return;
    mode_[c.track] = c.mode;
    setTrackTarget(c.track);
}

void Mixer::on(const cmd::Master& c) {
    // now is the master gain reached so far on a running ramp, so a new change ramps on from
    // there.
    float now = masterTo_;
    if (outPos_ - 1 < masterRampStart_ + kRamp)
        now = masterFrom_ + (masterTo_ - masterFrom_) * float(outPos_ - masterRampStart_) / float(kRamp);
    // While stopped, the new volume holds at once with no ramp.
    masterFrom_ = running_ ? now : float(std::clamp(c.volume, 0, 32767)) / 32767.0f;
    masterTo_ = float(std::clamp(c.volume, 0, 32767)) / 32767.0f;
    masterRampStart_ = running_ ? outPos_ : -kRamp;
}

void Mixer::on(const cmd::Pitch& c) {
    pitch_ = c.pitch;
    keyLock_ = c.keyLock;
    lastSerial_ = std::max(lastSerial_, TempoStage::SerialOf(c.converter));
    // In mid-play the new converter cross-fades in; back at ratio 1 the stage drops out of the
    // path once the fade has played.
    if (running_) {
        tempo_.Switch(c.converter, 1.0);
        // resampling_ stays on until produce sees the stage idle, so the cross-fade back to ratio
        // 1 still plays.
        resampling_ = resampling_ || !tempo_.Idle();
    } else {
        tempo_.Reset(c.converter, 1.0);
    }
}

void Mixer::on(const cmd::VoiceLoad& c) { voice_.Load(c.data, c.frames, c.channels, c.source, c.start); }
void Mixer::on(const cmd::VoiceRestart& c) { voice_.Restart(c.start); }
void Mixer::on(const cmd::VoiceStop&) { voice_.Stop(); }

void Mixer::on(const cmd::VoiceSet& c) {
    if (c.param == kMetroStop) metroSongBpm_ = 0;  // a stop also cancels clicks waiting for the song
    voice_.Set(c.param, c.value);
}

void Mixer::on(const cmd::VoiceStep& c) { voice_.SetStep(c.index, c.value); }
void Mixer::on(const cmd::VoicePlayMatrix& c) { voice_.PlayMatrix(c.position); }
void Mixer::on(const cmd::VoiceMatrixMode&) { voice_.MatrixMode(); }

void Mixer::on(const cmd::VoiceTake& c) {
    taking_ = false;
    takeWaits_ = c.on && voiceTake_;
    // A waiting take starts with the voice's first start at or after this frame; renderVoice
    // switches it on then.
    takeAskedAt_ = voice_.RenderedFrames();
    takeSerial_.store(c.serial, std::memory_order_release);
}

void Mixer::on(const cmd::VoiceClick& c) { voice_.SetClick(c.data, c.frames, c.channels); }

// Beat 0 is the song's first frame: the one the next Start begins with, or the one the running
// song began with.
void Mixer::on(const cmd::VoiceMetroSong& c) {
    // While running, beat 0 lies outPos_ frames back, at the song's first output frame.
    if (running_)
        voice_.MetroFollow(c.bpm, outPos_);
    else
        metroSongBpm_ = c.bpm;
}

bool Mixer::sumsBefore(int a, int b) const {
    const Piece& x = pool_[size_t(a)];
    const Piece& y = pool_[size_t(b)];
    // Every field is in the key, so two pieces compare equal only when identical; start comes
    // first, so pieces sum in start order.
    auto key = [](const Piece& p) {
        return std::tie(p.start, p.track, p.end, p.from, p.frames, p.channels, p.gain, p.fadeIn, p.fadeOut);
    };
    return key(x) < key(y);
}

bool Mixer::applyCommands() {
    // No command is applied while a stop fade plays, so the fade ends on the state it began with;
    // false means commands were left queued.
    while (stopFade_ == 0) {
        const Command* c = queue_.Peek();
        if (!c) return true;
        apply(*c);
        queue_.Pop();
    }
    return false;
}

void Mixer::ApplyPending() {
    RenderGuard guard(busy_);
    applyCommands();
    publish();
}

void Mixer::mixPiece(float* out, const Piece& p, int64_t base, int64_t a, int64_t b) {
    const TrackGain& tg = gains_[p.track];
    // The piece is cut at the fade-in end, the track ramp's end and the fade-out start; only
    // stretches past all three take the vector path at constant gain.
    const int64_t rampEnd = tg.rampStart + kRamp;
    const int64_t inEnd = p.start + p.fadeIn;
    const int64_t outStart = p.end - p.fadeOut;
    const float g = p.gain * kSampleScale;
    int64_t t = a;
    while (t < b) {
        bool slow = t < inEnd || t >= outStart || t < rampEnd;
        int64_t segEnd = b;
        if (t < inEnd) segEnd = std::min(segEnd, inEnd);
        if (t < rampEnd) segEnd = std::min(segEnd, rampEnd);
        if (t < outStart) segEnd = std::min(segEnd, outStart);
        float* o = out + 2 * (t - base);
        // s is the source frame for timeline frame t: from plus the frames since the piece's
        // start, times the channel count.
        const int16_t* s = p.data + (p.from + (t - p.start)) * p.channels;
        int64_t n = segEnd - t;
        if (!slow) {
            float gl = g * tg.l1, gr = g * tg.r1;
            if (p.channels == 2)
                mixStereo(o, s, n, gl, gr);
            else
                mixMono(o, s, n, gl, gr);
        } else {
            for (int64_t i = 0; i < n; ++i) {
                int64_t u = t + i;
                float env = 1.0f;
                // Envelopes never reach 0 or 1 inside a fade: with fadeIn 4 the first frames get
                // 1/5, 2/5, 3/5, 4/5; where both fades meet the smaller wins.
                if (u < inEnd) env = float(u - p.start + 1) / float(p.fadeIn + 1);
                if (u >= outStart) env = std::min(env, float(p.end - u) / float(p.fadeOut + 1));
                float ge = g * env;
                float gl = ge * tg.L(u), gr = ge * tg.R(u);
                float sl = float(p.channels == 2 ? s[2 * i] : s[i]);
                float sr = float(p.channels == 2 ? s[2 * i + 1] : s[i]);
                o[2 * i] += sl * gl;
                o[2 * i + 1] += sr * gr;
            }
        }
        t = segEnd;
    }
}

void Mixer::mixTimeline(float* out, int frames) {
    std::memset(out, 0, size_t(frames) * 2 * sizeof(float));
    const int64_t a0 = pos_, b0 = pos_ + frames;
    for (int idx : active_) {
        const Piece& p = pool_[size_t(idx)];
        int64_t a = std::max(a0, p.start), b = std::min(b0, p.end);
        // With a solo track, other tracks' pieces are not mixed but still retire below as the
        // timeline passes them.
        if (a < b && (solo_ < 0 || p.track == solo_)) mixPiece(out, p, a0, a, b);
    }
    pos_ = b0;
    // Retire finished pieces, keeping the others in their order.
    size_t w = 0;
    for (size_t r = 0; r < active_.size(); ++r) {
        int idx = active_[r];
        if (pool_[size_t(idx)].end <= pos_) {
            free_.push_back(idx);
            ++retiredCount_;
        } else {
            active_[w++] = idx;
        }
    }
    active_.resize(w);
}

int Mixer::produce(float* out, int frames) {
    if (!running_) return 0;
    if (!resampling_) {
        // Without the tempo stage the timeline plays one to one and stops at limit_; a short count
        // means the mix waits for more.
        int k = int(std::clamp<int64_t>(limit_ - pos_, 0, frames));
        if (k > 0) mixTimeline(out, k);
        return k;
    }
    int got = 0;
    while (true) {
        // Output comes from the stage first; only when it runs dry is more timeline mixed into
        // scratch_ and fed in, at most kMaxInput frames at a time and never past limit_.
        got += tempo_.Take(out + 2 * got, frames - got);
        if (got == frames) break;
        int k = int(std::clamp<int64_t>(limit_ - pos_, 0, TempoStage::kMaxInput));
        if (k == 0) break;
        mixTimeline(scratch_.data(), k);
        tempo_.Process(scratch_.data(), k);
    }
    // Once idle, as back at ratio 1 after its fade, the stage leaves the path and the next produce
    // mixes directly.
    if (tempo_.Idle()) resampling_ = false;
    return got;
}

// A stop fades the mix out instead of cutting it; the studio voice, added later, goes on.
void Mixer::stopFade(float* out, int frames) {
    if (stopFade_ > 0)
        for (int k = 0; k < frames; ++k) {
            // The gain counts down from stopFade_ / (kRamp + 1): the block never runs past the
            // fade, so its last frame gets at least 1 / (kRamp + 1).
            float g = float(stopFade_ - k) / float(kRamp + 1);
            out[2 * k] *= g;
            out[2 * k + 1] *= g;
        }
}

void Mixer::finish(float* out, int frames) {
    // Master volume, ramped where it changed.
    int i = 0;
    // The ramping part of the block is scaled frame by frame; the rest uses the constant masterTo_
    // in one pass.
    for (; i < frames && outPos_ + i < masterRampStart_ + kRamp; ++i) {
        float g = masterFrom_ + (masterTo_ - masterFrom_) * float(outPos_ + i - masterRampStart_ + 1) / float(kRamp);
        out[2 * i] *= g;
        out[2 * i + 1] *= g;
    }
    float peak = peakOf(out, 2 * int64_t(i));
    // At exactly 1 the multiply is skipped and the peak comes from the samples as they are.
    if (masterTo_ != 1.0f) peak = std::max(peak, scaleAndPeak(out + 2 * i, 2 * int64_t(frames - i), masterTo_));
    else peak = std::max(peak, peakOf(out + 2 * i, 2 * int64_t(frames - i)));
    // The limiter gets the peak after the master volume, which lets it skip blocks that stay below
    // its threshold.
    if (limiterOn_) limiter_.Process(out, frames, peak);
    // The meter takes the peak before the limiter, capped at full scale: 0.5 gives 16383; peak_
    // only rises here.
    int level = int(std::min(peak, 1.0f) * 32767.0f);
    if (level > peak_.load(std::memory_order_relaxed)) peak_.store(level, std::memory_order_relaxed);
    outPos_ += frames;
}

int Mixer::Render(float* out, int frames, Mode mode) {
    RenderGuard guard(busy_);
    StandardFloatScope standard;
    int done = 0;
    while (done < frames) {
        applyCommands();
        int want = frames - done;
        // A step never runs past the stop fade's end, so clearAll comes exactly when the fade is
        // over.
        if (stopFade_ > 0) want = std::min(want, stopFade_);
        float* o = out + 2 * done;
        int got = produce(o, want);
        bool stalled = got < want;
        int n = got;
        // Live output pads a stall with silence to keep time; other modes return short, so the
        // caller sees where the mix ran out.
        if (stalled && mode == Mode::Live) {
            std::memset(o + 2 * got, 0, size_t(want - got) * 2 * sizeof(float));
            n = want;
        }
        stopFade(o, n);
        // The studio voice goes only into live output, added after the stop fade, so a stop does
        // not fade it.
        if (mode == Mode::Live) renderVoice(o, n);
        finish(o, n);
        done += n;
        if (stopFade_ > 0) {
            // A stall ends the fade at once and clears, as the mix has nothing more to play.
            stopFade_ = stalled ? 0 : stopFade_ - n;
            if (stopFade_ <= 0) clearAll();
            continue;
        }
        if (stalled) break;
    }
    publish();
    // waiting_ tells the other side that a running mix has reached limit_ and needs more.
    waiting_.store(running_ && pos_ >= limit_, std::memory_order_release);
    return done;
}

// The voice is added to the mix; while a take runs, it is made apart first and its own sound
// (before the master volume) also goes to the take.
void Mixer::renderVoice(float* out, int frames) {
    if (!taking_ && !takeWaits_) {
        voice_.Render(out, frames);
        return;
    }
    const int chunk = int(voiceScratch_.size() / 2);
    for (int done = 0; done < frames;) {
        const int k = std::min(chunk, frames - done);
        // The scratch is zeroed because voice_.Render adds into what it is given, as the direct
        // call above adds into the mix.
        std::fill(voiceScratch_.begin(), voiceScratch_.begin() + 2 * k, 0.0f);
        const int64_t before = voice_.RenderedFrames();
        voice_.Render(voiceScratch_.data(), k);
        int from = 0;
        // The take begins at the voice's start frame within this chunk: with before 1000,
        // StartFrame 1010 and k 1024, the first 10 frames stay out of the take.
        if (takeWaits_ && voice_.StartFrame() >= takeAskedAt_) {
            takeWaits_ = false;
            taking_ = true;
            from = int(std::clamp<int64_t>(voice_.StartFrame() - before, 0, k));
        }
        if (taking_) voiceTake_->Push(voiceScratch_.data() + 2 * from, k - from);
        float* o = out + 2 * done;
        // The voice's frames join the mix here, as the direct Render above would have added them.
        for (int j = 0; j < 2 * k; ++j) o[j] += voiceScratch_[size_t(j)];
        done += k;
    }
}

int Mixer::RenderTail(float* out, int frames) {
    RenderGuard guard(busy_);
    StandardFloatScope standard;
    // Plays out what the tempo stage still holds, feeding it zeros past the timeline; 0 with no
    // stage in the path, otherwise always frames.
    if (!resampling_) return 0;
    std::fill(scratch_.begin(), scratch_.end(), 0.0f);
    int got = 0;
    while (got < frames) {
        got += tempo_.Take(out + 2 * got, frames - got);
        if (got < frames) tempo_.Process(scratch_.data(), TempoStage::kMaxInput);
    }
    stopFade(out, frames);
    finish(out, frames);
    publish();
    return frames;
}

}  // namespace nubo
