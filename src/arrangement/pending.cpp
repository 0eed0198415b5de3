// Entry points whose behaviour arrives with later work: the sample editor takes no pointer yet.
#include "arrangement/tracks.h"

namespace nubo {

bool SampleEditorPress(Program&, int, int, int, int) { return false; }
bool SampleEditorMove(Program&, int, int, int, int) { return false; }
bool SampleEditorRelease(Program&, int, int, int, int) { return false; }

}  // namespace nubo
