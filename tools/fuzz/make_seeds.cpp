// Writes the seed inputs of the fuzz targets into <dir>/<target>/: small files made by the
// program's own writers, and the shipped page and text files. `make fuzz` runs it.
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "arrangement/editing.h"
#include "engine/audio/wave_entry.h"
#include "fuzz_program.h"
#include "library/library_file.h"
#include "mixfile/mix_format.h"
#include "platform/image.h"

namespace {

using nubo::fuzz::WriteScratch;

std::string g_out;

void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string d = g_out + target;
    ::mkdir(d.c_str(), 0755);
    WriteScratch(d + "/" + name, bytes.data(), bytes.size());
}
void Put(const std::string& target, const std::string& name, const std::string& text) {
    Put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// A short wave file: `frames` frames of a ramp in the given format.
std::vector<uint8_t> Wave(int frames, int channels, int rate, int bits) {
    int bytesPer = bits / 8;
    std::vector<uint8_t> w = nubo::WaveHeader(int64_t(frames) * channels * bytesPer, channels, rate, bits);
    for (int i = 0; i < frames * channels; ++i)
        for (int b = 0; b < bytesPer; ++b) w.push_back(uint8_t((i * 37) >> (8 * b)));
    return w;
}

// A short chord in another format, written by libsndfile: `frames` frames at `rate`.
struct SoundFormat {
    const char* extension;
    int format;
    int rate, channels;
};
const SoundFormat kSoundFormats[] = {
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2},
    {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1},
};

std::vector<uint8_t> Sound(const SoundFormat& f, int frames, const std::string& scratch) {
    SF_INFO info{};
    info.samplerate = f.rate;
    info.channels = f.channels;
    info.format = f.format;
    SNDFILE* out = sf_open(scratch.c_str(), SFM_WRITE, &info);
    if (!out) {
        std::fprintf(stderr, "nubo_fuzz_seeds: no %s writer: %s\n", f.extension, sf_strerror(nullptr));
        return {};
    }
    std::vector<float> pcm(size_t(frames) * size_t(f.channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < f.channels; ++c) {
            double t = double(i) / f.rate;
            pcm[size_t(i * f.channels + c)] =
                float(0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * (330 + 110 * c) * t));
        }
    sf_writef_float(out, pcm.data(), frames);
    sf_close(out);
    std::vector<uint8_t> bytes;
    nubo::ReadWholeFile(scratch, bytes);
    std::remove(scratch.c_str());
    return bytes;
}

