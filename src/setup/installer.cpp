#include "setup/installer.h"

#include <fcntl.h>
#include <glob.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "library/archives.h"
#include "library/copy_cache.h"
#include "library/library_file.h"
#include "platform/files.h"
#include "program/library_state.h"
#include "program/program.h"

extern char** environ;

namespace nubo {

namespace {

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1024 * 1024;

std::string homeDir() {
    const char* h = std::getenv("HOME");
    return h && *h ? std::string(h) : std::string();
}

// $XDG_DATA_HOME, else ~/.local/share, with "/".
std::string dataHome() {
    const char* x = std::getenv("XDG_DATA_HOME");
    if (x && *x == '/') return WithSlash(x);
    std::string home = homeDir();
    return home.empty() ? std::string() : home + "/.local/share/";
}

int64_t freeBytes(const std::string& path) {
    fs::path p(path);
    std::error_code ec;
    while (!p.empty() && !fs::exists(p, ec)) p = p.parent_path();
    struct statvfs s{};
    if (p.empty() || ::statvfs(p.c_str(), &s) != 0) return -1;
    return int64_t(s.f_bavail) * int64_t(s.f_frsize);
}

int64_t fileSize(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

// A record file is kept when it already holds something (6 bytes or more).
bool recordMissing(const std::string& path) { return fileSize(path) < 6; }

std::string quotedLine(const std::string& s) { return "\"" + s + "\"\r\n"; }

// Makes or extends the cache archive; a grown archive no longer holds what it held, so samples
// recorded as cached go back to the main archive.
bool sizeCacheArchive(Program& p, const std::string& path, int64_t size) {
    int64_t existing = std::max<int64_t>(0, fileSize(path));
    if (existing >= size) return true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    SampleTable& t = p.library.Samples;
    for (int n = 1; n < kSampleSlots; ++n)
        if (t.Source[size_t(n)] == kSourceCache) t.Source[size_t(n)] = kSourceMain;
    return ok;
}

// Runs a helper program with an argument vector (no shell), waiting for it; failures are silent.
void runQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&fa);
}

// A value of a desktop entry's Exec key: each argument quoted, with the characters that the
// format reserves escaped, then the string escapes of the file format applied.
std::string execArgument(const std::string& arg) {
    std::string q = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        q += c;
    }
    q += '"';
    std::string out;
    for (char c : q) {
        if (c == '\\') out += "\\\\";
        else if (c == '%') out += "%%";
        else if (c == '\n' || c == '\r') continue;
        else out += c;
    }
    return out;
}

std::string plainValue(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

std::string desktopEntryPath() {
    std::string d = dataHome();
    return d.empty() ? std::string() : d + "applications/nubo.desktop";
}

std::string iconPath() {
    std::string d = dataHome();
    return d.empty() ? std::string() : d + "icons/hicolor/scalable/apps/nubo.svg";
}

}  // namespace

std::string DefaultSampleDir() {
    std::string d = dataHome();
    return d.empty() ? std::string("/tmp/nubo/") : d + "nubo/";
}

std::string CleanSamplePath(const std::string& typed) {
    std::string s = typed;
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    if ((s == "~" || s.rfind("~/", 0) == 0) && !homeDir().empty()) s = homeDir() + s.substr(1);
    s = ToNativePath(s);
    const bool driveStyle = s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' && s[2] == '/';
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool keep = std::isalnum(c) || c == '/' || c == '_' || c == ' ' || c == '-' || c == '.' || c == '@' ||
                    c == '$' || c == '#' || c == '&' || c == '~' || (c == ':' && i == 1 && driveStyle);
        if (c >= 0x80) keep = false;  // letters A-Z and a-z only, as the record files are 8-bit
        if (keep) out += char(c);
    }
    return out;
}

bool MakeSamplePath(const std::string& path) {
    if (path.empty()) return false;
    std::string p = path;
    if (p.back() != '/') p += '/';
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] != '/') continue;
        std::string dir = p.substr(0, i);
        if (!DirExists(dir)) ::mkdir(dir.c_str(), 0755);
    }
    return DirExists(p);
}

