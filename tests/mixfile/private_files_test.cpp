// What the program keeps for the user alone (undo, clipboard, recovery, library and folder records
// in the config folder) is readable by the user alone, also where an older run left it open to all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "arrangement/editing.h"
#include "arrangement/tracks.h"
#include "library/library_file.h"
#include "mixfile/dialog_folders.h"
#include "dispatch/mix_commands.h"
#include "mixfile/mix_format.h"
#include "mixfile/recovery.h"
#include "mixfile/undo.h"
#include "platform/files.h"
#include "support/fakes.h"

namespace nubo {
namespace {

mode_t modeOf(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(PrivateFiles, AreWrittenForTheUserAlone) {
    mode_t oldMask = ::umask(022);
    test::TestProgram t;
    Program& p = *t;
    p.start.TempDir = t.dir + "run/";
    p.start.WindowsDir = t.dir + "config/";
    ::mkdir(p.start.TempDir.c_str(), 0700);
    ::mkdir(p.start.WindowsDir.c_str(), 0755);
    p.library.Samples.Source[1] = kSourceMain;
    p.library.Samples.Bars[1] = 1;
    PlaceSample(p, 0, 0, 1);
    p.arrangement.Tracks[0].Events[0].Selected = -1;

    struct Writer { const char* what; std::string path; std::function<bool()> write; };
    const Writer writers[] = {
        {"undo", p.start.TempDir + "NBUNDO.TMP", [&] { SaveUndo(p); return true; }},
        {"clipboard", p.start.TempDir + "seltemp", [&] { return WriteClipboard(p, "seltemp"); }},
        {"recovery", RecoveryFile(p), [&] { return WriteMix(p, RecoveryFile(p), false); }},
        {"library", p.start.WindowsDir + "l_demo20.inf",
         [&] { return WriteLibraryFile(p, p.start.WindowsDir + "l_demo20.inf"); }},
        {"folders", p.start.WindowsDir + "folders", [&] { return WriteDialogFolders(p.mix, p.start.WindowsDir + "folders"); }},
    };
    for (const Writer& w : writers) {
        ASSERT_FALSE(w.path.empty()) << w.what;
        for (bool existedOpen : {false, true}) {
            if (existedOpen) {
                test::WriteFile(w.path, "older");
                ::chmod(w.path.c_str(), 0644);
            } else {
                RemoveFile(w.path);
            }
            ASSERT_TRUE(w.write()) << w.what;
            EXPECT_EQ(modeOf(w.path), mode_t(0600)) << w.what << (existedOpen ? " over a 0644 file" : " new");
        }
    }
    // A mix the user saves elsewhere follows the umask as before.
    ASSERT_TRUE(WriteMix(p, t.dir + "song.mix", false));
    EXPECT_EQ(modeOf(t.dir + "song.mix"), mode_t(0644));
    ::umask(oldMask);
}

}  // namespace
}  // namespace nubo
