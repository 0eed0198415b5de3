#pragma once
// Slider controls of screen objects.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void SetSliderAndState(Program& p, int obj, int value);  // the object's slider and State
void LoadSliderPicture(Program& p);  // the shared slider picture "nubo22"

}  // namespace nubo
