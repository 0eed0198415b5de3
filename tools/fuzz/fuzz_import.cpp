// libFuzzer target: the import of a sound file, as a drop from the desktop enters it: the length
// measured by decoding, the tempo detected from it, and (when the tempo is not the song's and the
// question is answered yes) the loop converted to the song's tempo and saved as a studio result.
// The first byte picks the file's extension (the decoder goes by the bytes; the name is what a
// user sees) and the answer; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/ui/dialogs.h"
#include "fuzz_program.h"
#include "dispatch/wave_import.h"
#include "studios/effects.h"
#include "studios/tempo_detection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static nubo::fuzz::FuzzProgram f;
    static const bool prepared = [] {
        f.p.start.SampleDir = f.dir;
        f.p.start.ProgramDir = f.dir + "prog/";
        f.p.start.EngineTempFile2 = f.dir + "eng2.tmp";
        f.p.start.EngineTempFile14 = f.dir + "eng14.tmp";
        std::filesystem::create_directories(f.dir + "in");
        return true;
    }();
    (void)prepared;
    if (size == 0) return 0;
    static const char* const kExtensions[] = {".wav", ".flac", ".ogg", ".opus", ".mp3", ".aiff", ".aif", ".snd"};
    nubo::Program& p = f.p;

    // Tempo detection over any length the decoder might report, the byte counts of the file included.
    int64_t claimed = 0;
    std::memcpy(&claimed, data + 1, std::min<size_t>(size - 1, sizeof claimed));
    for (int64_t bytes : {claimed, int64_t(size), -claimed}) {
        int bpm = nubo::DetectedTempo(bytes);
        if (bpm < 1) __builtin_trap();
    }

    std::string path = f.dir + "in/loop" + kExtensions[data[0] & 7];
    if (!nubo::fuzz::WriteScratch(path, data + 1, size - 1)) return 0;
    p.studios.ConvertAnswer = nubo::Studios::kNotAsked;
    p.studios.LastDropTime = 0;
    p.dialogs.ScriptedAnswers.assign(1, data[0] & 8 ? nubo::IdNo : nubo::IdYes);
    nubo::ImportDroppedFile(p, path);
    nubo::Effektstop(p, nubo::EffectStop::Immer);

    // The next input starts from an empty library of user samples and no results on disk.
    f.ForgetUnpackedWaves();
    std::error_code ec;
    std::filesystem::remove_all(f.dir + "TIMESAV", ec);
    std::filesystem::remove(path, ec);
    p.dialogs.Shown.clear();
    p.dialogs.ScriptedAnswers.clear();
    return 0;
}
