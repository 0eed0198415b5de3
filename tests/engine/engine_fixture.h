#pragma once
// Sound fixtures for engine tests: a small archive of wave entries written to a temp folder and
// mapped, pieces that refer to it, and offline renders in blocks of a chosen size.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/pcm.h"
#include "engine/audio/studio_voice.h"
#include "engine/audio/wave_entry.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "support/fakes.h"

namespace nubo::test {

// Stereo 16-bit frames with distinct left and right, amplitude below `amp`.
inline std::vector<int16_t> Noise(int64_t frames, int amp = 8000, uint32_t seed = 1) {
    std::vector<int16_t> v(size_t(frames) * 2);
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& s : v) {
        x = x * 1664525u + 1013904223u;
        s = int16_t(int32_t(x >> 16) % amp);
    }
    return v;
}

inline std::vector<int16_t> Inverse(std::vector<int16_t> v) {
    for (auto& s : v) s = int16_t(-s);
    return v;
}

struct Archive {
    struct Entry {
        int64_t offset = 0, length = 0;
        std::vector<int16_t> pcm;
    };
    std::string dir = MakeTempDir();
    std::string path = dir + "test.arc";
    std::vector<uint8_t> bytes;
    std::vector<Entry> entries;
    MappedFile file;

    ~Archive() {
        file.Close();
        RemoveTree(dir);
    }
    int Add(const std::vector<int16_t>& pcm, int channels = 2, int rate = 44100) {
        Entry e;
        e.offset = int64_t(bytes.size());
        std::vector<uint8_t> h = WaveHeader(int64_t(pcm.size()) * 2, channels, rate);
        bytes.insert(bytes.end(), h.begin(), h.end());
        const uint8_t* p = reinterpret_cast<const uint8_t*>(pcm.data());
        bytes.insert(bytes.end(), p, p + pcm.size() * 2);
        e.length = int64_t(bytes.size()) - e.offset;
        e.pcm = pcm;
        entries.push_back(e);
        return int(entries.size()) - 1;
    }
    void Map() {
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
        file.Open(path);
    }
};

// A piece in frames; the request carries bytes as the transport sends them.
inline PlayRequest Piece(const Archive& a, int entry, int track, int64_t zeit, int64_t dauer, int64_t sprung = 0,
                         int gain = 256) {
    PlayRequest r;
    r.SampleNo = 100 + entry;
    r.Source = 2;
    r.Archive = &a.file;
    r.Offset = a.entries[size_t(entry)].offset;
    r.ByteLength = a.entries[size_t(entry)].length;
    r.Track = track;
    r.zeitpos = zeit * 4;
    r.Dauer = dauer * 4;
    r.sprung = sprung * 4;
    r.Gain = gain;
    return r;
}

// An engine at unity master volume: what goes in at full track volume comes out unchanged.
inline void Unity(Engine& e) {
    e.ALautSet(32767);
    for (int t = 0; t < 17; ++t) e.RWaveParam(WaveParam::TrackVolume, t, 32767);
}

inline std::vector<int16_t> RenderPcm(Engine& e, int64_t frames, int block) {
    std::vector<float> f(size_t(frames) * 2);
    for (int64_t done = 0; done < frames;) {
        int n = int(std::min<int64_t>(block, frames - done));
        e.Render(f.data() + done * 2, n);
        done += n;
    }
    std::vector<int16_t> out(f.size());
    ToPcm16(f.data(), out.data(), f.size());
    return out;
}

inline std::vector<int16_t> ReadWave(const std::string& path, int* rate = nullptr) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<int16_t> v(size_t(info.frames) * size_t(info.channels));
    sf_readf_short(f, v.data(), info.frames);
    sf_close(f);
    if (rate) *rate = info.samplerate;
    return v;
}

inline bool WriteWave(const std::string& path, const std::vector<int16_t>& pcm, int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    sf_writef_short(f, pcm.data(), sf_count_t(pcm.size()) / channels);
    return sf_close(f) == 0;
}

// Two bars at 140 BPM with a click on every beat: beat b begins at frame b x 18900 with a
// 1 kHz burst that dies away within 10 ms; silence between.
inline std::vector<int16_t> ClickLoop(int beats = 8) {
    std::vector<int16_t> v(size_t(beats) * 18900 * 2, 0);
    for (int b = 0; b < beats; ++b)
        for (int k = 0; k < 441; ++k) {
            double s = 0.6 * std::exp(-k / 60.0) * std::cos(2 * M_PI * 1000.0 * k / 44100.0);
            v[size_t(b * 18900 + k) * 2] = v[size_t(b * 18900 + k) * 2 + 1] = int16_t(std::lround(s * 32767));
        }
    return v;
}

