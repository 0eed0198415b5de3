#pragma once
// Studio state: effects, hyper generator, time stretch, recording.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/menu.h"
#include "platform/image.h"
#include "program/controls_state.h"

namespace nubo {

// A take from the sound card's input, from the record button to the end of playback.
struct RecordingState {
    std::string Path, Name, Name2;  // the pending result: the take's file and its sample names
    int StartBar = 0;               // the red bar when the take began
    int Track = 0;                  // the track it goes to (Spur when it began)
    int RecordedLength = 0;         // pixels of the recording bar drawn so far
    bool DuplexNoticeShown = false; // the half-duplex notice was shown in this run
    bool Clicking = false;          // the metronome clicks the song's beats during this take
    Image Hatch;                    // the recording bar's picture ("RecSelect"), one track high
};

// The hyper generator's step sequencer: four patterns of 18 row words, the chain of the enabled
// ones and what the step lights show.
constexpr int kPatterns = 4;
constexpr int kChainSteps = kPatterns * 16;  // the step table the engine plays
constexpr int kDefaultRow = 12;              // the note of a new pattern: row 12 on step 0
struct Sequencer {
    std::array<MatrixWords, kPatterns> Patterns = [] {
        std::array<MatrixWords, kPatterns> start{};
        start[0][kDefaultRow] = 1;
        return start;
    }();
    int CurrentPattern = 0;               // the one shown in the matrix
    std::array<int, kPatterns> Chain{};   // the enabled patterns in order, as last sent
    int ChainLength = 0;
    int ShownStep = -1;                   // the step LED lit, -1 none
    int ShownPatternLed = 0;              // the pattern-playing LED lit, 0 none
    int ShownSlot = -1;                   // the chain slot it stands for
};

// The hyper sounds: entry 0 is the library sample dropped on the HYPER button, 1..504 the sound
// list's entries in file order.
constexpr int kHyperEntries = 504;
struct HyperSounds {
    std::array<std::string, kHyperEntries + 1> FileName{};     // relative to the sample folder
    std::array<std::string, kHyperEntries + 1> DisplayName{};
    int DroppedSample = 0;          // entry 0's library number
    bool SampleDropped = false;     // since program start: entry 0 takes part in stepping
    int Current = 1;                // the entry playing
    std::map<std::pair<int, int>, int> MenuPosition;  // (item position, group x 100 + submenu) -> entry
    std::vector<MenuItem> Menu;     // Bass, Drums, Effects, Synths; then entry 0's item once there
    int RecordingPhase = 0;         // 0 none, 1 recording, 2 ending
    std::string PendingPath, PendingName;  // the result a recording writes
};

struct Studios {
    std::string EffectSampleName;  // display name of the effects studio's sample; blank = none
    int EffectSample = 0;          // its library number; below 1 = none
    bool EffectPlaying = false;    // the studio voice plays for the effects studio
    bool LoopWanted = true;        // the remembered loop choice of the effects studio
    int EffectKey = 12;            // the keyboard key last read
    Sequencer Matrix;              // the hyper generator's patterns
    HyperSounds Hyper;             // and its sounds

    // Time stretch (the panel of scene bit 16).
    int StretchSample = 0;          // its library number; below 1 = none
    std::string StretchSampleName;  // Name, one blank, Name2
    int SourceBPM = 140;            // the tempo the sample has
    int ZielBPM = 140;              // the tempo it is stretched to (target)
    int StretchTempoSample = 0;     // the sample SourceBPM and ZielBPM were detected for
    bool StretchLoaded = false;     // the sample is the voice's source in stretch mode
    bool StretchPlaying = false;    // the stretched preview (and metronome) plays
    bool StretchLoopWanted = true;  // the remembered loop choice
    bool MetroPrepared = false;     // the metronome click is converted into its temporary file
    enum ConvertAnswers : int { kNotAsked = 0, kConvert = 1, kDoNotConvert = 2, kStopConverting = 3 };
    int ConvertAnswer = kNotAsked;  // the conversion question's answer during one import
    int DetectedBPM = 140;          // tempo detected for the sample being imported
    uint32_t LastDropTime = 0;      // when the last file dropped from the desktop was entered
    // Batch conversion (button 314): the marked samples still to convert, in browser order.
    std::vector<int> BatchQueue;
    size_t BatchNext = 0;
    bool BatchRunning = false;
    int BatchConverted = 0;         // results made so far
    int BatchLastSample = 0;        // the last result, whose group the browser shows at the end

    RecordingState Rec;
};

}  // namespace nubo
