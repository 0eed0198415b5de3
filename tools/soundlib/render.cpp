/*
 * Turns a Score into float stereo through FluidSynth, then treats the buffer as a loop. Renderer
 * keeps the settings and a base synthesizer that holds the loaded soundfont; each Render builds a
 * new synthesizer on the same settings, borrows that font, and writes audio up to each event's
 * frame before applying it. Most of the effects index modulo the length and run two or three
 * passes, so the last frame leads into the first and the state at the loop point is the settled
 * one. This suits a buffer already cut to the loop length by Fold. Normalise and ToPcm come last,
 * matching the level and making 16-bit samples.
 */
#include "render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace soundlib {

Renderer::Renderer(const std::string& soundfont) {
    // A null handler turns off FluidSynth's messages at these levels; errors still come through.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    settings_ = new_fluid_settings();
    // Every per-render synthesizer is built from these same settings, so rate, gain and reverb
    // match across renders.
    fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setint(settings_, "synth.polyphony", 512);
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    fluid_settings_setint(settings_, "synth.reverb.active", 1);
    // The synthesizer's own chorus comes out nearly in anti-phase between the channels (the loops
    // would vanish summed to mono); Chorus() below widens instead.
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    fluid_settings_setnum(settings_, "synth.reverb.room-size", 0.6);
    fluid_settings_setnum(settings_, "synth.reverb.damp", 0.35);
    fluid_settings_setnum(settings_, "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings_, "synth.reverb.level", 0.8);
    // The base synthesizer only keeps the soundfont loaded; a failed creation or load leaves
    // fontId_ negative and throws.
    base_ = new_fluid_synth(settings_);
    fontId_ = base_ ? fluid_synth_sfload(base_, soundfont.c_str(), 0) : -1;
    if (fontId_ < 0) throw std::runtime_error("cannot load the soundfont " + soundfont);
}

Renderer::~Renderer() {
    if (base_) delete_fluid_synth(base_);
    if (settings_) delete_fluid_settings(settings_);
}

Stereo Renderer::Render(const Score& score, int64_t total) {
    fluid_synth_t* synth = new_fluid_synth(settings_);
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(base_, fontId_);
    // The font object is shared, not reloaded; it is removed again before this synthesizer is
    // deleted, so the base keeps it.
    fluid_synth_add_sfont(synth, font);
    int id = fluid_sfont_get_id(font);
    Stereo out;
    out.l.assign(size_t(total), 0.f);
    out.r.assign(size_t(total), 0.f);
    int64_t cursor = 0;
    // Writes the synthesizer's output up to frame in blocks of at most 8192, straight into out; an
    // event at frame 20000 from cursor 0 gives blocks of 8192, 8192 and 3616.
    auto renderTo = [&](int64_t frame) {
        frame = std::min(frame, total);
        while (cursor < frame) {
            int n = int(std::min<int64_t>(frame - cursor, 8192));
            fluid_synth_write_float(synth, n, out.l.data() + cursor, 0, 1, out.r.data() + cursor, 0, 1);
            cursor += n;
        }
    };
    // Events are taken in order; one earlier than the cursor sounds at the cursor, and the first
    // at or past total ends the loop.
    for (const Event& e : score.events) {
        if (e.frame >= total) break;
        renderTo(e.frame);
        switch (e.type) {
            case Event::NoteOn: fluid_synth_noteon(synth, e.channel, e.a, e.b); break;
            case Event::NoteOff: fluid_synth_noteoff(synth, e.channel, e.a); break;
            case Event::Control: fluid_synth_cc(synth, e.channel, e.a, e.b); break;
            case Event::Program: fluid_synth_program_select(synth, e.channel, id, e.a, e.b); break;
            case Event::Bend: fluid_synth_pitch_bend(synth, e.channel, e.a); break;
        }
    }
    // Renders past the last event so releases and reverb up to total are kept.
    renderTo(total);
    fluid_synth_remove_sfont(synth, font);
    delete_fluid_synth(synth);
    return out;
}

// frames must be positive. With frames 100 and 250 frames of audio, frames 130 and 230 both land
// on 30; a shorter buffer is padded with silence.
void Fold(Stereo& s, int64_t frames) {
    for (size_t i = size_t(frames); i < s.size(); ++i) {
        s.l[i % size_t(frames)] += s.l[i];
        s.r[i % size_t(frames)] += s.r[i];
    }
    s.l.resize(size_t(frames));
    s.r.resize(size_t(frames));
}

void Sweep(Stereo& s, bool up) {
    const size_t n = s.size();
    if (n == 0) return;
    // A state-variable filter (trapezoidal form) per channel.
    for (std::vector<float>* ch : {&s.l, &s.r}) {
        std::vector<float>& x = *ch;
        double ic1 = 0, ic2 = 0;
        std::vector<float> y(n);
        // The first pass only warms ic1 and ic2, so the second starts with the state the loop's
        // end leaves.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < n; ++i) {
                double t = double(i) / double(n);
                if (!up) t = 1 - t;
                // Rising with a gentle start; back to the start point within the last 1/16.
                double shape = t < 15.0 / 16 ? t * 16 / 15 : (1 - t) * 16;
                double cutoff = 180.0 * std::pow(9000.0 / 180.0, shape * shape);
                // g is the prewarped cutoff; k = 1/2.2 is a Q of 2.2, hence the resonance.
                double g = std::tan(M_PI * cutoff / kRate), k = 1.0 / 2.2;
                double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
                double v3 = x[i] - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
                ic1 = 2 * v1 - ic1;
                ic2 = 2 * v2 - ic2;
                if (pass == 1) y[i] = float(v2);
            }
        }
        x = y;
    }
}