namespace {

bool isProgramsOwn(const Program& p, const std::string& dir);

bool isDriveStyle(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The user's own samples: recordings, imports and studio results.
constexpr int kFirstUserSample = 10200, kLastUserSample = 12999;

// One entry of the library file, as stored.
struct UserSample {
    int Number = 0;
    int16_t Source = 0, SoundGroup = 0, SortKey = 0;
    std::string Info, Name, Name2, FilePath;
    int32_t Offset = 0, ByteLength = 0, Bars = 0;
};

// Reads or writes a library file of its own without touching the program's table and settings:
// they are put aside while it lives and come back when it ends.
class ScratchLibrary {
public:
    explicit ScratchLibrary(Program& p)
        : p_(p), table_(std::move(p.library.Samples)), sampleDir_(p.start.SampleDir), mixPath_(p.start.MixPath),
          quickHelp_(p.library.QuickHelp), libraryText_(p.library.LibraryText),
          extraArchivePath_(p.library.ExtraArchivePath), engineName_(p.library.MainArchiveEngineName) {
        p.library.Samples = SampleTable{};
        p.start.SampleDir.clear();
        p.start.MixPath.clear();
        p.library.LibraryText = {};
        p.library.ExtraArchivePath = {};
        p.library.MainArchiveEngineName.clear();
    }
    ~ScratchLibrary() {
        p_.library.Samples = std::move(table_);
        p_.start.SampleDir = sampleDir_;
        p_.start.MixPath = mixPath_;
        p_.library.QuickHelp = quickHelp_;
        p_.library.LibraryText = libraryText_;
        p_.library.ExtraArchivePath = extraArchivePath_;
        p_.library.MainArchiveEngineName = engineName_;
    }
    ScratchLibrary(const ScratchLibrary&) = delete;
    ScratchLibrary& operator=(const ScratchLibrary&) = delete;

private:
    Program& p_;
    SampleTable table_;
    std::string sampleDir_, mixPath_;
    bool quickHelp_;
    std::array<std::string, 4> libraryText_, extraArchivePath_;
    std::string engineName_;
};

std::vector<UserSample> readUserSamples(Program& p, const std::string& path) {
    std::vector<UserSample> out;
    if (!FileExists(path)) return out;
    ScratchLibrary scratch(p);
    if (!ReadLibraryFile(p, path)) return out;
    const SampleTable& t = p.library.Samples;
    for (int n = kFirstUserSample; n <= kLastUserSample; ++n) {
        size_t i = size_t(n);
        if (t.Source[i] == kSourceNone) continue;
        out.push_back({n, t.Source[i], t.SoundGroup[i], t.SortKey[i], t.Info[i], t.Name[i], t.Name2[i], t.FilePath[i],
                       t.Offset[i], t.ByteLength[i], t.Bars[i]});
    }
    return out;
}

// Enters the samples into free slots of their numbers; one whose number or file is taken already
// (the same sample kept twice) is left out. Returns how many went in.
int enterUserSamples(Program& p, const std::vector<UserSample>& samples) {
    SampleTable& t = p.library.Samples;
    int count = 0;
    for (const UserSample& u : samples) {
        size_t i = size_t(u.Number);
        if (t.Source[i] != kSourceNone) continue;
        bool entered = false;
        for (int n = kFirstUserSample; n <= kLastUserSample && !entered && !u.FilePath.empty(); ++n)
            entered = t.Source[size_t(n)] != kSourceNone && t.FilePath[size_t(n)] == u.FilePath;
        if (entered) continue;
        t.Source[i] = u.Source;
        t.Info[i] = u.Info;
        t.Offset[i] = u.Offset;
        t.ByteLength[i] = u.ByteLength;
        t.Name[i] = u.Name;
        t.Name2[i] = u.Name2;
        t.Bars[i] = u.Bars;
        t.SoundGroup[i] = u.SoundGroup;
        t.FilePath[i] = u.FilePath;
        t.SortKey[i] = u.SortKey;
        ++count;
    }
    return count;
}

// Writes the samples as a library file of their own; the count written, 0 when it failed.
int writeUserSamples(Program& p, const std::string& path, const std::vector<UserSample>& samples) {
    ScratchLibrary scratch(p);
    int count = enterUserSamples(p, samples);
    return WriteLibraryFile(p, path) ? count : 0;
}

}  // namespace

std::string KeptSamplesPath(const Program& p) { return p.start.WindowsDir + "usersamples.inf"; }

int64_t CacheArchiveSize(InstallType type, int64_t freeSpace, int64_t existingBytes) {
    int64_t size = type == InstallType::Full ? 24072792 : type == InstallType::Minimal ? 12990000 : 2067108;
    int64_t limit = freeSpace > 18 * kMiB ? freeSpace - 16 * kMiB : 2 * kMiB;
    size = std::min(size, limit);
    return std::max(size, existingBytes);
}

bool Installiere(Program& p, InstallType type, const std::string& sampleDir, std::string& message,
                 const InstallProgress& progress) {
    Startup& s = p.start;
    std::string dir = CleanSamplePath(sampleDir);
    // "c:/nubo" would be a folder "c:" in whatever folder the program runs in, recorded so.
    if (isDriveStyle(dir)) {
        message = p.Text(M_NO_SAMPLE_DIR) + " " + dir + "\r" + p.Text(M_DRIVE_PATH);
        return false;
    }
    if (!dir.empty() && dir[0] != '/') {
        std::error_code ec;
        dir = (fs::current_path(ec) / dir).string();
    }
    dir = WithSlash(dir);
    // The program's own folder holds the main archive under the cache archive's name.
    if (dir == "/" || !MakeSamplePath(dir) || isProgramsOwn(p, dir)) {
        message = p.Text(M_NO_SAMPLE_DIR) + " " + dir;
        return false;
    }
    s.SampleDir = dir;

    // The library as shipped, keeping the chosen sample folder, with the user's own samples of the
    // installation it replaces or of the record the last uninstallation kept.
    const std::string& records = s.WindowsDir;
    std::vector<UserSample> own = readUserSamples(p, records + "l_demo20.inf");
    for (UserSample& u : readUserSamples(p, KeptSamplesPath(p))) own.push_back(std::move(u));
    CloseArchives(p);
    for (int n = 0; n < kSampleSlots; ++n) CloseSampleFile(p, n);
    p.library.Samples = SampleTable{};
    ReadLibraryFile(p, s.RootDir + "zeb/l_demo20.inf");
    enterUserSamples(p, own);
    s.SampleDir = dir;
    const std::string cache = dir + "l_demo20";
    int64_t size = CacheArchiveSize(type, freeBytes(dir), std::max<int64_t>(0, fileSize(cache)));
    if (!sizeCacheArchive(p, cache, size)) {
        message = p.Text(M_NO_SAMPLE_DIR) + " " + dir;
        return false;
    }
    s.MixPath = s.BaseDir + p.Text(M_START_MIX);

    ReadCopyList(p, s.ProgramDir + "inst.txt");
    OpenArchives(p, s.RootDir + "zeb/l_demo20", cache);
    AllocCopyBuffer(p);
    CopyProgress copy;
    copy.InstallType = int(type);
    copy.ShowLabel = progress.ShowLabel;
    copy.DoEvents = progress.DoEvents;
    CopyToCache(p, size, copy);
    FreeCopyBuffer(p);
    if (s.ShuttingDown) return true;

    RemoveFile(records + "l_demo20.inf");
    if (WriteLibraryFile(p, records + "l_demo20.inf")) RemoveFile(KeptSamplesPath(p));
    if (recordMissing(records + "kmachine.inf")) WriteFileAtomically(records + "kmachine.inf", quotedLine(dir));
    if (recordMissing(records + "k_nubo2.inf")) {
        std::string text = quotedLine("c:\\k_nubo2\\");
        for (int i = 0; i < 13; ++i) text += quotedLine("");
        WriteFileAtomically(records + "k_nubo2.inf", text);
    }
    OpenArchives(p, s.RootDir + "zeb/l_demo20", cache);
    return true;
}

namespace {

// The sample folder the installation record names ("" for none).
std::string recordedSampleDir(const Program& p) {
    std::string text;
    if (!ReadTextFile(p.start.WindowsDir + "l_demo20.inf", text)) return "";
    std::string value = RecordFirstValue(text);
    return value.empty() ? std::string() : WithSlash(ToNativePath(value));
}

// The program's own sample folder holds the main archive under the cache's name: a library file
// written by a run without an installation names it, and it is no installation.
bool isProgramsOwn(const Program& p, const std::string& dir) {
    struct stat a{}, b{};
    std::string own = p.start.RootDir + "zeb/";
    if (dir == own) return true;
    return ::stat(dir.c_str(), &a) == 0 && ::stat(own.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsInstalled(const Program& p) {
    std::string dir = recordedSampleDir(p);
    return !dir.empty() && !isProgramsOwn(p, dir);
}

UninstallReport Uninstall(Program& p) {
    Startup& s = p.start;
    UninstallReport r;
    CloseArchives(p);
    const std::string record = s.WindowsDir + "l_demo20.inf";
    if (FileExists(record)) {
        std::string dir = recordedSampleDir(p);
        r.Recorded = !dir.empty() && !isProgramsOwn(p, dir);
        r.SampleDir = dir;
        // A folder named relative to wherever an earlier run was started is not known here.
        if (r.Recorded && (dir.size() < 2 || dir[0] != '/')) r.LeftAloneText = 341;
        if (r.Recorded && r.LeftAloneText == 0) {
            // Only what the installer and the studios made, and folders only when empty: the
            // user's files keep their folders. The program's own folder is no installation.
            auto removeFile = [&r](const std::string& path) {
                if (::unlink(path.c_str()) == 0) r.Removed.push_back(path);
            };
            auto removeFolder = [&r](const std::string& path) {
                if (::rmdir(path.c_str()) == 0) r.Removed.push_back(path + "/");
                else if (DirExists(path)) r.Kept.push_back(path + "/");
            };
            removeFile(dir + "l_demo20");
            for (const char* sub : {"RECSAV", "MIXWAVES", "TIMESAV", "EFFECSAV", "HYPERSAV", "UPDATE"})
                removeFolder(dir + sub);
            for (const char* pattern : {"INST2TMP/nubo???", "INST2TMP/dfarben"}) {
                glob_t g{};
                if (::glob((dir + pattern).c_str(), GLOB_NOSORT, nullptr, &g) == 0)
                    for (size_t i = 0; i < g.gl_pathc; ++i) removeFile(g.gl_pathv[i]);
                globfree(&g);
            }
            removeFolder(dir + "INST2TMP");
            removeFolder(dir + "l_demo20");
            removeFolder(dir.substr(0, dir.size() - 1));
        }
        // The user's own samples stay in the library of the next installation; when they cannot be
        // kept on their own, the library file stays with them.
        std::vector<UserSample> own = readUserSamples(p, record);
        for (UserSample& u : readUserSamples(p, KeptSamplesPath(p))) own.push_back(std::move(u));
        if (!own.empty()) {
            r.KeptSamples = writeUserSamples(p, KeptSamplesPath(p), own);
            r.KeptSamplesFile = r.KeptSamples > 0 ? KeptSamplesPath(p) : record;
        }
    }
    RemoveDesktopEntry();
    if (r.KeptSamplesFile != record) RemoveFile(record);
    return r;
}

std::string UninstallReportText(const Program& p, const UninstallReport& r, bool listRemoved) {
    std::string t;
    auto line = [&t](const std::string& text) {
        if (!t.empty()) t += "\r";
        t += text;
    };
    if (!r.Recorded) {
        line(p.Text(M_UNINSTALL_NONE));
    } else if (r.LeftAloneText) {
        line(p.Text(r.LeftAloneText) + " " + r.SampleDir);
    } else if (r.Removed.empty()) {
        line(p.Text(M_UNINSTALL_EMPTY) + " " + r.SampleDir);
    } else {
        line(p.Text(M_UNINSTALLED));
    }
    if (listRemoved && !r.Removed.empty()) {
        line(p.Text(M_UNINSTALL_REMOVED));
        for (const std::string& path : r.Removed) line("  " + path);
    }
    if (!r.Kept.empty()) {
        line(p.Text(M_UNINSTALL_KEPT));
        for (const std::string& path : r.Kept) line("  " + path);
    }
    if (!r.KeptSamplesFile.empty()) line(p.Text(M_UNINSTALL_SAMPLES) + " " + r.KeptSamplesFile);
    return t;
}

std::string DesktopEntryText(const Program& p, const std::string& executable) {
    const std::string exe = execArgument(executable);
    std::string manual = p.start.ProgramDir + "manual/index.html";
    std::string t;
    t += "[Desktop Entry]\n";
    t += "Type=Application\n";
    t += "Name=" + plainValue(p.Text(M_GROUP)) + "\n";
    t += "GenericName=Music construction\n";
    t += "Comment=Build songs from loops: arrange, mix, treat them in studios and export\n";
    t += "Exec=" + exe + "\n";
    t += "Icon=nubo\n";
    t += "Terminal=false\n";
    t += "Categories=AudioVideo;Audio;Music;Sequencer;\n";
    t += "Keywords=loops;music;song;mix;\n";
    t += "StartupNotify=true\n";
    t += "Actions=help;uninstall;\n";
    t += "\n[Desktop Action help]\n";
    t += "Name=" + plainValue(p.Text(M_GROUP_HELP)) + "\n";
    t += "Exec=xdg-open " + execArgument(manual) + "\n";
    t += "\n[Desktop Action uninstall]\n";
    t += "Name=" + plainValue(p.Text(M_UNINSTALL_ENTRY)) + "\n";
    t += "Exec=" + exe + " --uninstall\n";
    return t;
}

void WriteDesktopEntry(const Program& p, const std::string& executable) {
    std::string entry = desktopEntryPath(), icon = iconPath();
    if (entry.empty()) return;
    fs::path e(entry), i(icon);
    std::error_code ec;
    fs::create_directories(e.parent_path(), ec);
    WriteFileAtomically(entry, DesktopEntryText(p, executable));
    std::string svg;
    if (ReadTextFile(p.start.ProgramDir + "nubo.svg", svg)) {
        fs::create_directories(i.parent_path(), ec);
        WriteFileAtomically(icon, svg);
    }
    runQuietly({"update-desktop-database", e.parent_path().string()});
}

void RemoveDesktopEntry() {
    std::string entry = desktopEntryPath();
    if (entry.empty()) return;
    RemoveFile(entry);
    RemoveFile(iconPath());
    runQuietly({"update-desktop-database", fs::path(entry).parent_path().string()});
}

}  // namespace nubo
