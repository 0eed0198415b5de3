// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "studios/effects.h"
#include "studios/user_samples.h"

namespace nubo {

}  // namespace nubo
