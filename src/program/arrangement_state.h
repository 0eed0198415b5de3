#pragma once
// The arrangement: 17 tracks of placed samples (0-15 the rows, 16 the special track), their
// dirty flags and the modified flag.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/image.h"
#include "program/units.h"

namespace nubo {

constexpr int kTrackCount = 17;
constexpr int kSpecialTrack = 16;
constexpr int kMaxPlaced = 2500;       // placed samples per track
constexpr int kLastPlaceableTick = 127872;

struct PlacedSample {
    int32_t Position = -1;  // first tick; -1 marks the end of the list
    int16_t SampleNo = 0;
    int32_t CutStart = 0;   // ticks cut from the beginning
    int32_t CutEnd = 0;     // ticks cut from the end
    int16_t Volume = 0;     // offset; gain = (Volume + 16384) / 64, so 0 is unity
    int16_t Selected = 0;   // -1 selected; never stored
};

struct Track {
    int32_t Count = 0;
    std::vector<PlacedSample> Events = std::vector<PlacedSample>(kMaxPlaced + 1);  // allocated once

    // Index of the last sample placed at or before tick, 0 when none (the events are sorted).
    int LastAtOrBefore(int tick) const {
        auto end = Events.begin() + Count;
        auto after = std::upper_bound(Events.begin(), end, tick, [](int pos, const PlacedSample& s) { return pos < s.Position; });
        return std::max(0, int(after - Events.begin()) - 1);
    }
};

// What the arrangement view shows and where (set when a scene with the arrangement is shown).
struct ViewGeometry {
    double OriginTick = 0;   // tick at the view's left edge
    int ViewX = 0, ViewY = 0;  // screen position of the track area (P_TRACKS plus the origin)
    int TrackHeight = 32, TrackGap = 3, PixelsPerBar = 50;
    Image* BlockSurface = nullptr;      // the graphics library's surface one block is drawn into
    int TextureSet = 0;                 // the graphics library's texture-set handle
    int BackgroundX = 0, BackgroundY = 0;  // where the track area's background lies in picture slot 0
    int LastBlockSample = -1, LastBlockSelected = 0;  // the block now in BlockSurface
    int RulerX = 0, RulerY = 0, RulerH = 0;  // the bar ruler (object 4), layout coordinates
    bool Matrix = false;                // set up for the matrix scene: ruler only
    bool HasArea = false;               // the page files give the scene a track area
};

// The picture that follows the pointer while a sample is dragged ("Sampi"), and the frame of a
// rubber band or of a dragged selection. Both are drawn over the picture, never into it.
struct DragPictureState {
    bool Shown = false;
    int X = 0, Y = 0, W = 0, H = 0;  // screen pixels
    Image Picture;
};
struct DragFrameState {
    bool Shown = false;
    int X = 0, Y = 0, W = 0, H = 0;
};

// What a press on the tracks is doing while the button is held.
enum DragMode : int {
    kDragIdle = 0,
    kDragMoving = 1,        // placed samples follow the pointer
    kDragClickHandled = 2,  // the press did its work; the release only ends it
    kDragBand = 3,          // rubber band
    kDragErasing = 4,       // the eraser removes what the pointer passes
};

// Editing with the pointer: what was pressed and what is being dragged.
struct EditingState {
    DragMode DragState = kDragIdle;
    int PressPointX = 0, PressPointY = 0;
    int PressTick = 0;
    int PressedTrack = -1, PressedIndex = -1;
    PlacedSample PressedSample;
    int BandX = 0, BandY = 0, BandWidth = 0, BandHeight = 0;
    bool DropToDelete = false;
    bool PositionShown = false;
    int PositionTick = 0;  // the tick "MixPos" shows
    int ClipTopTrack = 0;  // lowest track of the last copied selection
    DragPictureState DragPicture;
    DragFrameState DragFrame;
    int DragLeft = 0;                  // screen x of the dragged block's left edge, not limited
    int DragLastX = -1, DragLastY = -1;  // pointer at the last move; -1: no move armed
    int BandAnchorX = -1, BandAnchorY = -1, BandAnchorScroll = 0;
};

struct Arrangement {
    std::array<Track, kTrackCount> Tracks;
    std::array<bool, kTrackCount> TrackDirty{};
    bool Modified = false;

    // The view.
    ViewGeometry View;
    int FirstVisibleBar = 0;    // 0 .. kLastFirstBar
    int LastDrawnFirstBar = -1;
    int RedBarColumn = 0;       // RedBar - FirstVisibleBar as last highlighted in the ruler
    int RulerColumn = 0;        // 1-based column last clicked in the ruler; 0 = none
    int RequestedFirstBar = 0;  // asked for by the scroll slider

    EditingState Edit;

    // All 17 tracks empty and due to be drawn: a new or a loaded mix.
    void ClearTracks() {
        for (int track = 0; track < kTrackCount; ++track) {
            Track& t = Tracks[size_t(track)];
            for (int i = 0; i <= 10; ++i) t.Events[size_t(i)] = PlacedSample{};
            t.Count = 0;
            TrackDirty[size_t(track)] = true;
        }
        Modified = false;
    }
};

}  // namespace nubo
