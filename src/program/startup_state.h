#pragma once
// What start-up fixes for the whole run: directories, the text table, the layout, program flags.
#include <array>
#include <cstdint>
#include <string>

namespace nubo {

constexpr int kTextCount = 1000;  // text numbers 0..999

struct Startup {
    // Directories, each ending with "/".
    std::string StartDir, ProgramDir, WindowsDir, BaseDir, RootDir, SampleDir, PictureDir, TempDir;
    std::string PictureSetLetter;  // "A".."J", appended to every picture file name
    std::string MixPath;           // the current mix file
    std::string StartCommand;      // the command line's positional part

    // Screen and layout.
    int ScreenWidthPx = 0, ScreenHeightPx = 0;
    int LayoutWidth = 1280, LayoutHeight = 960, LayoutScale = 40, LayoutDivisor = 20, LayoutIndex = 8;
    int OriginX = 0, OriginY = 0;
    int ColourClass = 32000;
    int LargeFonts = 0;

    std::array<std::string, kTextCount> Texts;  // text N is Texts[N]

    // Flags (the old 16-bit booleans become bool; EngineReady keeps its count).
    bool DirectXMode = false;
    bool IntroRunning = true;
    bool FirstActivation = false;
    bool ActivationComplete = false;
    int EngineReady = 0;
    int EngineStatus = 0;
    int SetupMode = 0;
    bool QuitRequested = false;
    bool ShuttingDown = false;
    bool LibraryChanged = false;
    bool FallbackEngineLoaded = false;
    int ExitStatus = 0;  // the process's: not 0 when the end of the session could not keep the work

    uint32_t LogoShownTime = 0;
    bool LogoSoundPlaying = false;  // "logo.wav", started with the logo, until it ends or is stopped
    uint32_t LogoSoundEnds = 0;     // clock time at which it has played to its end
    int MasterVolume = 26214;
    int PassCount = 0;  // main-loop passes, counted up to 200
    std::string EngineTempFile0, EngineTempFile1, EngineTempFile14, EngineTempFile2;

    // Command-line choices of this port.
    bool Windowed = false;
    bool SkipIntro = false;  // the trailing "d"
};

}  // namespace nubo
