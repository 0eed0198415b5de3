// Writes the seed inputs of the fuzz targets into <dir>/<target>/: small files made by the
// program's own writers, and the shipped page and text files. `make fuzz` runs it.
#include <cstdio>
#include <string>
#include <sys/stat.h>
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
    return 0;
}
