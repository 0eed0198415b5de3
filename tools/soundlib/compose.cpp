/*
 * Turns a loop description into a Score of frame-timed MIDI-style events, and turns a single held
 * sound into another Score. Compose gives each part a channel: drums share 9, and other parts
 * count up from 0, skipping 9. It sends each part's program and controller setup at frame 0 and
 * expands the part's '|'-separated pattern into steps across every bar. Each step becomes note-on
 * and note-off pairs, drawn from the drum lane or from the key, the bar's chord and the part's
 * voicing. ComposeHyper voices one chord from a root note and holds it, with an optional bend
 * ramp. Both finish with the same stable sort by frame.
 */
#include "compose.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace soundlib {

namespace {

// The note sent on channel 9 for each drum lane name; a lane that is not listed can be written as
// 'n' plus the number, as in "n82".
const std::map<std::string, int> kLanes = {
    {"kick", 36}, {"kick2", 35}, {"snare", 38}, {"snare2", 40}, {"clap", 39}, {"rim", 37},
    {"hat", 42}, {"phat", 44}, {"ohat", 46}, {"ride", 51}, {"bell", 53}, {"crash", 49},
    {"crash2", 57}, {"splash", 55}, {"china", 52}, {"htom", 50}, {"mtom", 47}, {"ltom", 45},
    {"ftom", 41}, {"shaker", 70}, {"cabasa", 69}, {"tamb", 54}, {"cowbell", 56}, {"hconga", 62},
    {"oconga", 63}, {"lconga", 64}, {"hbongo", 60}, {"lbongo", 61}, {"htimb", 65}, {"ltimb", 66},
    {"hagogo", 67}, {"lagogo", 68}, {"clave", 75}, {"hwood", 76}, {"lwood", 77}, {"guiro", 73},
    {"tri", 81}, {"mtri", 80}, {"vibra", 58}, {"sguiro", 73}, {"mcuica", 78}, {"ocuica", 79},
};

// A key held as a tonic pitch class and seven semitone steps; the defaults, tonic 9 (A in
// PitchClass's table) with minor steps, stay in place when a key can't be parsed.
struct Key {
    int tonic = 9;
    int steps[7] = {0, 2, 3, 5, 7, 8, 10};  // natural minor
};

Key ParseKey(const std::string& k) {
    Key key;
    int pc = PitchClass(k);
    if (pc < 0) return key;
    key.tonic = pc;
    // A key counts as minor when its name is longer than one character and holds an 'm' anywhere:
    // "Am" and "F#m" are minor, "C" and "Bb" major.
    bool minor = k.size() > 1 && k.find('m') != std::string::npos;
    if (!minor) {
        const int major[7] = {0, 2, 4, 5, 7, 9, 11};
        std::copy(major, major + 7, key.steps);
    }
    return key;
}

// Division that rounds down for positive b: FloorDiv(-1, 7) = -1 and FloorDiv(-8, 7) = -2, where
// plain / gives 0 and -1.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Semitones of scale degree k above the tonic (k may leave the octave either way).
int Offset(const Key& key, int k) { return key.steps[((k % 7) + 7) % 7] + 12 * FloorDiv(k, 7); }

// The scale degree of a chord root, the nearest one below when the root lies outside the scale.
int Degree(const Key& key, int pc) {
    // rel is the root's distance above the tonic, 0..11; in A minor a C root gives rel 3 and
    // degree 2, and a C# root gives rel 4 and still degree 2.
    int rel = ((pc - key.tonic) % 12 + 12) % 12;
    for (int d = 6; d >= 0; --d)
        if (key.steps[d] <= rel) return d;
    return 0;
}

// A pitch of class pc placed in the window [centre - 6, centre + 5].
int Place(int pc, int centre) {
    // Counts up from the bottom of the window, so centre 57 and pc 0 give 60; the double modulo
    // keeps negative n right.
    int n = centre - 6;
    while (((n % 12) + 12) % 12 != pc) ++n;
    return n;
}

struct Chord {
    int pc;
    int degree;
};

// An integer mixer used for velocity jitter; the same inputs always give the same value, so a seed
// reproduces its score.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16; x *= 0x7feb352d; x ^= x >> 15; x *= 0x846ca68b; x ^= x >> 16;
    return x;
}

}  // namespace

