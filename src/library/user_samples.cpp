#include "library/user_samples.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/ui/dialogs.h"
#include "platform/files.h"
#include "program/program.h"
#include "program/units.h"

namespace nubo {

namespace {

constexpr int kFirstUserSlot = 10200, kLastUserSlot = 12999;

bool same(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool exists(const std::string& path) { return !path.empty() && FileExists(ToNativePath(path)); }

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int RegisterUserSample(Program& p, const std::string& filePath, const std::string& name, const std::string& name2,
                       int sortKey, int soundGroup, bool reportNoSound) {
    SampleTable& st = p.library.Samples;
    Library& lib = p.library;
    p.start.LibraryChanged = true;
    std::string path = filePath, nm = name, nm2 = name2;
    int group = soundGroup, reuse = 0;
    auto userSlot = [&st](int n) { return st.Source[size_t(n)] == kSourceFile; };

    // A file entered before keeps its slot and names. A file that is gone is looked for under
    // the names of a sample whose file is still there; a file that exists keeps its own sound,
    // whatever another sample of the same names plays.
    // The slot already holding path takes the entry, with its names and group.
    auto reuseSlotOf = [&](bool fileMustExist) {
        for (int n = kFirstUserSlot; n <= kLastUserSlot && !reuse; ++n)
            if (userSlot(n) && same(st.FilePath[size_t(n)], path) && (!fileMustExist || exists(path))) {
                nm = st.Name[size_t(n)];
                nm2 = st.Name2[size_t(n)];
                group = st.SoundGroup[size_t(n)];
                reuse = n;
            }
    };
    if (sortKey == 0) {
        reuseSlotOf(true);
        for (int n = kFirstUserSlot; n <= kLastUserSlot && !reuse && !exists(path); ++n)
            if (userSlot(n) && same(st.Name[size_t(n)], nm) && same(st.Name2[size_t(n)], nm2) &&
                exists(st.FilePath[size_t(n)])) {
                path = st.FilePath[size_t(n)];
                group = st.SoundGroup[size_t(n)];
                reuse = n;
            }
    }

    // A moved file: first in the folder of the file last entered, then wherever the user finds it.
    if (!exists(path) && !lib.LastUserDirectory.empty()) {
        std::string there = lib.LastUserDirectory + fileNameOf(ToNativePath(path));
        if (exists(there)) path = there;
    }
    std::error_code ec;
    if (std::filesystem::exists(ToNativePath(path), ec) && !exists(path)) return 0;  // a FIFO, a folder: no sound
    if (!exists(path)) {
        int answer = p.dialogs.MsgBox(p.Text(M_MISSING_FILE) + " [" + upper(path) + "] " + p.Text(M_MISSING_FILE2), p.Text(M_MISSING_FILE_T),
                                      MsgButtons::YesNoCancel, MsgIcon::Warning);
        if (answer == IdCancel) return -1;
        if (answer != IdYes) return 0;
        p.dialogs.DoWaveImportDlg(1);
        std::string chosen = p.dialogs.DLG_GetResult();
        chosen = chosen.substr(0, std::min(chosen.find('\0'), size_t(10000)));
        if (chosen.empty() || chosen.find('"') != std::string::npos || !exists(chosen)) return 0;
        path = chosen;
        if (sortKey == 0) reuseSlotOf(false);
    }
    lib.LastUserDirectory = folderOf(ToNativePath(path));

    int64_t bytes = p.engine.AWaveDauer(ToNativePath(path));
    if (bytes <= 9) {
        if (!reportNoSound) return 0;
        int answer = p.dialogs.MsgBox(p.Text(M_IMPORT_SHORT) + " [" + upper(path) + "] " + p.Text(M_IMPORT_SHORT2), p.Text(M_UNREADABLE),
                                      MsgButtons::OkCancel, MsgIcon::Warning);
        return answer == IdCancel ? -1 : 0;
    }
    int slot = reuse;
    for (int n = kFirstUserSlot; n <= kLastUserSlot && !slot; ++n)
        if (st.Source[size_t(n)] == 0) slot = n;
    if (!slot) {  // all 2800 slots taken: say so, overwrite nothing
        p.dialogs.MsgBox(p.Text(M_NO_USER_SLOT), p.Text(M_MISSING_FILE_T), MsgButtons::Ok, MsgIcon::Warning);
        return 0;
    }
    size_t n = size_t(slot);
    st.Source[n] = kSourceFile;
    st.FilePath[n] = path;
    st.Name[n] = nm;
    st.Name2[n] = nm2;
    st.SortKey[n] = int16_t(sortKey);
    st.SoundGroup[n] = int16_t(group);
    st.Bars[n] = UserSampleBars(bytes, p.engine.AWavePadded(ToNativePath(path)));
    int ppb = p.start.LayoutDivisor > 0 ? 1000 / p.start.LayoutDivisor : 50;
    st.PixelWidth[n] = st.Bars[n] * ppb;
    st.Offset[n] = 0;
    st.ByteLength[n] = 0;
    return slot;
}

// 2000 bytes of slack before a bar counts; a coder's padding may take up to a sixteenth of a bar
// (an MP3 loop of 2 bars without a gapless tag decodes 911 frames longer). At least one bar (a
// sample of none could not be placed), at most what the arrangement holds.
int UserSampleBars(int64_t bytes, bool paddedEnd) {
    const int64_t slack = paddedEnd ? kBytesPerBarInt / 16 : 2000;
    int64_t bars = 1 + (bytes >= slack ? (bytes - slack) / kBytesPerBarInt : -1);
    return int(std::clamp<int64_t>(bars, 1, kBarCount));
}

}  // namespace nubo
