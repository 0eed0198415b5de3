#pragma once
// Recipes of the sound library, as read from data/soundlib/*.rec. A recipe names what a loop is
// (group, names, key, chord progression, bars) and what plays in it (drum lanes and melodic parts
// written as step patterns); the composer turns it into notes, the renderer into sound.
#include <string>
#include <utility>
#include <vector>

namespace soundlib {

struct Part {
    enum Kind { Drum, Line, Chord, Arp } kind = Line;
    std::string lane;     // drum lane ("kick", "snare", ... or "n<note>")
    std::string pattern;  // steps per bar, bars separated by "|"
    int program = 0, bank = 0;
    int octave = 3;       // register: the part's centre is the key's tonic in this octave
    int velocity = 96;
    int reverb = 30, chorus = 0, pan = 0, volume = 100;
    double gate = -1;     // note length as a share of its steps; -1: the kind's default
    std::string voicing = "triad";  // triad, seven, add9, sus2, sus4, power
    bool addRoot = false;           // chord parts: the root an octave below the voicing
    int bend = 0;                   // semitones the pitch glides over the loop (effects)
    int strum = 0;                  // chord parts: milliseconds between the notes of a chord
};

struct Loop {
    int number = 0;
    int source = 6;         // 6 main archive, 3 extra archive 1 (a sound pack)
    int group = 1;          // SoundGroup
    int bars = 1;
    std::string name, name2, info;
    std::string key;        // "Am", "Em", "C"...; empty for drums
    std::vector<std::string> progression;  // one chord per bar ("Am", "F+G" splits the bar)
    double swing = 0;       // share of a sixteenth the off-beat sixteenths are late
    int kit = 0;            // drum kit (bank 128 program)
    double level = 0;       // dB against the library's level
    double tail = 3.0;      // seconds rendered past the end and folded into the start
    std::string gatePattern;  // a trance gate over each bar
    std::string sweep;        // "up" or "down": a low-pass sweep over the loop
    bool reverse = false;
    double echo = 0;          // a ping-pong echo of a dotted eighth, this loud
    bool small = false;       // part of the fixture library
    std::string ref;          // a name the intro refers to it by
    std::vector<Part> parts;
};

struct Hyper {
    int group = 0;          // 0 Bass, 1 Drums, 2 Effects, 3 Synths
    std::string menu, name;
    int program = 0, bank = 0, kit = -1;  // kit >= 0: a drum sound
    int note = 57, velocity = 110, reverb = 20;
    double seconds = 1.0, hold = 0.4;
    std::string voicing;    // empty: one note; else a chord on the note
    int bend = 0;
    bool small = false;
};

struct IntroStep {
    int bars = 1;
    std::vector<std::pair<std::string, double>> loops;  // loop ref, gain
};

struct OneShot {
    std::string file;       // "metro.zeb", "logo.wav"
    double seconds = 1;
    Loop body;              // parts, key and progression; not folded
};

struct Recipes {
    std::vector<Loop> loops;
    std::vector<Hyper> hypers;
    std::vector<IntroStep> intro;
    std::vector<OneShot> oneShots;
    std::vector<std::pair<int, std::string>> archives;  // source -> archive file name (sample dir)
    std::vector<std::pair<int, std::string>> groupNames;
};

// Reads one recipe file into r; throws std::runtime_error with file:line on a mistake.
void ReadRecipes(const std::string& path, Recipes& r);

}  // namespace soundlib