// Where each click begins: the first frame above a quarter of the loudest after a quiet stretch.
inline std::vector<int64_t> ClickOnsets(const std::vector<int16_t>& stereo) {
    int most = 1;
    for (int16_t s : stereo) most = std::max(most, std::abs(int(s)));
    std::vector<int64_t> at;
    int64_t quiet = 4000;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        bool loud = 4 * std::abs(int(stereo[i])) > most;
        if (loud && quiet >= 4000) at.push_back(int64_t(i / 2));
        quiet = loud ? 0 : quiet + 1;
    }
    return at;
}

// Stereo 44.1 kHz frames as an MP3 by libsndfile's LAME, which heads the stream with a gapless
// (Info and LAME) tag. Untagged, that first frame is cut away and the file is as encoders that
// write no tag leave it (sox, for one): the coders' delay is then in the sound.
inline bool WriteMp3(const std::string& path, const std::vector<int16_t>& stereo, bool tagged) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // As floats: Debian 12's libsndfile encodes 16-bit input to MP3 as noise.
    std::vector<float> v(stereo.size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = float(stereo[i]) / 32768.0f;
    sf_writef_float(f, v.data(), sf_count_t(v.size() / 2));
    if (sf_close(f) != 0) return false;
    if (tagged) return true;
    std::string bytes;
    if (!ReadTextFile(path, bytes)) return false;
    // MPEG-1 layer III at 44.1 kHz: 144 x bit rate / rate bytes, plus the padding slot.
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    if (bytes.size() < 64 || uint8_t(bytes[0]) != 0xFF || (uint8_t(bytes[1]) & 0xFE) != 0xFA) return false;
    const uint8_t h2 = uint8_t(bytes[2]);
    if ((h2 >> 2 & 3) != 0) return false;
    const size_t length = size_t(144 * kKbps[h2 >> 4] * 1000 / 44100 + (h2 >> 1 & 1));
    const std::string head = bytes.substr(0, length);
    if (length < 64 || (head.find("Xing") == std::string::npos && head.find("Info") == std::string::npos)) return false;
    WriteFile(path, bytes.substr(length));
    return true;
}

const int kBlocks[] = {1, 37, 512, 4096};

// The voice rendered on its own in blocks of the given size, interleaved stereo.
inline std::vector<float> Render(StudioVoice& v, int64_t frames, int block) {
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    for (int64_t done = 0; done < frames;) {
        int n = int(std::min<int64_t>(block, frames - done));
        v.Render(out.data() + done * 2, n);
        done += n;
    }
    return out;
}

// The left channel of interleaved stereo, frames from..to (to -1: the end).
inline std::vector<float> Left(const std::vector<float>& lr, int64_t from = 0, int64_t to = -1) {
    int64_t n = int64_t(lr.size() / 2);
    if (to < 0 || to > n) to = n;
    std::vector<float> v;
    for (int64_t i = from; i < to; ++i) v.push_back(lr[size_t(2 * i)]);
    return v;
}

// The largest jump between neighbouring samples: a click shows as one.
inline double MaxStep(const std::vector<float>& x) {
    double m = 0;
    for (size_t i = 1; i < x.size(); ++i) m = std::max(m, double(std::fabs(x[i] - x[i - 1])));
    return m;
}

inline // Frequency of the strongest peak: Hann window, FFT, parabola through the log magnitudes.
double PeakHz(const std::vector<float>& x, int rate) {
    size_t n = 1;
    while (n * 2 <= x.size()) n *= 2;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) a[i] = double(x[i]) * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                auto u = a[i + k], t = a[i + k + len / 2] * wk;
                a[i + k] = u + t;
                a[i + k + len / 2] = u - t;
            }
        }
    }
    size_t best = 1;
    for (size_t k = 1; k < n / 2; ++k)
        if (std::abs(a[k]) > std::abs(a[best])) best = k;
    double l = std::log(std::abs(a[best - 1])), c = std::log(std::abs(a[best])), r = std::log(std::abs(a[best + 1]));
    double d = 0.5 * (l - r) / (l - 2 * c + r);
    return (double(best) + d) * rate / double(n);
}

}  // namespace nubo::test
