#include "engine/gfx/soft_graphics.h"

namespace nubo {

Image* SoftGraphics::GFX_SampleInit(int trackHeight, int width, int, int, int, const std::string&, int) {
    sampleSurface_ = Image(width, trackHeight);
    return &sampleSurface_;
}

int SoftGraphics::GFX_VolBarInit(int x, int y, int w, int h) {
    meters_.push_back({x, y, w, h});
    return int(meters_.size()) - 1;
}

int SoftGraphics::GFX_AnimationSwapInit(int w, int h) {
    swapArea_ = Image(w, h);
    return 1;
}

}  // namespace nubo
