#pragma once
// Studio state: effects, hyper generator, time stretch, recording.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

namespace nubo {

// A take from the sound card's input, from the record button to the end of playback.
struct RecordingState {
    std::string Path, Name, Name2;  // the pending result: the take's file and its sample names
    int StartBar = 0;               // the red bar when the take began
    int Track = 0;                  // the track it goes to (Spur when it began)
    int RecordedLength = 0;         // pixels of the recording bar drawn so far
    bool DuplexNoticeShown = false; // the half-duplex notice was shown in this run
    Image Hatch;                    // the recording bar's picture ("RecSelect"), one track high
};

struct Studios {
    std::string EffectSampleName;  // display name of the effects studio's sample; blank = none
    int EffectSample = 0;          // its library number; below 1 = none
    bool EffectPlaying = false;    // the studio voice plays for the effects studio
    bool LoopWanted = true;        // the remembered loop choice of the effects studio
    int EffectKey = 12;            // the keyboard key last read

    // Time stretch (the panel of scene bit 16).
    int StretchSample = 0;          // its library number; below 1 = none
    std::string StretchSampleName;  // Name, one blank, Name2
    int SourceBPM = 140;            // the tempo the sample has
    int ZielBPM = 140;              // the tempo it is stretched to (target)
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
