// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "controls/sliders.h"

namespace nubo {

void SetSliderAndState(Program&, int, int) {}
void LoadSliderPicture(Program&) {}

}  // namespace nubo