// Each bar is split into pattern.size() equal steps; any character other than 'x' is closed, at
// 0.12 of full level.
void Gate(Stereo& s, const std::string& pattern) {
    if (pattern.empty()) return;
    const size_t n = s.size();
    const int64_t steps = int64_t(pattern.size());
    const double coeff = std::exp(-1.0 / (0.003 * kRate));  // 3 ms ramps
    double env = 0;
    // The first pass settles env so the ramp into frame 0 follows from the loop's end.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            int64_t inBar = int64_t(i) % kBarFrames;
            char c = pattern[size_t(inBar * steps / kBarFrames)];
            // Each open step closes a little before its end, so repeated steps pulse.
            int64_t stepLen = kBarFrames / steps;
            bool open = c == 'x' && (inBar % stepLen) < stepLen * 3 / 4;
            double target = open ? 1.0 : 0.12;
            env = target + (env - target) * coeff;
            if (pass == 1) {
                s.l[i] = float(s.l[i] * env);
                s.r[i] = float(s.r[i] * env);
            }
        }
    }
}

// Subtracting each channel's mean over the whole loop shifts it evenly, with no transient at the
// start.
void RemoveDc(Stereo& s) {
    if (s.size() == 0) return;
    double ml = 0, mr = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        ml += s.l[i];
        mr += s.r[i];
    }
    ml /= double(s.size());
    mr /= double(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        s.l[i] = float(s.l[i] - ml);
        s.r[i] = float(s.r[i] - mr);
    }
}

void BlockDc(Stereo& s) {
    // A pole just under 1 puts the corner near 10 Hz; the state starts at zero, as a one-shot has
    // nothing before it.
    const double r = 1.0 - 2 * M_PI * 10.0 / kRate;
    for (std::vector<float>* ch : {&s.l, &s.r}) {
        double x1 = 0, y1 = 0;
        for (float& v : *ch) {
            double y = v - x1 + r * y1;
            x1 = v;
            y1 = y;
            v = float(y);
        }
    }
}

void Chorus(Stereo& s, double level) {
    const size_t n = s.size();
    if (level <= 0 || n < size_t(kBarFrames)) return;
    // The delayed copies read from this mono sum, so they stay in phase with each other and with
    // the dry signal.
    std::vector<float> mono(n);
    for (size_t i = 0; i < n; ++i) mono[i] = 0.5f * (s.l[i] + s.r[i]);
    const double cycles = double(n) / double(kBarFrames);  // one sweep a bar: whole cycles round the loop
    const double base = 0.015 * kRate, depth = 0.004 * kRate;
    auto tap = [&](double at) {
        // Adding 4n keeps fmod's argument positive; the delay is at most 19 ms and n is at least a
        // bar.
        double pos = std::fmod(at + double(n) * 4, double(n));
        size_t a = size_t(pos);
        double f = pos - double(a);
        return mono[a % n] * (1 - f) + mono[(a + 1) % n] * f;
    };
    for (size_t i = 0; i < n; ++i) {
        double ph = 2 * M_PI * cycles * double(i) / double(n);
        s.l[i] = float(s.l[i] + level * tap(double(i) - base - depth * std::sin(ph)));
        // The right tap's sweep runs a quarter cycle after the left's, so the two sides differ.
        s.r[i] = float(s.r[i] + level * tap(double(i) - base - depth * std::sin(ph + M_PI / 2)));
    }
}

void Reverse(Stereo& s) {
    std::reverse(s.l.begin(), s.l.end());
    std::reverse(s.r.begin(), s.r.end());
}

