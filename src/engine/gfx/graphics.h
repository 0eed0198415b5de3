#pragma once
// Our graphics library: sample blocks, volume meters, cross-fades and the intro, drawn into
// pictures in memory. The logic reaches it through this interface so tests can record calls.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/image.h"

namespace nubo {

// Draws one line of text into a picture at (x, y) (top left), clipped to clip. The program hands
// the graphics library its text drawing so the library stays free of any windowing system.
using TextPainter = std::function<void(Image& dst, int x, int y, const std::string& text, uint32_t colour,
                                       const Rect& clip)>;

class Graphics {
public:
    virtual ~Graphics() = default;

    virtual void GFX_SetActiveWindow(Image* window) = 0;

    // Sample blocks: an off-screen surface 2560 pixels wide and one track high.
    virtual Image* GFX_SampleInit(int trackHeight, int width, int v4, int v5, int v6,
                                  const std::string& fontName, int fontSize) = 0;
    virtual int GFX_SampleAddTexturePair(const std::string& texture, const std::string& texture2,
                                         const std::string& palette, int count, int a, int b) = 0;
    virtual void GFX_SampleZeichne(int textureSet, int group, int pixelWidth, const std::string& name,
                                   const std::string& name2, int a, int b) = 0;
    virtual void GFX_SampleZeichneSel(int textureSet, int group, int pixelWidth, const std::string& name,
                                      const std::string& name2, int a, int b) = 0;
    virtual void GFX_SampleClose() = 0;
    // The text drawing for the blocks' name lines, and the font's pixel height.
    virtual void GFX_SampleSetTextPainter(TextPainter, int /*lineHeight*/) {}

    // Volume meters.
    virtual int GFX_VolBarInit(int x, int y, int w, int h) = 0;
    virtual void GFX_VolBarDraw(int meter, int level, Image& dst) = 0;
    virtual void GFX_VolBarClose() = 0;

    // Cross-fade of two looks at a percentage, through a work area.
    virtual int GFX_AnimationSwapInit(int w, int h) = 0;
    virtual void GFX_AnimationPhase(Image& dst, const Image& picture, int x, int y, int w, int h,
                                    int targetX, int targetY, int fromX, int fromY, int percent) = 0;

    // The intro.
    virtual void GFX_IntroSetKey(const std::string& key, int x, int y, const int values[8]) = 0;
    // The intro scene's background and looks pictures (owned by the caller, alive while the intro
    // runs) and the layout's origin in the window.
    virtual void GFX_IntroSetPictures(const Image*, const Image*, int, int) {}
    virtual int GFX_IntroRefresh(int64_t time) = 0;  // non-zero while the intro runs
    virtual void GFX_IntroClose() = 0;
};

}  // namespace nubo