int PitchClass(const std::string& name) {
    if (name.empty()) return -1;
    // Only an upper-case letter A to G is accepted; a '#' after it adds 1 and a 'b' adds 11, that
    // is one down mod 12, so "Cb" gives 11 and "B#" gives 0; any later characters are ignored.
    static const int kPitch[7] = {9, 11, 0, 2, 4, 5, 7};
    char c = name[0];
    if (c < 'A' || c > 'G') return -1;
    int pc = kPitch[c - 'A'];
    if (name.size() > 1 && name[1] == '#') pc += 1;
    if (name.size() > 1 && name[1] == 'b') pc += 11;
    return pc % 12;
}

Score Compose(const Loop& loop, int64_t frames, uint32_t seed) {
    Score s;
    s.frames = frames;
    Key key = ParseKey(loop.key.empty() ? "Am" : loop.key);
    // There is at least one bar, even when frames is shorter than a bar.
    int bars = std::max<int64_t>(1, frames / kBarFrames);

    // Progression tokens cycle one per bar; a token such as "F+G" plays F in the first half of the
    // bar and G in the second; an empty progression means the tonic; an unknown chord throws.
    auto chordAt = [&](int64_t frame) -> Chord {
        if (loop.progression.empty()) return {key.tonic, 0};
        int bar = int(frame / kBarFrames);
        std::string tok = loop.progression[size_t(bar) % loop.progression.size()];
        size_t plus = tok.find('+');
        if (plus != std::string::npos) tok = (frame % kBarFrames) < kBarFrames / 2 ? tok.substr(0, plus) : tok.substr(plus + 1);
        int pc = PitchClass(tok);
        if (pc < 0) throw std::runtime_error("loop " + loop.name + ": no chord \"" + tok + "\"");
        return {pc, Degree(key, pc)};
    };

    // Melodic parts take channels 0..8 and then 10..15, so at most 15 of them fit; a sixteenth one
    // throws.
    int nextChannel = 0;
    for (size_t pi = 0; pi < loop.parts.size(); ++pi) {
        const Part& part = loop.parts[pi];
        int ch;
        if (part.kind == Part::Drum) {
            ch = 9;
        } else {
            if (nextChannel == 9) ++nextChannel;
            ch = nextChannel++;
            if (ch > 15) throw std::runtime_error("loop " + loop.name + ": too many parts");
        }
        bool firstOnChannel = true;
        // Every drum part shares channel 9, so only the first drum part sends the setup; every
        // melodic part has a channel of its own.
        for (size_t pj = 0; pj < pi; ++pj)
            if (loop.parts[pj].kind == Part::Drum && part.kind == Part::Drum) firstOnChannel = false;
        if (firstOnChannel) {
            if (part.kind == Part::Drum) s.events.push_back({Event::Program, 0, ch, 128, loop.kit});
            else s.events.push_back({Event::Program, 0, ch, part.bank, part.program});
            // Controllers 7, 10, 91 and 93 set volume, pan, reverb and chorus; pan is an offset
            // from centre 64, and each value is clamped to 0..127.
            s.events.push_back({Event::Control, 0, ch, 7, std::clamp(part.volume, 0, 127)});
            s.events.push_back({Event::Control, 0, ch, 10, std::clamp(64 + part.pan, 0, 127)});
            s.events.push_back({Event::Control, 0, ch, 91, std::clamp(part.reverb, 0, 127)});
            s.events.push_back({Event::Control, 0, ch, 93, std::clamp(part.chorus, 0, 127)});
            if (part.bend != 0) {
                int range = std::min(24, std::abs(part.bend));
                // RPN 0, selected by controllers 101 and 100, takes the bend range through data
                // entry 6 (semitones, at most 24) and 38.
                s.events.push_back({Event::Control, 0, ch, 101, 0});
                s.events.push_back({Event::Control, 0, ch, 100, 0});
                s.events.push_back({Event::Control, 0, ch, 6, range});
                s.events.push_back({Event::Control, 0, ch, 38, 0});
                // A linear ramp from centre 8192 over the whole loop, with one event every 512
                // frames; the last event falls before the end, so over 2048 frames a positive bend
                // stops at 14335.
                for (int64_t f = 0; f < frames; f += 512) {
                    double t = double(f) / double(frames);
                    int v = 8192 + int(std::lround((part.bend > 0 ? 8191.0 : -8192.0) * t));
                    s.events.push_back({Event::Bend, f, ch, v, 0});
                }
            }
        }

        // A lane name is looked up first; otherwise "n" plus digits is read with stoi, which
        // throws on a non-numeric tail.
        int drumNote = 0;
        if (part.kind == Part::Drum) {
            auto it = kLanes.find(part.lane);
            if (it != kLanes.end()) drumNote = it->second;
            else if (part.lane.size() > 1 && part.lane[0] == 'n') drumNote = std::stoi(part.lane.substr(1));
            else throw std::runtime_error("loop " + loop.name + ": unknown drum lane \"" + part.lane + "\"");
        }
        // The pattern is split at each '|', and the pieces are used one per bar in turn; an empty
        // pattern gives one empty segment and so no steps.
        std::vector<std::string> segs;
        {
            std::string cur;
            for (char c : part.pattern) {
                if (c == '|') { segs.push_back(cur); cur.clear(); } else cur += c;
            }
            segs.push_back(cur);
        }
        // The fraction of a note's tied length that sounds; a value of 0 or less picks the default
        // for the part's kind.
        double gate = part.gate > 0 ? part.gate
                     : part.kind == Part::Chord ? 0.97 : part.kind == Part::Arp ? 0.8 : part.kind == Part::Line ? 0.85 : 1.0;
        // MIDI C of the part's octave plus the tonic: octave 3 in A gives 57.
        int centre = 12 * (part.octave + 1) + key.tonic;

        // Steps of the whole loop: start frame, duration, symbol, position in a 16-step bar.
        struct Step { int64_t start, len; char c; int beatPos; int steps; };
        std::vector<Step> steps;
        for (int b = 0; b < bars; ++b) {
            const std::string& seg = segs[size_t(b) % segs.size()];
            int n = int(seg.size());
            if (n == 0) continue;
            for (int i = 0; i < n; ++i) {
                int64_t start = b * kBarFrames + kBarFrames * i / n;
                int64_t end = b * kBarFrames + kBarFrames * (i + 1) / n;
                // Swing applies to 16-step segments only; each odd step starts swing sixteenths
                // later and the even step before it stretches to meet it, so swing 0.5 delays the
                // off-beats by half a sixteenth.
                if (n == 16 && (i & 1)) start += int64_t(loop.swing * (kBarFrames / 16));
                if (n == 16 && (i & 1) == 0 && i + 1 < n) end += int64_t(loop.swing * (kBarFrames / 16));
                // beatPos maps step i onto a 16-step grid: in an 8-step segment, step 3 sits at 6.
                steps.push_back({start, end - start, seg[size_t(i)], i * 16 / n, n});
            }
        }

        // Quarter-note positions gain 8 and odd sixteenths lose 8, then seed, part and step index
        // add a jitter of -4..+4; base 90 on position 4 gives 94..102.
        auto velocityAt = [&](const Step& st, size_t idx, int base) {
            int v = base;
            if (st.beatPos % 4 == 0) v += 8;
            else if (st.beatPos % 2 == 1) v -= 8;
            v += int(Hash(seed * 7919u + uint32_t(pi) * 131u + uint32_t(idx)) % 9) - 4;
            return std::clamp(v, 1, 127);
        };

        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& st = steps[i];
            char c = st.c;
            if (c == '.' || c == '-') continue;
            // The note lasts through the ties that follow it.
            int64_t len = st.len;
            // Ties can run over bar lines, because steps covers the whole loop.
            for (size_t j = i + 1; j < steps.size() && steps[j].c == '-'; ++j) len = steps[j].start + steps[j].len - st.start;
            int64_t on = st.start;
            // The note sounds for gate times its tied length, and never for less than 64 frames.
            int64_t off = on + std::max<int64_t>(64, int64_t(double(len) * gate));
            std::vector<int> notes;
            int vel = velocityAt(st, i, part.velocity);
            if (part.kind == Part::Drum) {
                if (c == 'X') vel = std::min(127, vel + 18);
                else if (c == 'o') vel = vel * 5 / 10;
                else if (c != 'x') throw std::runtime_error("loop " + loop.name + ": drum step '" + std::string(1, c) + "'");
                notes.push_back(drumNote);
            } else {
                Chord chord = chordAt(on);
                int root = Place(chord.pc, centre);
                // Moves stepsUp degrees along the key's scale from the chord root: in A minor, a C
                // chord (degree 2) with stepsUp 2 adds Offset(4) - Offset(2) = 7 - 3 = 4, which is
                // E.
                auto scaleNote = [&](int stepsUp) { return root + Offset(key, chord.degree + stepsUp) - Offset(key, chord.degree); };
                std::vector<int> tones;  // the voicing, each tone placed in the part's window
                // The voicing in scale degrees above the root: a triad is 0, 2, 4; seven adds 6
                // and add9 adds 8; sus2 and sus4 put 1 or 3 in place of the third.
                std::vector<int> degrees = {0, 2, 4};
                if (part.voicing == "seven") degrees = {0, 2, 4, 6};
                else if (part.voicing == "add9") degrees = {0, 2, 4, 8};
                else if (part.voicing == "sus2") degrees = {0, 1, 4};
                else if (part.voicing == "sus4") degrees = {0, 3, 4};
                if (part.voicing == "power") {
                    tones = {root, root + 7, root + 12};
                } else {
                    // Each tone is folded to its pitch class and placed in the window, then
                    // sorted, so the voicing is whichever inversion fits around the centre; power
                    // skips this.
                    for (int d : degrees) tones.push_back(Place(((scaleNote(d) % 12) + 12) % 12, centre));
                    std::sort(tones.begin(), tones.end());
                }
                if (part.kind == Part::Line) {
                    int k;
                    // Line symbols '0'..'9' and 'a'..'h' give scale degrees 0..17 above the chord
                    // root, which may lie outside the window.
                    if (c >= '0' && c <= '9') k = c - '0';
                    else if (c >= 'a' && c <= 'h') k = 10 + (c - 'a');
                    else throw std::runtime_error("loop " + loop.name + ": line step '" + std::string(1, c) + "'");
                    notes.push_back(scaleNote(k));
                } else if (part.kind == Part::Chord) {
                    if (c == 'X') vel = std::min(127, vel + 14);
                    // 'x' or 'X' plays every tone, 'r' the lowest and 'h' all but the lowest; with
                    // addRoot, full hits add the root an octave below its placed pitch.
                    if (c == 'x' || c == 'X') notes = tones;
                    else if (c == 'r') notes = {tones.front()};
                    else if (c == 'h') notes.assign(tones.begin() + 1, tones.end());
                    else throw std::runtime_error("loop " + loop.name + ": chord step '" + std::string(1, c) + "'");
                    if (part.addRoot && (c == 'x' || c == 'X')) notes.push_back(Place(chord.pc, centre) - 12);
                } else {
                    int k;
                    if (c >= '0' && c <= '9') k = c - '0';
                    else if (c >= 'a' && c <= 'f') k = 10 + (c - 'a');
                    else throw std::runtime_error("loop " + loop.name + ": arp step '" + std::string(1, c) + "'");
                    int m = int(tones.size());
                    // Arp steps pick the tones in a cycle, an octave higher each time round: with
                    // three tones, k = 4 plays tones[1] + 12.
                    notes.push_back(tones[size_t(k % m)] + 12 * (k / m));
                }
            }
            std::sort(notes.begin(), notes.end());
            // Strum is given in milliseconds; each note after the lowest starts one strum later,
            // and every note shares the same off frame.
            int64_t strum = int64_t(part.strum) * kRate / 1000;
            for (size_t k = 0; k < notes.size(); ++k) {
                int note = notes[k];
                if (note < 0 || note > 127) continue;
                s.events.push_back({Event::NoteOn, on + int64_t(k) * strum, ch, note, vel});
                s.events.push_back({Event::NoteOff, off, ch, note, 0});
            }
        }
    }
    // Note-offs at a frame come before note-ons, so a repeated note sounds again.
    std::stable_sort(s.events.begin(), s.events.end(), [](const Event& a, const Event& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        // At one frame, program changes come first, then controllers, note-offs and note-ons; the
        // stable sort keeps insertion order within each rank.
        auto rank = [](const Event& e) { return e.type == Event::Program ? 0 : e.type == Event::Control ? 1 : e.type == Event::NoteOff ? 2 : 3; };
        return rank(a) < rank(b);
    });
    return s;
}

