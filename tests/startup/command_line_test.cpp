/*
 * Checks how the start command and options are read: SkipsIntro and ProgramDirFromCommand look at
 * the command that starts the program, and ParseCommandLine turns an argument list into a
 * CommandLine whose Error stays empty only when every option and value was accepted. FLoad1 then
 * derives the program, root and base folders from StartDir.
 */
#include <gtest/gtest.h>

#include "program/program.h"
#include "startup/command_line.h"
#include "startup/start_sequence.h"
#include "support/fakes.h"

namespace nubo {
namespace {

TEST(CommandLine, TrailingDSkipsTheIntro) {
    // The last character decides, in either case: "d" and "D" skip, an empty command or any other
    // last letter does not, so a full path ending in d skips too.
    for (auto [cmd, skips] : {std::pair{"d", true}, {"D", true}, {"", false}, {"x", false}, {"/opt/nubo/nubod", true}})
        EXPECT_EQ(SkipsIntro(cmd), skips) << cmd;
}

TEST(CommandLine, AFolderWithNuboBeforeTheLetterNamesTheProgramFolder) {
    // The folder is cut off in place: the result ends after the last "nubo" plus a slash, and the
    // argument keeps only the letter "d".
    std::string cmd = "/opt/x/nubo/nubo/d";
    EXPECT_EQ(ProgramDirFromCommand(cmd), "/opt/x/nubo/nubo/");
    EXPECT_EQ(cmd, "d");
    // Backslashes come back as forward slashes, and the "nubo" of "nubod" becomes a folder of its
    // own, leaving "d" behind.
    std::string win = "c:\\apps\\nubo\\nubod";
    EXPECT_EQ(ProgramDirFromCommand(win), "c:/apps/nubo/nubo/");
    EXPECT_EQ(win, "d");
    std::string plain = "d";
    EXPECT_EQ(ProgramDirFromCommand(plain), "");
    std::string early = "/nubod";  // at position 0: not a folder
    EXPECT_EQ(ProgramDirFromCommand(early), "");
}

TEST(CommandLine, Options) {
    CommandLine c = ParseCommandLine({"--windowed", "--size", "800x600", "d"});
    EXPECT_TRUE(c.Windowed);
    EXPECT_EQ(c.ScreenW, 800);
    EXPECT_EQ(c.ScreenH, 600);
    EXPECT_EQ(c.StartCommand, "d");
    EXPECT_TRUE(c.Error.empty());
    // A size that is not two numbers, an unknown option and --render with only one file each leave
    // a non-empty Error.
    EXPECT_FALSE(ParseCommandLine({"--size", "huge"}).Error.empty());
    EXPECT_FALSE(ParseCommandLine({"--frobnicate"}).Error.empty());
    EXPECT_FALSE(ParseCommandLine({"--render", "a.mix"}).Error.empty());
    CommandLine r = ParseCommandLine({"--render", "a.mix", "b.wav"});
    EXPECT_EQ(r.RenderIn, "a.mix");
    EXPECT_EQ(r.RenderOut, "b.wav");
}

TEST(CommandLine, RenderOptions) {
    // --quality is given from 0 to 10 and stored divided by ten, so 4 becomes 0.4.
    CommandLine n = ParseCommandLine({"--render", "a.mix", "b.flac", "--normalize", "-16.5", "--quality", "4"});
    EXPECT_TRUE(n.Error.empty()) << n.Error;
    EXPECT_TRUE(n.Normalize);
    EXPECT_DOUBLE_EQ(n.NormalizeTarget, -16.5);
    EXPECT_DOUBLE_EQ(n.Quality, 0.4);
    CommandLine d = ParseCommandLine({"--normalize", "--render", "a.mix", "b.wav", "--bits", "24"});
    EXPECT_TRUE(d.Error.empty()) << d.Error;
    EXPECT_DOUBLE_EQ(d.NormalizeTarget, -14.0) << "the target is optional";
    EXPECT_EQ(d.Bits, 24);
    EXPECT_EQ(ParseCommandLine({"--render", "a.mix", "b.wav", "--tempo", "155"}).Tempo, 155);
    // KeyLock has three values: -1 when neither option is given, 1 for --key-lock and 0 for
    // --no-key-lock.
    EXPECT_EQ(ParseCommandLine({"--render", "a.mix", "b.wav"}).KeyLock, -1) << "the mix says";
    EXPECT_EQ(ParseCommandLine({"--render", "a.mix", "b.wav", "--key-lock"}).KeyLock, 1);
    EXPECT_EQ(ParseCommandLine({"--render", "a.mix", "b.wav", "--no-key-lock"}).KeyLock, 0);
    // With --stems the output names a folder, and the format loses its dot and is lowercased, so
    // ".FLAC" becomes "flac".
    CommandLine s = ParseCommandLine({"--render", "a.mix", "out", "--stems", "--format", ".FLAC"});
    EXPECT_TRUE(s.Error.empty()) << s.Error;
    EXPECT_TRUE(s.Stems);
    EXPECT_EQ(s.StemFormat, "flac");
    // Each must fail: 20 bits, quality 11, a positive target, aiff or mp3, stems to "-", tempo 170
    // or 140.5, and any render option without --render.
    const std::vector<std::vector<std::string>> wrong = {
        {"--render", "a.mix", "b.wav", "--bits", "20"},     {"--render", "a.mix", "b.wav", "--quality", "11"},
        {"--render", "a.mix", "b.wav", "--normalize", "5"}, {"--render", "a.mix", "o", "--stems", "--format", "aiff"},
        {"--render", "a.mix", "b.wav", "--format", "mp3"},  {"--render", "a.mix", "-", "--stems"},
        {"--stems"},                                        {"--normalize"},
        {"--render", "a.mix", "b.wav", "--tempo", "170"},   {"--render", "a.mix", "b.wav", "--tempo", "140.5"},
        {"--tempo", "150"},                                 {"--key-lock"},
    };
    for (const auto& args : wrong) EXPECT_FALSE(ParseCommandLine(args).Error.empty()) << args.back();
}

TEST(Directories, FollowTheProgramFolder) {
    test::TestProgram t;
    // The start folder holds two levels of nubo under base, so ProgramDir stays as given, RootDir
    // is one level up and BaseDir two.
    std::string prog = t.dir + "base/nubo/nubo/";
    t->start.StartDir = prog;
    FLoad1(*t);
    EXPECT_EQ(t->start.ProgramDir, prog);
    EXPECT_EQ(t->start.BaseDir, t.dir + "base/");
    EXPECT_EQ(t->start.RootDir, t.dir + "base/nubo/");
    EXPECT_TRUE(t->start.DirectXMode);
    EXPECT_TRUE(t.engine.Called("ATyp(201)"));
    EXPECT_EQ(t->start.LayoutWidth, 800);  // no picture sets at all: 800x600 on a big screen
}

}  // namespace
}  // namespace nubo
