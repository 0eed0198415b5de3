// Mixing throughput: a song of 16 dense tracks (2-bar loops back to back) rendered by the engine
// as an export would (float -> 16-bit), at tempo 140 (no resampling) and 155 (the whole mix
// resampled), as x real time; side by side with `sox -m` mixing the same 16 tracks from wave
// files, and with a bare memcpy of the same input bytes (the memory limit).
//
//   bench_mix_throughput [seconds] [tempo]   (default 300: a five-minute song; both tempos)
//
// With a tempo, only the engine runs, at that tempo: a run to profile (perf record).
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/pcm.h"
#include "engine/audio/wave_entry.h"
#include "platform/mapped_file.h"

extern char** environ;

using namespace nubo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTracks = 16;
// 151200 frames: at 44100 Hz a 140 BPM beat is 18900 frames, and eight beats make the two bars. A
// 300 s song then takes 87 whole loops and half of an 88th.
constexpr int64_t kLoopFrames = 302400 * 2 / 4;  // two bars at 140 beats per minute

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A loop with some tone and some noise, at about -14 dBFS, different on every track.
std::vector<int16_t> makeLoop(int track) {
    // Interleaved stereo with two samples per frame, so one frame is 4 bytes. That is the factor
    // behind every byte length and position below.
    std::vector<int16_t> v(size_t(kLoopFrames) * 2);
    uint32_t x = uint32_t(track + 1) * 2654435761u;
    double f = 55.0 * std::pow(2.0, track / 12.0);
    for (int64_t i = 0; i < kLoopFrames; ++i) {
        x = x * 1664525u + 1013904223u;
        double noise = (int32_t(x >> 8) % 4096) / 4096.0;
        // Only the noise carries this decay, and it restarts every 18900 frames (one beat), so
        // each loop has eight hits over the steady tone.
        double beat = std::exp(-double(i % 18900) / 3000.0);
        double s = 0.15 * std::sin(2 * M_PI * f * double(i) / 44100.0) + 0.05 * noise * beat;
        // The noise term lies in [0, 1), so s stays between -0.15 and 0.2 and the casts cannot
        // overflow. The right channel is the left at 0.8.
        v[size_t(i) * 2] = int16_t(s * 32767);
        v[size_t(i) * 2 + 1] = int16_t(s * 0.8 * 32767);
    }
    return v;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(o);
}

double runEngine(const MappedFile& archive, const std::vector<int64_t>& offsets, int64_t entryBytes,
                 int64_t songFrames, int tempo, int64_t* outFrames) {
    Engine e("");
    e.AStop();
    for (int t = 0; t < kTracks; ++t) {
        e.AMitte(t, 0);
        e.RWaveParam(WaveParam::TrackVolume, t, 26214);
    }
    e.ASetPitch(315 * (tempo - 120));
    // 75600 frames is one 4-beat bar at 140 BPM; the queue is kept this far ahead of the mix.
    const int64_t lookAhead = 3 * 75600;  // three bars, as the transport queues
    int64_t queued = 0;                   // loops queued per track so far
    // Queues rounds of one loop per track while the next round would start before the target,
    // clamped to the song's end, then hands that end in bytes to APos. queued persists across
    // calls, so no loop is queued twice.
    auto queue = [&](int64_t upTo) {
        while (queued * kLoopFrames < std::min(upTo, songFrames)) {
            for (int t = 0; t < kTracks; ++t) {
                PlayRequest r;
                r.Source = 2;
                r.Archive = &archive;
                r.Offset = offsets[size_t(t)];
                r.ByteLength = entryBytes;
                r.Track = t;
                r.zeitpos = queued * kLoopFrames * 4;
                // Only the last round can be shorter: for a 300 s song it gets the 75600 frames
                // left after 87 full loops.
                r.Dauer = std::min(kLoopFrames, songFrames - queued * kLoopFrames) * 4;
                e.APlay(r);
            }
            ++queued;
        }
        e.APos(std::min(upTo, songFrames) * 4);
    };
    queue(lookAhead);
    e.AStart(0);
    const int block = 512;
    std::vector<float> out(size_t(block) * 2);
    std::vector<int16_t> pcm(out.size());
    // Output frames at this tempo: at 155 the 13,230,000 source frames of 300 s play in about
    // 11,949,677. Blocks are whole, so done may pass this by up to 511.
    int64_t expected = int64_t(double(songFrames) * 140.0 / tempo);
    int64_t done = 0;
    auto t0 = Clock::now();
    while (done < expected) {
        e.Render(out.data(), block);
        ToPcm16(out.data(), pcm.data(), out.size());
        done += block;
        // done grows by 512, so this tops up every 16 blocks. The mix clock times 44.1 (frames per
        // millisecond at 44100 Hz) plus the look-ahead is how far the queue must reach.
        if ((done & 8191) == 0) queue(e.AGetTime(EngineClock::Mix) * 441 / 10 + lookAhead);
    }
    double s = seconds(Clock::now() - t0);
    *outFrames = done;
    return s;
}

