#pragma once
// The graphics library's implementation, drawing in software into the window's picture.
#include <string>
#include <vector>

#include "engine/gfx/graphics.h"

namespace nubo {

class SoftGraphics : public Graphics {
public:
    void GFX_SetActiveWindow(Image* window) override { window_ = window; }

    // Sample blocks (sample_blocks.cpp). v4 is the width of one bar: the block texture repeats
    // every 8 bars, so a block may be copied from any place one texture period further left.
    Image* GFX_SampleInit(int trackHeight, int width, int barWidth, int, int, const std::string&, int fontSize) override;
    int GFX_SampleAddTexturePair(const std::string& texture, const std::string& texture2, const std::string& palette,
                                 int count, int, int) override;
    void GFX_SampleZeichne(int set, int group, int pixelWidth, const std::string& name, const std::string& name2, int,
                           int) override;
    void GFX_SampleZeichneSel(int set, int group, int pixelWidth, const std::string& name, const std::string& name2,
                              int, int) override;
    void GFX_SampleClose() override;
    void GFX_SampleSetTextPainter(TextPainter painter, int lineHeight) override;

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
    // One sound group's texture, resampled to one period (8 bars) by the track height.
    struct GroupTiles {
        std::vector<Image> plain, selected;  // per group
    };
    void drawBlock(int set, int group, int pixelWidth, const std::string& name, const std::string& name2, bool sel);
    void buildTiles(GroupTiles& t, const Image& tex, const Image& tex2, int count);

    Image* window_ = nullptr;
    Image sampleSurface_;
    int barWidth_ = 50;
    int lineHeight_ = 0;
    TextPainter textPainter_;
    struct TextureSet {
        Image texture, texture2;  // as loaded: the groups stacked, one band each
        int count = 12;
        GroupTiles tiles;
    };
    std::vector<TextureSet> textureSets_;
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
