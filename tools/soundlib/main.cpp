// nubo_soundlib: renders Nubo's sound library from the recipes in data/soundlib.
//
//   nubo_soundlib --recipes DIR --soundfont SF2 --program-dir DIR --sample-dir DIR [--small] [--jobs N]
//
// Writes into the sample folder the main archive "l_demo20", the pack archives, the library file
// "l_demo20.inf" and the hyper-generator sounds (hyps/), and into the program folder the sound
// list "hypsound", "metro.zeb", "dintro.zeb", "logo.wav" and the installer's copy list
// "inst.txt". --small makes the fixture library: only the recipes marked small=1. The output
// depends on the recipes and the soundfont alone.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include "compose.h"
#include "output.h"
#include "recipe.h"
#include "render.h"

using namespace soundlib;
namespace fs = std::filesystem;

namespace {

// Target RMS level for every loop; RenderLoop adds the recipe's level= to it, so level=-3 asks
// Normalise for -21 dB, with kCeilingDb passed as the peak limit.
constexpr double kLoopRmsDb = -18.0;  // every loop at this level...
constexpr double kCeilingDb = -1.0;   // ...unless its peaks would pass this

// Command-line settings: main throws the usage text if any of the four paths stays empty, and
// --jobs is clamped to at least 1, giving one Renderer per job.
struct Args {
    std::string recipes, soundfont, programDir, sampleDir;
    bool small = false;
    int jobs = 2;
};

// Runs fn(renderer, i) for i in [0, count) on one thread per renderer. Which thread renders what
// does not matter: every render starts from a fresh synthesizer.
void Parallel(std::vector<std::unique_ptr<Renderer>>& renderers, size_t count,
              const std::function<void(Renderer&, size_t)>& fn) {
    // Shared work counter: each thread claims an index by atomic post-increment, so every index in
    // [0, count) is handed to exactly one thread.
    std::atomic<size_t> next{0};
    // One error slot per thread, so no two threads write the same string.
    std::vector<std::string> errors(renderers.size());
    auto work = [&](size_t t) {
        try {
            // i is assigned in the condition before fn uses it; a thread stops once the counter
            // has passed count.
            for (size_t i; (i = next++) < count;) fn(*renderers[t], i);
        } catch (const std::exception& e) {
            errors[t] = e.what();
            // Pushing the counter to count makes the other threads stop claiming indices after
            // their current one, so one failure ends the whole run early.
            next = count;
        }
    };
    std::vector<std::thread> threads;
    // Extra threads take renderers 1..n-1 and the calling thread works with renderer 0, so --jobs
    // 1 starts no thread at all.
    for (size_t t = 1; t < renderers.size(); ++t) threads.emplace_back(work, t);
    work(0);
    for (std::thread& th : threads) th.join();
    // Runs only after every thread has joined; the first recorded error in thread order is
    // rethrown.
    for (const std::string& e : errors)
        if (!e.empty()) throw std::runtime_error(e);
}

// The notes fill exactly bars*kBarFrames, but tail seconds more are rendered and Fold receives the
// musical length; e.g. 2 bars with tail=3 compose 151200 frames and render 151200+132300.
std::vector<int16_t> RenderLoop(Renderer& r, const Loop& loop) {
    int64_t frames = loop.bars * kBarFrames;
    // The loop number is the seed, so a recipe renders the same every time while loops with
    // different numbers get different velocity variations.
    Score score = Compose(loop, frames, uint32_t(loop.number));
    Stereo s = r.Render(score, frames + int64_t(loop.tail * kRate));
    Fold(s, frames);
    RemoveDc(s);
    // Chorus depth follows the largest cho= of any part, scaled from 0..127 to 0..0.6: cho=127
    // gives 0.6, and no cho= anywhere gives 0.
    int chorus = 0;
    for (const Part& p : loop.parts) chorus = std::max(chorus, p.chorus);
    Chorus(s, 0.6 * chorus / 127.0);
    // sweep=up sweeps upward; any other non-empty value passes false.
    if (!loop.sweep.empty()) Sweep(s, loop.sweep == "up");
    Gate(s, loop.gatePattern);
    Echo(s, loop.echo);
    if (loop.reverse) Reverse(s);
    // Normalising comes last, after gate, echo and reverse, so the level is measured on the
    // finished sound.
    Normalise(s, kLoopRmsDb + loop.level, kCeilingDb, 5.0);
    return ToPcm(s);
}

// One-shots end where their sound has died away.
void TrimSilence(Stereo& s, size_t minFrames) {
    // Steps back while both channels are below 3e-4 (about -70 dBFS), but never below minFrames,
    // so the held part of the sound is always kept.
    size_t end = s.size();
    while (end > minFrames && std::fabs(s.l[end - 1]) < 3e-4f && std::fabs(s.r[end - 1]) < 3e-4f) --end;
    s.l.resize(end);
    s.r.resize(end);
}

// Letters, digits and '-' survive, everything else becomes '_': "Bass Hit #2" gives "Bass_Hit__2".
// Different names can therefore collide, which main rejects for hyper sounds.
std::string FileNameOf(const std::string& name) {
    std::string out;
    for (char c : name) out += (isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return out;
}

// Returns the word after the option and advances i past it, so the argument loop does not read the
// value as an option; throws when the option is the last word.
std::string Value(int argc, char** argv, int& i) {
    if (i + 1 >= argc) throw std::runtime_error(std::string(argv[i]) + " wants a value");
    return argv[++i];
}

}  // namespace

int main(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    try {
        Args a;
        for (int i = 1; i < argc; ++i) {
            std::string s = argv[i];
            if (s == "--recipes") a.recipes = Value(argc, argv, i);
            else if (s == "--soundfont") a.soundfont = Value(argc, argv, i);
            else if (s == "--program-dir") a.programDir = Value(argc, argv, i);
            else if (s == "--sample-dir") a.sampleDir = Value(argc, argv, i);
            else if (s == "--small") a.small = true;
            else if (s == "--jobs") a.jobs = std::max(1, std::stoi(Value(argc, argv, i)));
            else throw std::runtime_error("unknown argument " + s);
        }
        // Only --small and --jobs are optional.
        if (a.recipes.empty() || a.soundfont.empty() || a.programDir.empty() || a.sampleDir.empty())
            throw std::runtime_error("usage: nubo_soundlib --recipes DIR --soundfont SF2 --program-dir DIR --sample-dir DIR [--small] [--jobs N]");

        Recipes all;
        std::vector<fs::path> files;
        // Only ".rec" files are read.
        for (const auto& e : fs::directory_iterator(a.recipes))
            if (e.path().extension() == ".rec") files.push_back(e.path());
        // Sorting fixes the reading order regardless of how the directory lists its entries, so
        // loop order, archive order and the output stay the same from run to run.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) ReadRecipes(f.string(), all);

        std::vector<Loop> loops;
        // With --small only recipes marked small=1 remain; otherwise every loop and hyper sound is
        // kept.
        for (const Loop& l : all.loops)
            if (!a.small || l.small) loops.push_back(l);
        std::vector<Hyper> hypers;
        for (const Hyper& h : all.hypers)
            if (!a.small || h.small) hypers.push_back(h);
        {
            // seen[n]++ yields the earlier count, which is nonzero on a second use; numbers must
            // be unique because the records are sorted and listed by number.
            std::map<int, int> seen;
            for (const Loop& l : loops)
                if (seen[l.number]++) throw std::runtime_error("sample number " + std::to_string(l.number) + " used twice");
        }

        // Each Renderer loads the soundfont on its own; the loads run on parallel threads.
        std::vector<std::unique_ptr<Renderer>> renderers(size_t(a.jobs));
        {
            std::vector<std::thread> loaders;
            std::string failure;
            for (auto& r : renderers)
                loaders.emplace_back([&r, &a, &failure] {
                    try {
                        r = std::make_unique<Renderer>(a.soundfont);
                    } catch (const std::exception& e) {
                        failure = e.what();
                    }
                });
            for (std::thread& t : loaders) t.join();
            if (!failure.empty()) throw std::runtime_error(failure);
        }
        fs::create_directories(a.sampleDir);
        fs::create_directories(fs::path(a.sampleDir) / "hyps");
        fs::create_directories(a.programDir);

        // Loops, in batches so that the archives are written in recipe order with little memory.
        std::map<int, std::string> archiveFile = {{6, "l_demo20"}};
        // archive statements map further sources to files; one naming source 6 would replace the
        // default main archive name.
        for (auto& [source, file] : all.archives) archiveFile[source] = file;
        std::map<int, std::unique_ptr<ArchiveWriter>> writers;
        // A writer is opened only for source 6 and for sources some kept loop uses, so no empty
        // pack archive is created under --small.
        for (auto& [source, file] : archiveFile) {
            const int s = source;  // clang before 16 cannot capture a structured binding in a lambda
            bool used = s == 6 || std::any_of(loops.begin(), loops.end(), [s](const Loop& l) { return l.source == s; });
            if (used) writers[s] = std::make_unique<ArchiveWriter>((fs::path(a.sampleDir) / file).string());
        }
        std::map<std::string, std::vector<int16_t>> introLoops;  // the loops the intro plays, by ref
        for (const IntroStep& s : all.intro)
            for (auto& [ref, g] : s.loops) introLoops[ref];
        std::vector<Record> records;
        // Loops are rendered 16 at a time in parallel, then written serially in recipe order, so
        // only one batch of PCM is held and archive offsets follow recipe order.
        const size_t kBatch = 16;
        for (size_t from = 0; from < loops.size(); from += kBatch) {
            size_t count = std::min(kBatch, loops.size() - from);
            std::vector<std::vector<int16_t>> pcm(count);
            // Each task writes only its own pcm[i], so the tasks share no output.
            Parallel(renderers, count, [&](Renderer& r, size_t i) { pcm[i] = RenderLoop(r, loops[from + i]); });
            for (size_t i = 0; i < count; ++i) {
                const Loop& l = loops[from + i];
                auto w = writers.find(l.source);
                // Reached when a section sets a source that no archive statement named.
                if (w == writers.end()) throw std::runtime_error("no archive for source " + std::to_string(l.source));
                int64_t length = 0;
                int64_t offset = w->second->Add(pcm[i], length);
                // With key Am and prog=Am,F,C,G the info is "140 BPM, Am: Am F C G"; a single
                // chord gives "140 BPM, Am"; no key leaves "140 BPM".
                std::string info = "140 BPM";
                if (!l.key.empty()) {
                    info += ", " + l.key;
                    if (l.progression.size() > 1) {
                        info += ":";
                        for (const std::string& c : l.progression) info += " " + c;
                    }
                }
                records.push_back({l.number, l.source, info, offset, length, l.name, l.name2, l.bars, l.group});
                auto in = l.ref.empty() ? introLoops.end() : introLoops.find(l.ref);
                // The PCM is moved, not copied; pcm[i] is not used again after this.
                if (in != introLoops.end()) in->second = std::move(pcm[i]);
            }
        }
        // Finish renames each archive from its ".part" file into place.
        for (auto& [source, w] : writers) w->Finish();
        // The library file lists samples by number, while their archive offsets follow recipe
        // order.
        std::sort(records.begin(), records.end(), [](const Record& x, const Record& y) { return x.number < y.number; });
        std::vector<std::string> extra;
        // The four extra archive slots stand for sources 3, 4, 5 and 9 in that order, left empty
        // when no writer exists for the source.
        for (int source : {3, 4, 5, 9})
            extra.push_back(writers.count(source) ? archiveFile[source] : "");
        std::string inf = LibraryFile(records, extra);
        WriteFileReplacing((fs::path(a.sampleDir) / "l_demo20.inf").string(), std::vector<uint8_t>(inf.begin(), inf.end()));
        // The installer's copy list: the main archive's samples in number order, closed by a 0.
        std::string copyList;
        // Only main-archive samples (source 6) go into the copy list, already in number order
        // after the sort.
        for (const Record& r : records)
            if (r.source == 6) copyList += std::to_string(r.number) + "\r\n";
        copyList += "0\r\n";
        WriteFileReplacing((fs::path(a.programDir) / "inst.txt").string(), std::vector<uint8_t>(copyList.begin(), copyList.end()));

        // Hyper-generator sounds and their list.
        std::vector<std::vector<int16_t>> hyperPcm(hypers.size());
        Parallel(renderers, hypers.size(), [&](Renderer& r, size_t i) {
            const Hyper& h = hypers[i];
            Score score = ComposeHyper(h);
            // Renders exactly score.frames, with no extra tail.
            Stereo s = r.Render(score, score.frames);
            BlockDc(s);
            // The trim never cuts into the held note: hold=0.4 keeps at least 17640 frames.
            TrimSilence(s, size_t(h.hold * kRate));
            // kRate/100 is 441 frames, a 10 ms fade.
            FadeOut(s, kRate / 100);
            Normalise(s, 100, -3.0);
            hyperPcm[i] = ToPcm(s);
        });
        std::string list;
        // Rejects names that map to the same file, such as "a b" and "a_b".
        std::map<std::string, int> used;
        for (size_t i = 0; i < hypers.size(); ++i) {
            std::string file = "hyps/" + FileNameOf(hypers[i].name) + ".wav";
            if (used[file]++) throw std::runtime_error("two hyper sounds named " + hypers[i].name);
            WriteFileReplacing((fs::path(a.sampleDir) / file).string(), WaveBytes(hyperPcm[i]));
            // Each entry takes three lines: the file path, "## " plus the name, then "#", the
            // group number, a space and the menu text.
            list += file + "\n## " + hypers[i].name + "\n#" + std::to_string(hypers[i].group) + " " + hypers[i].menu + "\n";
        }
        WriteFileReplacing((fs::path(a.programDir) / "hypsound").string(), std::vector<uint8_t>(list.begin(), list.end()));

        // Metronome, logo sound and other one-shots.
        std::vector<std::vector<int16_t>> shotPcm(all.oneShots.size());
        Parallel(renderers, all.oneShots.size(), [&](Renderer& r, size_t i) {
            const OneShot& o = all.oneShots[i];
            int64_t frames = int64_t(o.seconds * kRate);
            // Notes are composed for at least one bar but rendered only for o.seconds: a 0.5 s
            // shot composes 75600 frames and renders 22050.
            Score score = Compose(o.body, std::max<int64_t>(frames, kBarFrames), 1);
            Stereo s = r.Render(score, frames);
            BlockDc(s);
            // The fade covers the last quarter of the sound, capped at half a second: 1 s fades
            // 11025 frames, 4 s fades 22050.
            FadeOut(s, std::min<int64_t>(frames / 4, kRate / 2));
            Normalise(s, 100, -2.0);
            shotPcm[i] = ToPcm(s);
        });
        for (size_t i = 0; i < all.oneShots.size(); ++i)
            WriteFileReplacing((fs::path(a.programDir) / all.oneShots[i].file).string(), WaveBytes(shotPcm[i]));

        // The intro music: library loops laid over each other, section by section.
        Stereo intro;
        // Start frame of the current section within the intro.
        int64_t at = 0;
        for (const IntroStep& step : all.intro) {
            int64_t len = step.bars * kBarFrames;
            // Each section grows the buffer with silence before its loops are mixed in.
            intro.l.resize(size_t(at + len), 0.f);
            intro.r.resize(size_t(at + len), 0.f);
            for (auto& [n, gain] : step.loops) {
                const std::vector<int16_t>& pcm = introLoops[n];
                if (pcm.empty()) continue;  // not in this library (the fixture has few loops)
                // The PCM is interleaved stereo, so two samples make one frame.
                int64_t frames = int64_t(pcm.size() / 2);
                for (int64_t f = 0; f < len; ++f) {
                    // The loop position comes from the absolute intro frame, so a loop keeps its
                    // phase across sections: a 2-bar loop entering at bar 3 starts in its second
                    // bar, because 3*75600 % 151200 = 75600.
                    size_t src = size_t(((at + f) % frames) * 2);
                    // Samples are scaled to about ±1 and multiplied by the step's gain; the mix
                    // may pass 1 before Normalise runs.
                    intro.l[size_t(at + f)] += float(pcm[src] / 32767.0 * gain);
                    intro.r[size_t(at + f)] += float(pcm[src + 1] / 32767.0 * gain);
                }
            }
            at += len;
        }
        // With no intro steps, or only zero-bar steps, no intro file is written.
        if (intro.size() > 0) {
            // The final bar fades out.
            FadeOut(intro, kBarFrames);
            Normalise(intro, -15.0, kCeilingDb, 3.0);
            WriteFileReplacing((fs::path(a.programDir) / "dintro.zeb").string(), WaveBytes(ToPcm(intro)));
        }

        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::map<int, int> perGroup;
        for (const Loop& l : loops) perGroup[l.group]++;
        std::printf("soundlib: %zu loops (", loops.size());
        // Puts a comma before every group except the lowest-numbered one.
        for (auto& [g, n] : perGroup) std::printf("%sgroup %d: %d", g == perGroup.begin()->first ? "" : ", ", g, n);
        std::printf("), %zu hyper sounds, %zu one-shots, intro %.1f s, in %.1f s\n", hypers.size(), all.oneShots.size(),
                    double(intro.size()) / kRate, seconds);
    } catch (const std::exception& e) {
        // Any error ends the run with exit code 1; writers left unfinished delete their ".part"
        // files when destroyed.
        std::fprintf(stderr, "nubo_soundlib: %s\n", e.what());
        return 1;
    }
    return 0;
}