void Echo(Stereo& s, double level) {
    // d is three sixteenths of a bar, a dotted eighth; n must exceed it.
    const size_t n = s.size(), d = size_t(3 * kBarFrames / 16);
    if (level <= 0 || n <= d) return;
    const double feedback = 0.45;
    std::vector<float> el(n, 0.f), er(n, 0.f);
    double lp = 0;  // each repeat a little darker
    // Left repeats take the dry signal and the right echo delayed by d; right repeats take the
    // left echo delayed by d at 0.45. Three passes let repeats from the end wrap into the start.
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + n - d) % n;
            double mono = 0.5 * (s.l[j] + s.r[j]);
            double inL = mono + feedback * er[j];
            lp += 0.35 * (inL - lp);
            el[i] = float(lp);
            er[i] = float(feedback * el[j]);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        s.l[i] += float(level * el[i]);
        s.r[i] += float(level * er[i]);
    }
}

Levels Measure(const Stereo& s) {
    Levels m;
    double sum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i];
        m.peak = std::max({m.peak, double(std::fabs(s.l[i])), double(std::fabs(s.r[i]))});
    }
    // RMS is taken over both channels together: the sum of squares over 2n samples.
    m.rms = s.size() ? std::sqrt(sum / (2.0 * double(s.size()))) : 0;
    return m;
}

void Normalise(Stereo& s, double targetRmsDb, double ceilingDb, double maxLimitDb) {
    Levels m = Measure(s);
    if (m.rms <= 0 || m.peak <= 0) return;
    const double ceiling = std::pow(10.0, ceilingDb / 20);
    // The lower of the RMS gain and the peak gain allowing maxLimitDb of limiting: target -14, RMS
    // 0.1, ceiling -1, peak 0.8, maxLimitDb 3 gives min(1.995, 1.574), so 1.574.
    double gain = std::min(std::pow(10.0, targetRmsDb / 20) / m.rms, ceiling / m.peak * std::pow(10.0, maxLimitDb / 20));
    const size_t n = s.size();
    std::vector<float> env(n, 1.f);
    if (m.peak * gain > ceiling) {
        // A look-ahead limiter run round the loop: the gain each frame needs, its minimum over
        // +-1 ms, averaged over the same span (so it never rises above what any frame needs),
        // then let go slowly.
        const size_t w = 44;
        std::vector<float> need(n), low(n), avg(n);
        for (size_t i = 0; i < n; ++i) {
            double a = std::max(std::fabs(s.l[i]), std::fabs(s.r[i])) * gain;
            // A frame at 1.2 after gain, with a ceiling of 0.891, needs 0.743.
            need[i] = float(a > ceiling ? ceiling / a : 1.0);
        }
        for (size_t i = 0; i < n; ++i) {
            float v = 1.f;
            for (size_t k = 0; k <= 2 * w; ++k) v = std::min(v, need[(i + n + k - w) % n]);
            low[i] = v;
        }
        double sum = 0;
        // The running sum starts on the window centred on frame 0, wrapping; each step adds the
        // entering frame and drops the leaving one.
        for (size_t k = 0; k <= 2 * w; ++k) sum += low[(n + k - w) % n];
        for (size_t i = 0; i < n; ++i) {
            avg[i] = float(sum / double(2 * w + 1));
            sum += low[(i + w + 1) % n] - low[(i + n - w) % n];
        }
        const double release = 1.0 - std::exp(-1.0 / (0.08 * kRate));
        double e = 1.0;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < n; ++i) {
                // The envelope drops at once to what the frame needs and recovers toward 1 with an
                // 80 ms time constant; the second pass carries the release from the end into the
                // start.
                e = std::min(double(avg[i]), e + (1.0 - e) * release);
                env[i] = float(e);
            }
    }
    for (size_t i = 0; i < n; ++i) {
        double g = gain * env[i];
        // The clamp holds the ceiling where the envelope falls short.
        s.l[i] = float(std::clamp(s.l[i] * g, -ceiling, ceiling));
        s.r[i] = float(std::clamp(s.r[i] * g, -ceiling, ceiling));
    }
}

void FadeOut(Stereo& s, int64_t frames) {
    size_t n = s.size();
    frames = std::min<int64_t>(frames, int64_t(n));
    for (int64_t i = 0; i < frames; ++i) {
        // With frames 4, the last four frames are scaled by 0.75, 0.5, 0.25 and 0; frames of 0 or
        // less change nothing.
        double g = double(i) / double(frames);  // reaches 0 at the last frame
        size_t at = n - 1 - size_t(i);
        s.l[at] = float(s.l[at] * g);
        s.r[at] = float(s.r[at] * g);
    }
}

std::vector<int16_t> ToPcm(const Stereo& s) {
    std::vector<int16_t> pcm(s.size() * 2);
    // The clamp is symmetric, so -32768 never appears.
    auto conv = [](float v) { return int16_t(std::clamp(std::lround(double(v) * 32767.0), -32767L, 32767L)); };
    for (size_t i = 0; i < s.size(); ++i) {
        pcm[2 * i] = conv(s.l[i]);
        pcm[2 * i + 1] = conv(s.r[i]);
    }
    return pcm;
}

}  // namespace soundlib
