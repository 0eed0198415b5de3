#pragma once
// Studio state: effects, hyper generator, time stretch, recording.
#include <string>

namespace nubo {

struct Studios {
    std::string EffectSampleName;  // display name of the effects studio's sample; blank = none
};

}  // namespace nubo