double runSox(const std::vector<std::string>& files, int tempo) {
    std::vector<std::string> args = {"sox", "-m"};
    args.insert(args.end(), files.begin(), files.end());
    // The 16-bit wave output goes to /dev/null, so the time is reading, mixing and encoding with
    // nothing kept.
    args.insert(args.end(), {"-t", "wav", "-b", "16", "/dev/null"});
    char speed[32];
    if (tempo != 140) {
        // sox's speed effect changes tempo and pitch together by this ratio; 155 / 140 gives
        // "1.107143".
        std::snprintf(speed, sizeof speed, "%.6f", tempo / 140.0);
        args.insert(args.end(), {"speed", speed});
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t pid = 0;
    // The time includes starting the process. The result is -1 when sox cannot be started or does
    // not exit with status 0.
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double s = seconds(Clock::now() - t0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
    double songSeconds = argc > 1 ? std::atof(argv[1]) : 300.0;
    const int onlyTempo = argc > 2 ? std::atoi(argv[2]) : 0;
    const int64_t songFrames = int64_t(songSeconds * 44100);
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("nubo-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // The archive: 16 loops as wave entries.
    std::vector<uint8_t> arc;
    std::vector<int64_t> offsets;
    std::vector<std::vector<int16_t>> loops;
    for (int t = 0; t < kTracks; ++t) {
        loops.push_back(makeLoop(t));
        offsets.push_back(int64_t(arc.size()));
        // Each entry is a 44-byte wave header followed by the loop's samples; offsets point at the
        // header, and entryBytes covers both.
        auto h = WaveHeader(kLoopFrames * 4);
        arc.insert(arc.end(), h.begin(), h.end());
        auto* p = reinterpret_cast<const uint8_t*>(loops.back().data());
        arc.insert(arc.end(), p, p + kLoopFrames * 4);
    }
    const int64_t entryBytes = 44 + kLoopFrames * 4;
    writeFile((dir / "bench.arc").string(), arc);
    MappedFile archive;
    if (!archive.Open((dir / "bench.arc").string())) return 1;
    if (onlyTempo > 0) {
        int64_t outFrames = 0;
        double s = runEngine(archive, offsets, entryBytes, songFrames, onlyTempo, &outFrames);
        std::printf("tempo %d: %.3f s, %.0fx real time\n", onlyTempo, s, songSeconds / s);
        fs::remove_all(dir);
        return 0;
    }

    // The same 16 tracks as wave files for sox.
    std::vector<std::string> files;
    for (int t = 0; t < kTracks; ++t) {
        // Each file holds the whole song in 44 + songFrames * 4 bytes: for 300 s that is
        // 52,920,044 bytes per track, about 847 MB for all 16.
        std::vector<uint8_t> w = WaveHeader(songFrames * 4);
        w.reserve(size_t(44 + songFrames * 4));
        for (int64_t f = 0; f < songFrames; f += kLoopFrames) {
            int64_t n = std::min(kLoopFrames, songFrames - f);
            auto* p = reinterpret_cast<const uint8_t*>(loops[size_t(t)].data());
            w.insert(w.end(), p, p + n * 4);
        }
        files.push_back((dir / ("track" + std::to_string(t) + ".wav")).string());
        writeFile(files.back(), w);
    }

    std::printf("16 dense tracks, %.0f s song (2-bar loops back to back), %s\n", songSeconds,
                __builtin_cpu_supports("avx2") ? "AVX2" : "no AVX2");
    std::printf("%-28s %12s %12s %14s\n", "", "seconds", "x real time", "vs sox -m");

    // memcpy of the same input bytes: every track's frames, read from the loops.
    std::vector<uint8_t> sink(size_t(1) << 20);
    auto t0 = Clock::now();
    for (int t = 0; t < kTracks; ++t)
        for (int64_t f = 0; f < songFrames; f += 4096) {
            int64_t n = std::min<int64_t>(4096, songFrames - f);
            int64_t at = f % kLoopFrames;
            n = std::min(n, kLoopFrames - at);
            // Copies go into a 1 MiB sink. A chunk is at most 4096 frames (16384 bytes), and its
            // start is taken modulo the sink size minus 16384, so every copy ends inside the sink.
            std::memcpy(sink.data() + (f * 4) % (sink.size() - 16384), loops[size_t(t)].data() + at * 2, size_t(n) * 4);
        }
    double memcpyS = seconds(Clock::now() - t0);
    // A volatile read makes the copies count as used, so they are not optimized away.
    volatile uint8_t keep = sink[12345];
    (void)keep;

    double engine140 = 0;
    for (int tempo : {140, 155}) {
        int64_t outFrames = 0;
        // This untimed first run loads the 16 files into the page cache; only the second run is
        // measured.
        runSox(files, tempo);  // warm the page cache
        double soxS = runSox(files, tempo);
        double engS = runEngine(archive, offsets, entryBytes, songFrames, tempo, &outFrames);
        // These are seconds of output, not of source: at tempo 155, about 271 s of the 300 s song.
        double played = double(outFrames) / 44100.0;
        if (tempo == 140) engine140 = played / engS;
        std::printf("tempo %d\n", tempo);
        if (soxS > 0)
            std::printf("  %-26s %12.3f %12.0f %14s\n", "sox -m", soxS, played / soxS, "1.0x");
        else
            std::printf("  %-26s %12s\n", "sox -m", "(failed)");
        std::printf("  %-26s %12.3f %12.0f %13.1fx\n", "engine render + 16-bit", engS, played / engS,
                    soxS > 0 ? soxS / engS : 0.0);
    }
    std::printf("%-28s %12.3f %12.0f   (the engine at tempo 140 runs at %.0f%% of it)\n", "memcpy of the same bytes",
                memcpyS, songSeconds / memcpyS, 100.0 * engine140 / (songSeconds / memcpyS));
    fs::remove_all(dir);
    return 0;
}
