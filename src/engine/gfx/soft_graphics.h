#pragma once
// The graphics library's implementation, drawing in software into the window's picture.
#include <vector>

#include "engine/gfx/graphics.h"

namespace nubo {

class SoftGraphics : public Graphics {
public:
    void GFX_SetActiveWindow(Image* window) override { window_ = window; }

    Image* GFX_SampleInit(int trackHeight, int width, int, int, int, const std::string&, int) override;
    int GFX_SampleAddTexturePair(const std::string&, const std::string&, const std::string&, int, int,
                                 int) override { return 0; }
    void GFX_SampleZeichne(int, int, int, const std::string&, const std::string&, int, int) override {}
    void GFX_SampleZeichneSel(int, int, int, const std::string&, const std::string&, int, int) override {}
    void GFX_SampleClose() override { sampleSurface_ = Image(); }

    int GFX_VolBarInit(int x, int y, int w, int h) override;
    void GFX_VolBarDraw(int, int, Image&) override {}
    void GFX_VolBarClose() override { meters_.clear(); }

    int GFX_AnimationSwapInit(int w, int h) override;
    void GFX_AnimationPhase(Image&, const Image&, int, int, int, int, int, int, int, int, int) override {}

    void GFX_IntroSetKey(const std::string&, int, int, const int[8]) override {}
    int GFX_IntroRefresh(int64_t) override { return 0; }
    void GFX_IntroClose() override {}

private:
    Image* window_ = nullptr;
    Image sampleSurface_;
    Image swapArea_;
    std::vector<Rect> meters_;
};

}  // namespace nubo