std::string FileText(const std::string& path) {
    std::string s;
    nubo::ReadTextFile(path, s);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nubo_fuzz_seeds <output folder>\n");
        return 2;
    }
    g_out = nubo::WithSlash(argv[1]);
    ::mkdir(g_out.c_str(), 0755);
    nubo::fuzz::FuzzProgram f;
    nubo::Program& p = f.p;

    // Mixes: a few placed samples with cuts and volumes, at two tempi, and one with a stored wave.
    auto place = [&](int track, int pos, int sample, int cutStart, int cutEnd, int volume) {
        nubo::Track& t = p.arrangement.Tracks[size_t(track)];
        t.Events[size_t(t.Count)] = nubo::PlacedSample{pos, int16_t(sample), cutStart, cutEnd, int16_t(volume), 0};
        ++t.Count;
        t.Events[size_t(t.Count)] = nubo::PlacedSample{};
    };
    place(0, 0, 1, 0, 0, 0);
    place(0, 128, 2, 16, 0, -2000);
    place(3, 256, 5, 0, 32, 1000);
    place(15, 0, 9, 8, 8, 0);
    Put("mix", "small.mix", nubo::EncodeMix(p, false));
    p.mix.Settings.Tempo = 155;
    Put("mix", "tempo155.mix", nubo::EncodeMix(p, false));
    std::string rec = f.dir + "rec.wav";
    std::vector<uint8_t> recWave = Wave(2000, 1, 22050, 16);
    WriteScratch(rec, recWave.data(), recWave.size());
    p.library.Samples.Source[10200] = nubo::kSourceFile;
    p.library.Samples.FilePath[10200] = rec;
    p.library.Samples.Name[10200] = "rec";
    p.library.Samples.Bars[10200] = 1;
    place(5, 0, 10200, 0, 0, 0);
    Put("mix", "stored_wave.mix", nubo::EncodeMix(p, true));
    // Numbers at the edges that damaged files carried: tempo 0, cuts at the 32-bit limits, a
    // stored wave whose header says 1 Hz.
    p.mix.Settings.Tempo = 0;
    Put("mix", "tempo0.mix", nubo::EncodeMix(p, false));
    p.mix.Settings.Tempo = 140;
    p.arrangement.Tracks[0].Events[1].CutStart = 1 << 30;
    p.arrangement.Tracks[0].Events[1].CutEnd = 1 << 30;
    p.arrangement.Tracks[3].Events[0].CutStart = -2147483647 - 1;
    Put("mix", "cuts.mix", nubo::EncodeMix(p, false));
    p.arrangement.Tracks[0].Events[1].CutStart = p.arrangement.Tracks[0].Events[1].CutEnd = 0;
    p.arrangement.Tracks[3].Events[0].CutStart = 0;
    std::vector<uint8_t> oneHz = Wave(2000, 1, 1, 16);
    WriteScratch(rec, oneHz.data(), oneHz.size());
    Put("mix", "stored_1hz.mix", nubo::EncodeMix(p, true));
    for (const char* m : {"small.mix", "tempo155.mix", "stored_wave.mix", "tempo0.mix", "cuts.mix", "stored_1hz.mix"}) {
        std::vector<uint8_t> b;
        nubo::ReadWholeFile(g_out + "mix/" + m, b);
        Put("mix_render", m, b);
    }

    // The clipboard of a selection.
    for (int tr = 0; tr < nubo::kSpecialTrack; ++tr)
        for (int i = 0; i < p.arrangement.Tracks[size_t(tr)].Count; ++i)
            p.arrangement.Tracks[size_t(tr)].Events[size_t(i)].Selected = -1;
    if (nubo::WriteClipboard(p, "seltemp")) {
        std::vector<uint8_t> b;
        nubo::ReadWholeFile(f.dir + "seltemp", b);
        Put("clipboard", "selection", b);
    }

    // The library file of the fuzz program's records (names and labels added).
    for (int n = 1; n < 40; ++n) {
        p.library.Samples.Name[size_t(n)] = "Loop " + std::to_string(n);
        p.library.Samples.Name2[size_t(n)] = "Synth Am";
        p.library.Samples.SoundGroup[size_t(n)] = int16_t(n % 12 + 1);
        p.library.Samples.Offset[size_t(n)] = n * 1000;
        p.library.Samples.ByteLength[size_t(n)] = 302444;
    }
    Put("library", "library.inf", nubo::LibraryFileText(p));
    p.library.Samples.Bars[7] = 2147483647;
    p.library.Samples.Bars[8] = 7200;
    Put("library", "huge_bars.inf", nubo::LibraryFileText(p));

    // Page files: the shipped ones, the first byte choosing the reader.
    const std::string data = NUBO_DATA_DIR "/";
    Put("pages", "pkonst", std::string(1, '\0') + FileText(data + "pkonst"));
    Put("pages", "seiten", std::string(1, '\1') + FileText(data + "seiten"));
    Put("pages", "k_1280", std::string(1, '\2') + FileText(data + "k_1280"));
    Put("pages", "fonts", std::string(1, '\3') + FileText(data + "fonts"));
    Put("texts", "d2inf_l_nubo2", FileText(data + "d2inf") + std::string(1, '\0') + FileText(data + "l_nubo2"));

    // Pictures.
    for (int k = 0; k < 2; ++k) {
        nubo::Image img(k ? 5 : 16, k ? 3 : 8);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) nubo::SetPixel(img, x, y, 0xff000000u | uint32_t(x * 4000 + y * 90));
        std::string path = f.dir + "p.bmp";
        nubo::WriteBmp(path, img);
        std::vector<uint8_t> b;
        nubo::ReadWholeFile(path, b);
        Put("bmp", k ? "odd.bmp" : "small.bmp", b);
    }

    Put("copy_list", "list", std::string("12\n13\n\"200\"\n17000\n0\n"));

    Put("wave", "stereo44.wav", Wave(64, 2, 44100, 16));
    Put("wave", "mono22.wav", Wave(64, 1, 22050, 16));
    Put("wave", "mono8k8bit.wav", Wave(64, 1, 8000, 8));
    Put("wave", "stereo48k24.wav", Wave(32, 2, 48000, 24));
    Put("wave", "one_hz.wav", Wave(64, 1, 1, 16));
    for (const SoundFormat& sf : kSoundFormats)
        Put("wave", std::string("short.") + sf.extension, Sound(sf, 2048, f.dir + "s." + sf.extension));

    // The import: the first byte picks the extension (its index) and the answer (8: no). An
    // eighth of a second folds into a beat of 120 BPM, so the import converts it.
    auto imported = [&](int extension, bool no, const std::vector<uint8_t>& file) {
        std::vector<uint8_t> b(1, uint8_t(extension | (no ? 8 : 0)));
        b.insert(b.end(), file.begin(), file.end());
        return b;
    };
    Put("import", "eighth.wav", imported(0, false, Wave(5512, 2, 44100, 16)));
    Put("import", "eighth_no.wav", imported(0, true, Wave(5512, 2, 44100, 16)));
    Put("import", "tempo140.wav", imported(0, false, Wave(75600 / 4, 2, 44100, 16)));
    Put("import", "mono8k.wav", imported(0, false, Wave(1000, 1, 8000, 8)));
    for (size_t i = 0; i < 5; ++i) {
        const SoundFormat& sf = kSoundFormats[i];
        Put("import", std::string("eighth.") + sf.extension,
            imported(int(i) + 1, false, Sound(sf, sf.rate / 8, f.dir + "s." + sf.extension)));
    }

    // An Ogg cut short: libsndfile gives the largest count as its length (it once overflowed the
    // conversion of that length to 44.1 kHz frames).
    std::vector<uint8_t> cutOgg = Sound(kSoundFormats[1], 5512, f.dir + "s.ogg");
    cutOgg.resize(cutOgg.size() * 9 / 10);
    Put("wave", "cut.ogg", cutOgg);
    Put("import", "cut.ogg", imported(2, false, cutOgg));

    // The wave section of a mix carrying its waves (the target puts a fixed mix before it):
    // every format alone, then all of them with the same-named takes.
    for (int n = 10200; n <= 10300; ++n) p.library.Samples.Source[size_t(n)] = 0;
    for (int tr = 0; tr < nubo::kTrackCount; ++tr) p.arrangement.Tracks[size_t(tr)] = nubo::Track{};
    const std::string sent = f.dir + "sent/";
    nubo::fuzz::PlaceStoredWaveSamples(f, sent);
    const size_t section = nubo::EncodeMix(p, false).size();
    auto storedWaves = [&](const std::string& name) {
        std::vector<uint8_t> mix = nubo::EncodeMix(p, true);
        Put("mix_waves", name, std::vector<uint8_t>(mix.begin() + std::ptrdiff_t(section), mix.end()));
    };
    std::error_code ec;
    for (const char* folder : {"a", "b", "c"}) std::filesystem::create_directories(sent + folder, ec);
    for (size_t i = 0; i < 5; ++i) {
        const SoundFormat& sf = kSoundFormats[i];
        std::string file = sent + "loop." + sf.extension;
        std::vector<uint8_t> bytes = Sound(sf, sf.rate / 8, f.dir + "s." + sf.extension);
        WriteScratch(file, bytes.data(), bytes.size());
        storedWaves(std::string("only_") + sf.extension);
        std::remove(file.c_str());
    }
    std::vector<uint8_t> takeA = Wave(3000, 2, 44100, 16), takeB = Wave(2000, 1, 22050, 16);
    WriteScratch(sent + "a/take.wav", takeA.data(), takeA.size());
    WriteScratch(sent + "b/take.wav", takeB.data(), takeB.size());
    WriteScratch(sent + "c/TAKE.WAV", takeB.data(), takeB.size());
    storedWaves("takes");
    for (size_t i = 0; i < 5; ++i) {
        const SoundFormat& sf = kSoundFormats[i];
        std::vector<uint8_t> bytes = Sound(sf, sf.rate / 8, f.dir + "s." + sf.extension);
        WriteScratch(sent + "loop." + sf.extension, bytes.data(), bytes.size());
    }
    storedWaves("all");
    WriteScratch(sent + "loop.ogg", cutOgg.data(), cutOgg.size());
    storedWaves("cut_ogg");

    // The hyper generator's sound list: three lines an entry (file, "## name", "#group menu").
    std::string list;
    const char* const placements[] = {"#0 Basses", "#0 Basses", "#0 Sub", "#1 Kits", "#2 Noise", "#3 Pads", "#3 Pads"};
    for (int i = 0; i < 7; ++i)
        list += std::string(i % 2 ? "hyps/b.wav" : "hyps/a.wav") + "\n## Sound" + std::to_string(i + 1) + "\n" +
                placements[i] + "\n";
    Put("hyper_list", "list", list);
    Put("hyper_list", "list_crlf_partial", "hyps/a.wav\r\n## Deep012\r\n#1 Kits\r\nhyps/b.wav\r\nab\r\n");
    // More entries than the list holds, in more submenus than a group shows.
    std::string full;
    for (int i = 0; i < 510; ++i)
        full += "hyps/a.wav\n## Full" + std::to_string(i) + "\n#" + std::to_string(i / 128) + " Menu" +
                std::to_string(i / 8) + "\n";
    Put("hyper_list", "full", full);
    Put("hyper_list", "groups_out_of_range", "hyps/a.wav\n## A\n#9 Far\nhyps/b.wav\n## B\n#/ Below\n");

    // The config folder's records; the first byte picks the reader.
    Put("config", "recording", std::string(1, '\0') + "offset-ms=25\n# note\noffset-ms=-12\r\n");
    Put("config", "recording_limits", std::string(1, '\0') + "offset-ms=99999999999999999999\noffset-ms=-600 \n");
    Put("config", "folders", std::string(1, '\1') + "load=/tmp\nsave=/\nexport=relative/dir\nother=/tmp\n");
    Put("config", "inf_kmachine", std::string(1, '\2') + "\"/home/user/nubo/\"\r\n");
    Put("config", "inf_k_nubo2", std::string(1, '\2') + "\"c:\\k_nubo2\\\"\r\n\"\"\r\n\"\"\r\n");
    return 0;
}
