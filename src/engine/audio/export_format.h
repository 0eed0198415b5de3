#pragma once
// What an export writes and what it measured: the file format a name asks for by its extension,
// the options an export is opened with, and the loudness of what it wrote (EBU R128).
#include <string>

namespace nubo {

enum class ExportFormat { Wav16, Wav24, Flac, Vorbis, Opus, Mp3 };

// .wav, .flac, .ogg, .opus, .mp3 (any case); anything else, and streams, are 16-bit wave.
// A wave is 24-bit only when asked for in the options (the dialog's choice, "--bits 24").
ExportFormat ExportFormatOf(const std::string& path);
const char* ExportExtension(ExportFormat f);  // "wav", "flac", ...
bool ExportIsLossy(ExportFormat f);

struct ExportOptions {
    bool formatFromName = true;                // the format follows the file's extension
    ExportFormat format = ExportFormat::Wav16;  // when not (and for 24 bits: Wav16 becomes Wav24)
    bool wave24 = false;                       // a .wav by name is written with 24 bits
    double quality = 0.7;    // lossy formats: 0 smallest .. 1 best
    std::string title, artist;  // the song's and the composer's names, into the file's tags
    double gainDb = 0.0;     // applied to what is written (normalisation), after the limiter
    bool measureOnly = false;  // no file: only the loudness is measured
    bool limiter = true;     // false: the master limiter is bypassed (stems)
    int soloTrack = -1;      // >= 0: only this track sounds (a stem)
    int tempo = 0;           // a render: 120-160 plays the song at this tempo, not the mix's
    int keyLock = -1;        // a render: 0 off, 1 on instead of what the mix says (-1)
};

// EBU R128 figures of what an export wrote; valid only once an export completed.
struct Loudness {
    bool valid = false;
    double integrated = 0.0;  // LUFS (-HUGE_VAL for silence)
    double range = 0.0;       // LU
    double truePeak = 0.0;    // dBTP (-HUGE_VAL for silence)
};

// "-14.2 LUFS, range 6.1 LU, true peak -1.0 dBTP"
std::string LoudnessText(const Loudness& l);
// The gain, in dB, that brings the measured loudness to target LUFS without the true peak
// passing ceiling dBTP; 0 for silence.
double NormalizeGain(const Loudness& measured, double target, double ceiling);

}  // namespace nubo
