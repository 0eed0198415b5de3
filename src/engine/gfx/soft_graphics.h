#pragma once
// The graphics library's implementation, drawing in software into the window's picture.
#include <string>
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

    // Segmented level meters with a falling peak mark.
    int GFX_VolBarInit(int x, int y, int w, int h) override;
    void GFX_VolBarDraw(int meter, int level, Image& dst) override;
    void GFX_VolBarClose() override { meters_.clear(); }

    int GFX_AnimationSwapInit(int w, int h) override;
    // Mixes the look at (x, y) with the look at (fromX, fromY) of picture, percent of the latter,
    // into dst at (targetX, targetY), through the work area when it is large enough.
    void GFX_AnimationPhase(Image& dst, const Image& picture, int x, int y, int w, int h, int targetX, int targetY,
                            int fromX, int fromY, int percent) override;

    // The intro: its objects fade in one after another on the beat, glow, and fade out at the end.
    void GFX_IntroSetKey(const std::string& key, int x, int y, const int values[8]) override;
    void GFX_IntroSetPictures(const Image* background, const Image* looks, int originX, int originY) override;
    int GFX_IntroRefresh(int64_t time) override;
    void GFX_IntroClose() override;

private:
    struct Meter {
        Rect r;
        int peak = 0;        // pixels of the peak mark
        int peakHold = 0;    // draws left before the peak falls
    };
    struct IntroKey {
        std::string name;
        int x = 0, y = 0;    // window position
        int v[8] = {};       // width, height, passive x, y, active x, y, alternate x, y
    };
    void drawIntroKey(const IntroKey& k, double appear, double glow);

    Image* window_ = nullptr;
    Image sampleSurface_;
    Image swapArea_;
    std::vector<Meter> meters_;
    std::vector<IntroKey> introKeys_;
    const Image* introBackground_ = nullptr;
    const Image* introLooks_ = nullptr;
    int introOriginX_ = 0, introOriginY_ = 0;
    bool introBackgroundDrawn_ = false;
    int introFadeStep_ = 0;  // steps of the closing fade done
};

}  // namespace nubo
