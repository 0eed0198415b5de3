#pragma once
// Studio state: effects, hyper generator, time stretch, recording.
#include <string>

namespace nubo {

struct Studios {
    std::string EffectSampleName;  // display name of the effects studio's sample; blank = none
    int EffectSample = 0;          // its library number; below 1 = none
    bool EffectPlaying = false;    // the studio voice plays for the effects studio
    bool LoopWanted = true;        // the remembered loop choice of the effects studio
    int EffectKey = 12;            // the keyboard key last read
};

}  // namespace nubo
