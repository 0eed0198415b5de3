/*
 * Maps a target path's extension to an export format and back, tells which formats are lossy, and
 * turns a loudness measurement into display text or a normalising gain. Extensions are compared
 * without regard to case, and any unrecognised or missing one gives 16-bit wave.
 */
#include "engine/audio/export_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace nubo {

ExportFormat ExportFormatOf(const std::string& path) {
    size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory name, so "dir.v2/song" has no extension
    // and gets Wav16.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return ExportFormat::Wav16;
    std::string ext = path.substr(dot + 1);
    // The cast keeps tolower defined for bytes above 127, which a plain char may hold as negative
    // values.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "flac") return ExportFormat::Flac;
    if (ext == "ogg" || ext == "oga") return ExportFormat::Vorbis;
    if (ext == "opus") return ExportFormat::Opus;
    if (ext == "mp3") return ExportFormat::Mp3;
    return ExportFormat::Wav16;
}

const char* ExportExtension(ExportFormat f) {
    switch (f) {
        case ExportFormat::Flac: return "flac";
        case ExportFormat::Vorbis: return "ogg";
        case ExportFormat::Opus: return "opus";
        case ExportFormat::Mp3: return "mp3";
        default: return "wav";
    }
}

bool ExportIsLossy(ExportFormat f) {
    return f == ExportFormat::Vorbis || f == ExportFormat::Opus || f == ExportFormat::Mp3;
}

std::string LoudnessText(const Loudness& l) {
    if (!l.valid) return "";
    if (!std::isfinite(l.integrated)) return "silent";
    char buf[96];
    if (std::isfinite(l.truePeak))
        std::snprintf(buf, sizeof buf, "%.1f LUFS, range %.1f LU, true peak %.1f dBTP", l.integrated, l.range, l.truePeak);
    else
        std::snprintf(buf, sizeof buf, "%.1f LUFS, range %.1f LU", l.integrated, l.range);
    return buf;
}

double NormalizeGain(const Loudness& m, double target, double ceiling) {
    if (!m.valid || !std::isfinite(m.integrated)) return 0.0;
    double gain = target - m.integrated;
    // Example: measured -20 LUFS with true peak -3 dBTP, target -14, ceiling -1: gain = min(6, 2)
    // = 2 dB.
    if (std::isfinite(m.truePeak)) gain = std::min(gain, ceiling - m.truePeak);
    return gain;
}

}  // namespace nubo
