#pragma once
// One screen object: every button, slider, LED, text field and area of the screen.
#include <array>
#include <cstdint>
#include <string>

namespace nubo {

constexpr int kObjectCount = 1000;  // object numbers 0..999

// ScreenObject::Group of a radio button, as "seiten" names the groups.
enum RadioGroup : int16_t { kNoRadioGroup = 0, kRadioRecording = 1, kRadioDrums = 2, kRadioSoundGroups = 3 };

struct ScreenObject {
    // 0 x, 1 y (layout coordinates); 2,3 passive, 4,5 active, 6,7 alternate picture source;
    // 8 width, 9 height; 10 unused.
    std::array<int16_t, 11> Coords{};
    uint16_t Scenes = 0;     // scene bits the object belongs to
    int16_t Kind = 0;        // object kind code; 0 = none
    int16_t Group = kNoRadioGroup;  // a RadioGroup
    std::string HelpText;
    std::string ObjectName;  // constant name from "pkonst"
    int32_t State = 0;       // 0/1 for buttons, 0..32767 for sliders
    int32_t SliderHandle = 0;  // slider control handle + 1; 0 = none
    int32_t KnobPicture = 0;   // picture-cache index of a slider's knob
    int16_t PictureSlot = 0;   // 0 base scene's looks picture, 1 panel picture
};

}  // namespace nubo
