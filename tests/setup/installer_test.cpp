// Installing and uninstalling: the cleaned path, the cache archive's size, the records in the
// config folder, the desktop entry, and an uninstallation that keeps the user's files.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "library/library_file.h"
#include "platform/files.h"
#include "program/library_state.h"
#include "program/texts.h"
#include "setup/installer.h"
#include "setup/setup_form.h"
#include "startup/command_line.h"
#include "support/fakes.h"

// The process environment, passed on to the desktop-file-validate child.
extern char** environ;

namespace nubo {
namespace {

namespace fs = std::filesystem;

int64_t sizeOf(const std::string& path) {
    // Returns -1 when the file cannot be stat'ed, so size checks on a missing file fail instead of
    // passing.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

std::string read(const std::string& path) {
    std::string s;
    // A failed read gives an empty string.
    ReadTextFile(path, s);
    return s;
}

// A shipped program tree: a library of two samples in a small main archive, the copy list and
// the icon; the config folder and $XDG_DATA_HOME in the test's own folder.
struct Installation {
    test::TestProgram t;
    // Member order matters: t must exist before p and data are initialised from it.
    Program& p = *t;
    std::string data = t.dir + "data/";
    Installation() {
        Startup& s = p.start;
        s.BaseDir = t.dir + "base/";
        s.RootDir = s.BaseDir + "nubo/";
        s.ProgramDir = s.RootDir + "nubo/";
        s.WindowsDir = t.dir + "config/";
        s.SampleDir = s.RootDir + "zeb/";
        fs::create_directories(s.RootDir + "zeb");
        fs::create_directories(s.ProgramDir);
        fs::create_directories(s.WindowsDir);
        // The shipped text table is loaded from the source tree, so checks against p.Text compare
        // with real messages.
        s.StartDir = NUBO_SOURCE_DIR "/data/";  // the shipped texts
        LoadTextTable(p);
        // The library file places its two samples at offsets 16 and 1016, each 1000 long, so 16 +
        // 2000 bytes hold both exactly.
        std::string archive(16 + 2000, 'x');
        test::WriteFile(s.RootDir + "zeb/l_demo20", archive);
        test::WriteFile(s.RootDir + "zeb/l_demo20.inf",
                        "\"\"\r\n\"\"\r\n#TRUE#\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
                        "\"l_demo20\"\r\n\"\"\r\n\"[SAMPLES]\"\r\n"
                        "1\r\n6\r\n\"140 BPM\"\r\n16\r\n1000\r\n\"Beat\"\r\n\"one\"\r\n1\r\n1\r\n\"\"\r\n1\r\n\"\"\r\n"
                        "2\r\n2\r\n\"140 BPM\"\r\n1016\r\n1000\r\n\"Bass\"\r\n\"two\"\r\n1\r\n2\r\n\"\"\r\n2\r\n\"\"\r\n");
        test::WriteFile(s.ProgramDir + "inst.txt", "1\r\n2\r\n0\r\n");
        test::WriteFile(s.ProgramDir + "nubo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    ~Installation() { ::unsetenv("XDG_DATA_HOME"); }
};

TEST(CleanSamplePath, KeepsWhatAPathNeedsAndDropsTheRest) {
    struct Case {
        const char* typed;
        const char* cleaned;
    } cases[] = {
        {"  /home/ann/my*music/  ", "/home/ann/mymusic/"},
        {"/home/ann/a:b?c|d<e>f\"g", "/home/ann/abcdefg"},
        {"c:\\nubo\\", "c:/nubo/"},           // a drive-style path keeps its colon
        {"x:y\\z", "xy/z"},                    // not drive-style: the colon goes
        {"/s/_ -.@$#&~", "/s/_ -.@$#&~"},
        {"/s/\xc3\xa4x", "/s/x"},              // letters A-Z and a-z only
    };
    for (const Case& c : cases) EXPECT_EQ(CleanSamplePath(c.typed), c.cleaned) << c.typed;
    ::setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(CleanSamplePath("~/Nubo"), "/home/ann/Nubo");
}

TEST(MakeSamplePath, MakesNestedFoldersInTurnAndFailsOnAFile) {
    std::string dir = test::MakeTempDir();
    // Folders are created one level at a time. A file in the path makes the call fail, and so does
    // an empty path.
    EXPECT_TRUE(MakeSamplePath(dir + "one/two/three"));
    EXPECT_TRUE(DirExists(dir + "one/two/three"));
    test::WriteFile(dir + "file", "x");
    EXPECT_FALSE(MakeSamplePath(dir + "file/below"));
    EXPECT_FALSE(MakeSamplePath(""));
}

TEST(CacheArchiveSize, TheTypesSizeWithinTheFreeSpace) {
    // plenty is 100 GiB. The size checks show a floor of 2 MiB, 16 MiB kept free, and an existing
    // larger archive left as it is.
    const int64_t MiB = 1 << 20, plenty = int64_t(100) << 30;
    struct Case {
        InstallType type;
        int64_t free, existing, size;
    } cases[] = {
        {InstallType::Full, plenty, 0, 24072792},
        {InstallType::Minimal, plenty, 0, 12990000},
        {InstallType::Start, plenty, 0, 2067108},
        {InstallType::Full, 30 * MiB, 0, 14 * MiB},      // free space minus 16 MiB
        {InstallType::Full, 18 * MiB, 0, 2 * MiB},       // 18 MiB or less: 2 MiB
        {InstallType::Start, plenty, 30000000, 30000000},  // a larger archive keeps its size
    };
    for (const Case& c : cases)
        EXPECT_EQ(CacheArchiveSize(c.type, c.free, c.existing), c.size) << int(c.type) << " " << c.free;
}

TEST(Installiere, MakesTheFolderTheArchiveTheRecordsAndTheMenuEntry) {
    Installation in;
    Program& p = in.p;
    test::WriteFile(p.start.WindowsDir + "kmachine.inf", "\"/kept/\"\r\n");  // 6 bytes or more: kept
    // A folder name with a space; the trailing '*' typed below is removed by cleaning.
    std::string dir = in.t.dir + "home/My Samples/nubo";
    std::vector<std::string> shown;
    InstallProgress progress;
    progress.ShowLabel = [&](const std::string& s) { shown.push_back(s); };
    std::string message;
    // The progress hook receives the labels shown during installation.
    ASSERT_TRUE(Installiere(p, InstallType::Full, dir + "*", message, progress)) << message;
    // The cleaned folder is stored with a trailing slash.
    EXPECT_EQ(p.start.SampleDir, dir + "/");
    // The small shipped archive grows to the full installation's size.
    EXPECT_EQ(sizeOf(dir + "/l_demo20"), 24072792);
    EXPECT_EQ(p.library.Samples.Source[2], kSourceMain);  // the grown cache holds nothing yet
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(p.start.MixPath, p.start.BaseDir + "nubo/zeb/demo.mix");
    const std::string cfg = p.start.WindowsDir;
    // The record's first line is a quote, the folder with its slash, a quote, and CR, which is
    // dir.size() + 4 characters.
    EXPECT_EQ(read(cfg + "l_demo20.inf").substr(0, dir.size() + 4), "\"" + dir + "/\"\r");
    EXPECT_EQ(read(cfg + "kmachine.inf"), "\"/kept/\"\r\n");
    // This record is written with a drive-style path.
    EXPECT_EQ(read(cfg + "k_nubo2.inf").substr(0, 15), "\"c:\\k_nubo2\\\"\r\n");
    EXPECT_TRUE(IsInstalled(p));

    // A second, smaller installation keeps the larger archive.
    ASSERT_TRUE(Installiere(p, InstallType::Start, dir, message));
    EXPECT_EQ(sizeOf(dir + "/l_demo20"), 24072792);
}

TEST(Installiere, AFolderThatCannotBeMadeIsReportedAndNothingIsRecorded) {
    Installation in;
    Program& p = in.p;
    // A file where a folder is needed makes creating the folder fail.
    test::WriteFile(in.t.dir + "blocked", "a file in the way");
    std::string message;
    EXPECT_FALSE(Installiere(p, InstallType::Full, in.t.dir + "blocked/nubo", message));
    // The message names the cleaned path with its trailing slash. No library record or
    // installation is left behind.
    EXPECT_EQ(message, "The sample folder could not be created: " + in.t.dir + "blocked/nubo/");
    EXPECT_FALSE(FileExists(p.start.WindowsDir + "l_demo20.inf"));
    EXPECT_FALSE(IsInstalled(p));
}

TEST(Installiere, ADriveStylePathIsRefusedAndNothingIsMadeInTheCurrentFolder) {
    Installation in;
    Program& p = in.p;
    std::string cwd = in.t.dir + "cwd";
    fs::create_directories(cwd);
    std::error_code ec;
    // The current folder is switched to an empty one so that any relative folder created would
    // show up there. It is restored afterwards.
    fs::path was = fs::current_path(ec);
    fs::current_path(cwd);
    for (const char* typed : {"c:\\nubo\\", "C:/Music/Nubo", "d:\\"}) {
        std::string message;
        EXPECT_FALSE(Installiere(p, InstallType::Start, typed, message)) << typed;
        // The refusal message holds both texts and the cleaned form of what was typed.
        EXPECT_NE(message.find(p.Text(M_NO_SAMPLE_DIR)), std::string::npos) << message;
        EXPECT_NE(message.find(p.Text(M_DRIVE_PATH)), std::string::npos) << message;
        EXPECT_NE(message.find(CleanSamplePath(typed)), std::string::npos) << message;
    }
    fs::current_path(was, ec);
    EXPECT_TRUE(fs::is_empty(cwd)) << "a folder was made relative to the current folder";
    EXPECT_FALSE(FileExists(p.start.WindowsDir + "l_demo20.inf"));
    EXPECT_FALSE(IsInstalled(p));
}

TEST(Installiere, OnASmallDiskTheArchiveFitsTheFreeSpace) {
    Installation in;
    Program& p = in.p;
    std::string disk = in.t.dir + "disk";
    fs::create_directories(disk);
    // Mounting needs privileges, so the test skips where the mount fails.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=24m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    std::string message;
    bool ok = Installiere(p, InstallType::Full, disk + "/nubo", message);
    // The size is read before unmounting, because the file is gone once the file system is
    // unmounted.
    int64_t size = sizeOf(disk + "/nubo/l_demo20");
    ::umount(disk.c_str());
    ASSERT_TRUE(ok) << message;
    // 24 MiB free, less the 16 MiB kept free: 8 MiB, not the full installation's 24 MB.
    EXPECT_GT(size, 7 << 20);
    EXPECT_LE(size, 8 << 20);
}

TEST(Uninstall, RemovesWhatTheInstallerMadeAndKeepsTheUsersFiles) {
    Installation in;
    Program& p = in.p;
    std::string dir = in.t.dir + "samples";
    std::string message;
    ASSERT_TRUE(Installiere(p, InstallType::Start, dir, message));
    // Writes the desktop entry and the icon under XDG_DATA_HOME, so Uninstall has something to
    // remove there.
    WriteDesktopEntry(p, "/usr/bin/nubo");
    std::string entry = in.data + "applications/nubo.desktop";
    ASSERT_TRUE(FileExists(entry));
    EXPECT_TRUE(FileExists(in.data + "icons/hicolor/scalable/apps/nubo.svg"));
    // TIMESAV and INST2TMP hold nothing of the user's. EFFECSAV holds a user file, which keeps
    // that folder and the sample folder in place.
    fs::create_directories(dir + "/TIMESAV");
    fs::create_directories(dir + "/EFFECSAV");
    test::WriteFile(dir + "/EFFECSAV/mine.wav", "the user's result");
    fs::create_directories(dir + "/INST2TMP");
    test::WriteFile(dir + "/INST2TMP/nubo123", "x");

    UninstallReport r = Uninstall(p);
    EXPECT_FALSE(FileExists(dir + "/l_demo20"));
    EXPECT_FALSE(DirExists(dir + "/TIMESAV"));
    EXPECT_FALSE(DirExists(dir + "/INST2TMP"));
    EXPECT_TRUE(FileExists(dir + "/EFFECSAV/mine.wav"));  // and so its folders stay
    EXPECT_FALSE(FileExists(p.start.WindowsDir + "l_demo20.inf"));
    EXPECT_FALSE(FileExists(entry));
    // The report says what went and what stays, and why.
    const std::vector<std::string> removed{dir + "/l_demo20", dir + "/TIMESAV/", dir + "/INST2TMP/nubo123",
                                           dir + "/INST2TMP/"};
    // The folders that were not empty are kept, the sample folder itself last.
    const std::vector<std::string> kept{dir + "/EFFECSAV/", dir + "/"};
    EXPECT_EQ(r.Removed, removed);
    EXPECT_EQ(r.Kept, kept);
    std::string text = UninstallReportText(p, r, true);
    for (const std::string& line : {p.Text(M_UNINSTALLED), p.Text(M_UNINSTALL_KEPT), p.Text(M_UNINSTALL_REMOVED), dir + "/EFFECSAV/", dir + "/TIMESAV/"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from:\n" << text;

    // A library file written by a run without an installation names the program's own folder:
    // that is no installation, and its main archive stays.
    test::WriteFile(p.start.WindowsDir + "l_demo20.inf", "\"" + p.start.RootDir + "zeb/\"\r\n\"\"\r\n");
    EXPECT_FALSE(IsInstalled(p));
    Uninstall(p);
    EXPECT_TRUE(FileExists(p.start.RootDir + "zeb/l_demo20"));
    // Installing into the program's own sample folder is refused, and the shipped archive keeps
    // its 2016 bytes.
    EXPECT_FALSE(Installiere(p, InstallType::Full, p.start.RootDir + "zeb", message));
    EXPECT_EQ(sizeOf(p.start.RootDir + "zeb/l_demo20"), 16 + 2000);

    // Again, and without any installation: nothing breaks, only the entry goes, and it says so.
    WriteDesktopEntry(p, "/usr/bin/nubo");
    // With nothing installed, only the desktop entry is removed, and Removed stays empty.
    r = Uninstall(p);
    EXPECT_FALSE(FileExists(entry));
    EXPECT_TRUE(FileExists(dir + "/EFFECSAV/mine.wav"));
    EXPECT_TRUE(r.Removed.empty());
    text = UninstallReportText(p, r, true);
    // The report says that nothing was installed and does not claim an uninstallation.
    EXPECT_NE(text.find(p.Text(M_UNINSTALL_NONE)), std::string::npos) << text;
    EXPECT_EQ(text.find(p.Text(M_UNINSTALLED)), std::string::npos) << text;
}

TEST(Uninstall, ARecordThatNamesNoFullPathRemovesNothingThereAndSaysSo) {
    Installation in;
    Program& p = in.p;
    // What an earlier version recorded for "c:\nubo\": a folder relative to wherever it ran.
    std::string cwd = in.t.dir + "cwd";
    // A folder literally named "c:" inside the current folder, as a relative path resolves it.
    fs::create_directories(cwd + "/c:/nubo");
    test::WriteFile(cwd + "/c:/nubo/l_demo20", "cache");
    test::WriteFile(p.start.WindowsDir + "l_demo20.inf", "\"c:/nubo/\"\r\n\"\"\r\n");
    std::error_code ec;
    fs::path was = fs::current_path(ec);
    fs::current_path(cwd);
    UninstallReport r = Uninstall(p);
    fs::current_path(was, ec);
    // A relative record makes Uninstall touch nothing, even though the current folder holds a
    // matching file.
    EXPECT_TRUE(FileExists(cwd + "/c:/nubo/l_demo20"));
    EXPECT_TRUE(r.Removed.empty());
    std::string text = UninstallReportText(p, r, true);
    EXPECT_EQ(text.find(p.Text(M_UNINSTALLED)), std::string::npos) << "claims a removal that did not happen:\n" << text;
    // The report names the record's path after the text for a path that is not full.
    EXPECT_NE(text.find(p.Text(M_UNINSTALL_NOT_FULL) + " c:/nubo/"), std::string::npos) << text;
}

// The running program's library file with two samples of the user's, as a run leaves it: a studio
// result in the sample folder and an import from elsewhere, moved to the bass group.
void addUserSamples(Program& p, const std::string& result, const std::string& import) {
    SampleTable& t = p.library.Samples;
    // Fills one table row as a file-based sample of 2 bars and 604800 bytes in the given sound
    // group.
    auto put = [&t](int n, const std::string& path, const char* name, const char* name2, int group) {
        size_t i = size_t(n);
        t.Source[i] = kSourceFile;
        t.FilePath[i] = path;
        t.Name[i] = name;
        t.Name2[i] = name2;
        t.Bars[i] = 2;
        t.ByteLength[i] = 604800;
        t.SoundGroup[i] = int16_t(group);
    };
    // Sample 10200 is a studio result inside the sample folder in group 4. Sample 10201 is an
    // import from outside it in group 2.
    put(10200, result, "Warm Am", "Warm Am-1[effect]", 4);
    put(10201, import, "my riff", "/home/ann/riffs", 2);
    // Writes the library record that Uninstall and the next installation read the user samples
    // from.
    ASSERT_TRUE(WriteLibraryFile(p, p.start.WindowsDir + "l_demo20.inf"));
}

TEST(Uninstall, TheUsersSamplesComeBackWithTheNextInstallation) {
    struct Case {
        const char* what;
        bool uninstallFirst, recordBlocked;
    } cases[] = {{"uninstall, then install", true, false},
                 {"install over an installation", false, false},
                 {"uninstall where the record cannot be written, then install", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation in;
        Program& p = in.p;
        std::string dir = in.t.dir + "samples/", message;
        ASSERT_TRUE(Installiere(p, InstallType::Start, dir, message)) << message;
        fs::create_directories(dir + "EFFECSAV");
        test::WriteFile(dir + "EFFECSAV/demo.001.wav", "the user's result");
        test::WriteFile(in.t.dir + "riff.wav", "the user's import");
        addUserSamples(p, dir + "EFFECSAV/demo.001.wav", in.t.dir + "riff.wav");
        const std::string kept = p.start.WindowsDir + "usersamples.inf";
        const std::string library = p.start.WindowsDir + "l_demo20.inf";
        // A folder at the record's path makes the record impossible to write, so the entries have
        // to stay in the library file instead.
        if (c.recordBlocked) fs::create_directories(kept);  // no file can be written there
        if (c.uninstallFirst) {
            UninstallReport r = Uninstall(p);
            // Two user samples are kept in the record, or none when it cannot be written.
            EXPECT_EQ(r.KeptSamples, c.recordBlocked ? 0 : 2);
            // Where the entries stay: the record, or else the library file, which then stays too.
            const std::string& stays = c.recordBlocked ? library : kept;
            EXPECT_EQ(r.KeptSamplesFile, stays);
            EXPECT_TRUE(FileExists(stays));
            EXPECT_NE(UninstallReportText(p, r, false).find(p.Text(M_UNINSTALL_SAMPLES) + " " + stays), std::string::npos);
        }

        // A new run installs again, elsewhere: the table holds the shipped library only.
        p.library.Samples = SampleTable{};
        ASSERT_TRUE(Installiere(p, InstallType::Full, in.t.dir + "other", message)) << message;
        // Pass 0 checks the table that Installiere left. Pass 1 rereads the library file it wrote,
        // so both must hold the user samples.
        for (int pass = 0; pass < 2; ++pass) {  // the installation's table, then its library file
            SampleTable& t = p.library.Samples;
            EXPECT_EQ(t.Source[10200], kSourceFile) << pass;
            EXPECT_EQ(t.FilePath[10200], dir + "EFFECSAV/demo.001.wav") << pass;
            EXPECT_EQ(t.Name2[10200], "Warm Am-1[effect]") << pass;
            EXPECT_EQ(t.SoundGroup[10200], 4) << pass;
            EXPECT_EQ(t.Name[10201], "my riff") << pass;
            EXPECT_EQ(t.SoundGroup[10201], 2) << pass;
            EXPECT_EQ(t.Name[1], "Beat") << pass;  // and the shipped library as it was
            p.library.Samples = SampleTable{};
            ReadLibraryFile(p, p.start.WindowsDir + "l_demo20.inf");
        }
        if (!c.recordBlocked) {
            // After a successful read-back, the separate record is deleted.
            EXPECT_FALSE(FileExists(kept)) << "the record was read back and is no longer needed";
        }
        EXPECT_EQ(p.start.SampleDir, in.t.dir + "other/");
    }
}

TEST(SetupForm, ThePlaceChooserThenAFullInstallation) {
    Installation in;
    Program& p = in.p;
    // Texts 74 and 100 make up the free-space label read below.
    p.start.Texts[100] = " MB on ";
    p.start.Texts[74] = "Free space:";
    std::string home = in.t.dir + "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    std::string seenInfo, seenPath;
    // First the place chooser: the home folder is the first place, and the path moves there.
    p.dialogs.ScriptedForms.push_back([&](Form& f) {
        seenInfo = f.Item("Label2").Caption;
        f.Item("Textt").Edit.SetText("/elsewhere/My Loops");
        return f.Find("Drive");
    });
    p.dialogs.ScriptedMenu.push_back(0);
    p.dialogs.ScriptedForms.push_back([&](Form& f) {
        seenPath = f.Item("Textt").Edit.Text();
        // Pressing voll runs a Full installation, which gives the archive's full size.
        return f.Find("voll");
    });
    ASSERT_TRUE(RunSetupForm(p, "/usr/bin/nubo"));
    EXPECT_NE(seenInfo.find("Free space: "), std::string::npos) << seenInfo;
    EXPECT_EQ(seenPath, home + "/My Loops");
    EXPECT_EQ(p.start.SampleDir, home + "/My Loops/");
    EXPECT_EQ(sizeOf(home + "/My Loops/l_demo20"), 24072792);
    EXPECT_TRUE(IsInstalled(p));
    EXPECT_TRUE(FileExists(in.data + "applications/nubo.desktop"));
}

TEST(SetupForm, AFolderThatCannotBeMadeKeepsTheFormOpenAndEscapeAsksBeforeQuitting) {
    Installation in;
    Program& p = in.p;
    test::WriteFile(in.t.dir + "blocked", "x");
    // Pressing mini with a blocked path fails. The first answer dismisses the message naming the
    // path, and the form opens again.
    p.dialogs.ScriptedForms.push_back([&](Form& f) {
        f.Item("Textt").Edit.SetText(in.t.dir + "blocked/nubo");
        return f.Find("mini");
    });
    p.dialogs.ScriptedAnswers.push_back(IdOk);  // text 76 with the path
    // Escape asks whether to quit. Answering no opens the form a third time, where Ende ends the
    // run without installing.
    p.dialogs.ScriptedForms.push_back([](Form&) { return -1; });  // Escape
    p.dialogs.ScriptedAnswers.push_back(IdNo);                      // "quit?" no
    p.dialogs.ScriptedForms.push_back([](Form& f) { return f.Find("Ende"); });
    EXPECT_FALSE(RunSetupForm(p, "/usr/bin/nubo"));
    // There are three forms in all: the failed try, the Escape and the Ende.
    EXPECT_EQ(p.dialogs.FormsShown.size(), 3u);
    EXPECT_FALSE(IsInstalled(p));
}

TEST(UninstallForm, KeepLeavesEverythingUninstallRemoves) {
    Installation in;
    Program& p = in.p;
    std::string message;
    ASSERT_TRUE(Installiere(p, InstallType::Start, in.t.dir + "samples", message));
    // The weiter button leaves the installation in place and returns false.
    p.dialogs.ScriptedForms.push_back([](Form& f) { return f.Find("weiter"); });
    EXPECT_FALSE(RunUninstallForm(p));
    EXPECT_TRUE(IsInstalled(p));
    // The mini button, confirmed with IdOk, uninstalls and returns true.
    p.dialogs.ScriptedForms.push_back([](Form& f) { return f.Find("mini"); });
    p.dialogs.ScriptedAnswers.push_back(IdOk);
    EXPECT_TRUE(RunUninstallForm(p));
    EXPECT_FALSE(IsInstalled(p));
    EXPECT_FALSE(FileExists(in.t.dir + "samples/l_demo20"));
    ASSERT_FALSE(p.dialogs.Shown.empty());
    EXPECT_EQ(p.dialogs.Shown.back().text, p.Text(M_UNINSTALLED));  // all of it went: nothing else to say
}

TEST(DesktopEntry, QuotesTheProgramAndPassesTheValidator) {
    Installation in;
    // A program path with a space, a percent sign and a dollar sign.
    std::string text = DesktopEntryText(in.p, "/opt/My Apps/100%/nubo$x");
    // The Exec value is quoted, the percent is doubled, and the dollar sign is escaped with two
    // backslashes. The uninstall line adds --uninstall after the quoted path.
    EXPECT_NE(text.find("Exec=\"/opt/My Apps/100%%/nubo\\\\$x\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Exec=\"/opt/My Apps/100%%/nubo\\\\$x\" --uninstall\n"), std::string::npos);
    std::string path = in.t.dir + "nubo.desktop";
    test::WriteFile(path, text);
    const char* argv[] = {"desktop-file-validate", path.c_str(), nullptr};
    pid_t pid = 0;
    // Runs the real validator when it is installed and skips the test when it is not.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed";
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The validator must exit normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
}

TEST(CommandLine, SetupAndUninstallOptions) {
    // An option's value can be given with = or as the next argument.
    CommandLine c = ParseCommandLine({"--setup=full", "--sample-dir", "/x/y", "--no-start"});
    EXPECT_EQ(c.Setup, "full");
    EXPECT_EQ(c.SampleDir, "/x/y");
    EXPECT_TRUE(c.NoStart);
    EXPECT_TRUE(c.Error.empty());
    c = ParseCommandLine({"--uninstall", "--yes"});
    EXPECT_TRUE(c.Uninstall && c.Yes && c.Error.empty());
    // --setup without a value means the form.
    EXPECT_EQ(ParseCommandLine({"--setup"}).Setup, "form");
    // The rejected cases are an unknown setup kind, --setup with --sample-dir, --sample-dir
    // without --setup, setup together with uninstall, and --sample-dir with no value.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--setup=huge"}, {"--setup", "--sample-dir", "/x"},
                                         {"--sample-dir", "/x"}, {"--setup=full", "--uninstall"}, {"--setup=full", "--sample-dir"}})
        EXPECT_FALSE(ParseCommandLine(bad).Error.empty()) << bad[0];
}

// The manual page is shipped with the package: it names every option --help prints.
TEST(ManualPage, NamesEveryOptionOfTheHelp) {
    std::string page;
    ASSERT_TRUE(ReadTextFile(NUBO_SOURCE_DIR "/docs/nubo.1", page));
    std::string plain;  // without roff's escapes: "\-\-size" is "--size", "\fB" a font change
    for (size_t i = 0; i < page.size(); ++i) {
        // Turns roff's "\-" into a plain hyphen.
        if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') {
            plain += '-';
            ++i;
        } else if (page[i] == '\\' && i + 2 < page.size() && page[i + 1] == 'f') {
            i += 2;
        } else {
            plain += page[i];
        }
    }
    std::string help = UsageText();
    int options = 0;
    // Takes each hyphen at the start of the text or after a space or '['. The hyphen inside
    // "--sample-dir" follows a letter and is skipped, so the whole option is read at once.
    for (size_t at = help.find('-'); at != std::string::npos; at = help.find('-', at + 1)) {
        if (at > 0 && help[at - 1] != ' ' && help[at - 1] != '[') continue;
        // The option runs on through hyphens and lowercase letters.
        size_t end = help.find_first_not_of("-abcdefghijklmnopqrstuvwxyz", at);
        std::string option = help.substr(at, end - at);
        // A lone hyphen and a bare "--" are not options.
        if (option.size() < 2 || option == "--") continue;
        ++options;
        EXPECT_NE(plain.find(option), std::string::npos) << option << " is missing from nubo.1";
    }
    // Requiring more than five options guards against a scan that quietly finds none.
    EXPECT_GT(options, 5) << help;
}

}  // namespace
}  // namespace nubo