Score ComposeHyper(const Hyper& h) {
    Score s;
    s.frames = int64_t(h.seconds * kRate);
    // A kit of 0 or more puts the sound on drum channel 9 with bank 128; otherwise it goes on
    // channel 0 with the part's bank and program.
    int ch = h.kit >= 0 ? 9 : 0;
    s.events.push_back({Event::Program, 0, ch, h.kit >= 0 ? 128 : h.bank, h.kit >= 0 ? h.kit : h.program});
    s.events.push_back({Event::Control, 0, ch, 91, h.reverb});
    std::vector<int> notes = {h.note};
    // Each voicing name stands for fixed semitone intervals above note; an unknown name plays note
    // alone.
    if (h.voicing == "minor") notes = {h.note, h.note + 3, h.note + 7};
    else if (h.voicing == "major") notes = {h.note, h.note + 4, h.note + 7};
    else if (h.voicing == "m7") notes = {h.note, h.note + 3, h.note + 7, h.note + 10};
    else if (h.voicing == "fifth") notes = {h.note, h.note + 7};
    else if (h.voicing == "sus") notes = {h.note, h.note + 5, h.note + 7};
    if (h.bend != 0) {
        s.events.push_back({Event::Control, 0, ch, 101, 0});
        s.events.push_back({Event::Control, 0, ch, 100, 0});
        s.events.push_back({Event::Control, 0, ch, 6, std::min(24, std::abs(h.bend))});
        // Bend events come every 256 frames and reach full bend at hold seconds, then stay there
        // until the score ends.
        for (int64_t f = 0; f < s.frames; f += 256) {
            double t = std::min(1.0, double(f) / (h.hold * kRate));
            s.events.push_back({Event::Bend, f, ch, 8192 + int(std::lround((h.bend > 0 ? 8191.0 : -8192.0) * t)), 0});
        }
    }
    int64_t off = int64_t(h.hold * kRate);
    for (int n : notes) {
        s.events.push_back({Event::NoteOn, 0, ch, n, h.velocity});
        s.events.push_back({Event::NoteOff, off, ch, n, 0});
    }
    std::stable_sort(s.events.begin(), s.events.end(), [](const Event& a, const Event& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        auto rank = [](const Event& e) { return e.type == Event::Program ? 0 : e.type == Event::Control ? 1 : e.type == Event::NoteOff ? 2 : 3; };
        return rank(a) < rank(b);
    });
    return s;
}

}  // namespace soundlib
