#pragma once
// Studio state: effects, hyper generator, time stretch, recording.
#include <string>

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

    RecordingState Rec;
};

}  // namespace nubo
