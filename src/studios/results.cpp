#include "studios/results.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "library/user_samples.h"

namespace nubo {

namespace {

std::string threeDigits(int n) {
    std::string s = std::to_string(n);
    return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

}  // namespace

std::string ResultPrefix(const std::string& mixName, const std::string& word) {
    if (mixName.size() <= 2) return word;
    std::string prefix;
    for (char c : mixName.substr(0, 5)) {
        // A mix name is the user's: nothing in it may lead the file out of the result folder.
        if (c == '/' || c == '\\' || c == '\0') c = '_';
        prefix += c;
    }
    return prefix;
}

namespace {

constexpr int kHyperGroup = 11;  // the sound group of hyper-generator takes

// The first free result file of the folder: prefix + 001 ... 1200 + ".wav"; "" when all are taken.
// The folder is made by the first result that needs it.
std::string freeResultFile(Program& p, const char* folderName, const char* word, std::string& name) {
    std::string folder = ToNativePath(WithSlash(p.start.SampleDir)) + folderName;
    ::mkdir(folder.c_str(), 0755);
    const std::string prefix = ResultPrefix(p.mix.MixName, word);
    for (int n = 1; n <= 1200; ++n) {
        std::string candidate = folder + prefix + threeDigits(n) + ".wav";
        struct stat info;
        if (::lstat(candidate.c_str(), &info) != 0) {
            name = prefix + threeDigits(n);
            return candidate;
        }
    }
    return "";
}

// base + "-" + n + "[word]" with the first n for which no sample of the group has name and it.
std::string numberedName2(const SampleTable& st, int group, const std::string& name, const std::string& base,
                          const char* word) {
    for (int n = 1;; ++n) {
        std::string name2 = base + "-" + std::to_string(n) + "[" + word + "]";
        bool taken = false;
        for (int s = 1; s < kSampleSlots && !taken; ++s)
            taken = st.Source[size_t(s)] != 0 && st.SoundGroup[size_t(s)] == group && st.Name[size_t(s)] == name &&
                    st.Name2[size_t(s)] == name2;
        if (!taken) return name2;
    }
}

// A take's file and names, kept as the pending result until the take ends.
int prepareRecordResult(Program& p) {
    RecordingState& rec = p.studios.Rec;
    WaitCursor(p);
    rec.Path = freeResultFile(p, "RECSAV/", "record", rec.Name);
    rec.Name2 = rec.Path.empty() ? "" : numberedName2(p.library.Samples, kRecordGroup, rec.Name, rec.Path, "record");
    return 0;
}

// A hyper-generator take: the first phase names the file and has the engine write the voice into
// it; the second enters what was written.
int hyperResult(Program& p) {
    HyperSounds& h = p.studios.Hyper;
    WaitCursor(p);
    if (h.RecordingPhase != 2) {
        h.PendingPath = freeResultFile(p, "HYPERSAV/", "hyper", h.PendingName);
        if (!h.PendingPath.empty()) p.engine.WriteVoiceTo(h.PendingPath);
        DefaultCursor(p);
        return 0;
    }
    const std::string path = h.PendingPath, name = h.PendingName;
    h.PendingPath.clear();
    h.PendingName.clear();
    if (path.empty()) {
        DefaultCursor(p);
        return 0;
    }
    const std::string name2 = numberedName2(p.library.Samples, kHyperGroup, name, path, "hyper");
    // A take the engine could not write (full disk, no folder) enters nothing.
    int sample = FileExists(path) ? RegisterUserSample(p, path, name, name2, 0, kHyperGroup) : 0;
    DefaultCursor(p);
    if (sample <= 0) {
        // A take too short to be a sound was reported while entering it; it is not kept either.
        if (FileExists(path)) RemoveFile(path);
        else p.dialogs.MsgBox(p.Text(M_EXPORT_FAILED2) + " " + path + " " + p.Text(M_SAVE_FAILED), p.Text(M_SAVE_FAILED_T), MsgButtons::Ok, MsgIcon::Warning);
        return -1;
    }
    p.library.Browser.CurrentSample = sample;
    p.library.Browser.ShowCurrentMarked = true;
    return sample;
}

}  // namespace

int TimeEffektSave(Program& p, ResultKind kind) {
    if (kind == ResultKind::Record) return prepareRecordResult(p);
    if (kind == ResultKind::Hyper) return hyperResult(p);
    const bool effect = kind == ResultKind::Effekt;  // else the time-stretch studio's
    Studios& fx = p.studios;
    const SampleTable& st = p.library.Samples;
    const int chosen = effect ? fx.EffectSample : fx.StretchSample;
    if ((effect && fx.EffectSampleName.empty()) || chosen < 1 || chosen >= kSampleSlots ||
        st.Source[size_t(chosen)] == 0)
        return 0;
    WaitCursor(p);
    const int source = chosen;
    const char* word = effect ? "effect" : "time";
    p.engine.SetVoiceParam(kStretchMode, effect ? 0 : 1);

    std::string unusedName;
    std::string path = freeResultFile(p, effect ? "EFFECSAV/" : "TIMESAV/", word, unusedName);
    if (path.empty()) {
        DefaultCursor(p);
        return 0;
    }

    // The source's name; its second line numbered so that no sample of its group has the pair.
    const int group = st.SoundGroup[size_t(source)];
    const std::string name = st.Name[size_t(source)];
    std::string name2 = numberedName2(st, group, name, st.Name2[size_t(source)], word);

    p.engine.WriteVoiceTo(path);
    int sortKey = st.SortKey[size_t(source)] != 0 ? st.SortKey[size_t(source)] : source;
    int sample = FileExists(path) ? RegisterUserSample(p, path, name, name2, sortKey, group) : 0;
    DefaultCursor(p);
    if (sample <= 0) {
        RemoveFile(path);  // a file that could not be entered would only be found again later
        p.dialogs.MsgBox(p.Text(M_EXPORT_FAILED2) + " " + path + " " + p.Text(M_SAVE_FAILED), p.Text(M_SAVE_FAILED_T), MsgButtons::Ok, MsgIcon::Warning);
        return -1;
    }
    p.library.Browser.CurrentSample = sample;
    p.library.Browser.ShowCurrentMarked = true;
    return sample;
}

}  // namespace nubo
