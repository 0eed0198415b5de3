// The logo's sound: started through the engine with the logo, stopped by a click or key, and
// played to its end before the engine is reset for the intro.
#include <gtest/gtest.h>

#include "platform/vkeys.h"
#include "program/program.h"
#include "startup/start_sequence.h"
#include "support/fakes.h"

namespace nubo {
namespace {

constexpr int64_t kBytes = 176400 * 2;  // two seconds of 44.1 kHz 16-bit stereo

struct LogoFixture : test::TestProgram {
    LogoFixture(bool withFile = true) {
        p->start.ProgramDir = dir;
        p->start.IntroRunning = true;
        platform.clock.now = 1000;
        if (withFile) test::WriteFile(dir + "logo.wav", std::string(size_t(44 + kBytes), '\0'));
    }
    size_t at(const std::string& call) { return engine.IndexOf(call); }
};

TEST(LogoSound, PlaysTheFileThroughTheEngineFromTimeZero) {
    LogoFixture f;
    StartLogoSound(*f);
    ASSERT_EQ(f.engine.played.size(), 1u);
    const PlayRequest& r = f.engine.played[0];
    EXPECT_EQ(r.FileName, f.dir + "logo.wav");
    EXPECT_EQ(r.Source, 99);
    EXPECT_EQ(r.zeitpos, 0);
    EXPECT_LT(f.at("AInit"), f.at("APlay"));  // the output is open before the sound is queued
    EXPECT_LT(f.at("APlay"), f.at("AStart(" + std::to_string(kBytes) + ")"));
    EXPECT_TRUE(f->start.LogoSoundPlaying);
}

TEST(LogoSound, NothingWithoutTheFileOrOnceTheIntroIsSkipped) {
    for (bool file : {false, true}) {
        LogoFixture f(file);
        f->start.IntroRunning = file ? false : true;
        StartLogoSound(*f);
        EXPECT_TRUE(f.engine.calls.empty()) << file;
        EXPECT_FALSE(f->start.LogoSoundPlaying) << file;
    }
}

TEST(LogoSound, AClickStopsIt) {
    LogoFixture f;
    StartLogoSound(*f);
    f.platform.keysPressed[vk::LButton] = true;
    EXPECT_FALSE(CheckIntroKeys(*f));
    EXPECT_NE(f.at("AStop"), std::string::npos);
    EXPECT_FALSE(f->start.LogoSoundPlaying);
    EXPECT_FALSE(f->start.IntroRunning);
}

// The engine's reset for the intro clears the timeline: it waits until the sound has played.
TEST(LogoSound, TheEngineIsResetOnlyAfterItEnded) {
    LogoFixture f;
    StartLogoSound(*f);
    uint32_t started = f.platform.clock.now;
    size_t before = f.engine.calls.size();
    InitEngine(*f);
    EXPECT_GE(f.platform.clock.now - started, 2000u);
    size_t stop = f.engine.calls.size();
    for (size_t i = before; i < f.engine.calls.size(); ++i)
        if (f.engine.calls[i] == "AStop") stop = std::min(stop, i);
    EXPECT_LT(stop, f.engine.calls.size());
    EXPECT_FALSE(f->start.LogoSoundPlaying);
    EXPECT_EQ(f->start.EngineReady, 1);
}

// The intro's music is queued, and so decoded, only for an intro that is still to play.
TEST(IntroMusic, QueuedOnlyWhenTheIntroPlays) {
    struct Case { bool skipIntro, introRunning, queued; };
    const Case kCases[] = {
        {false, true, true},    // the intro follows
        {true, false, false},   // started with the intro skipped
        {false, false, false},  // a click or key during the logo skipped it
    };
    for (const Case& c : kCases) {
        LogoFixture f(false);
        f->start.SkipIntro = c.skipIntro;
        f->start.IntroRunning = c.introRunning;
        InitEngine(*f);
        bool queued = false;
        for (const PlayRequest& r : f.engine.played) queued |= r.FileName == f.dir + "dintro.zeb";
        EXPECT_EQ(queued, c.queued) << c.skipIntro << c.introRunning;
        EXPECT_EQ(f->start.EngineReady, 1);
    }
}

}  // namespace
}  // namespace nubo
