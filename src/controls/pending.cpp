// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "controls/sliders.h"

namespace nubo {


}  // namespace nubo
