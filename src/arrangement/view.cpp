// The arrangement view: kVisibleBars bars of the 16 rows drawn from sample blocks, redrawing only rows that
// changed, and the horizontal scroll position.
#include "arrangement/view.h"

#include <algorithm>
#include <cmath>

#include "arrangement/tracks.h"
#include "controls/sample_editor.h"
#include "controls/sliders.h"
#include "library/sample_blocks.h"
#include "program/program.h"
#include "program/units.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

// Rows are one pitch apart, track height plus gap, and rowY puts row r that many pitches below
// ViewY. For example, height 20 and gap 4 put row 2 at ViewY + 48.
int pitch(const ViewGeometry& v) { return v.TrackHeight + v.TrackGap; }
int rowY(const ViewGeometry& v, int r) { return v.ViewY + r * pitch(v); }
int viewWidth(const Program& p) { return kVisibleBars * p.arrangement.View.PixelsPerBar; }

// Restores the background of row r between window columns x0 and x1.
void restoreBackground(Program& p, int r, int x0, int x1) {
    const ViewGeometry& v = p.arrangement.View;
    // The range is clamped to the view's columns so a restore never writes outside the track area.
    // A range that is empty after clamping draws nothing.
    x0 = std::max(x0, v.ViewX);
    x1 = std::min(x1, v.ViewX + viewWidth(p));
    if (x1 <= x0) return;
    // The strip is copied from the slot 0 picture, at BackgroundX/BackgroundY plus the offset into
    // the view and r pitches down. Without that picture it is filled with opaque black.
    const Image* bg = SlotPicture(p, 0);
    if (bg)
        Blit(p.platform.Picture(), x0, rowY(v, r), x1 - x0, v.TrackHeight, *bg, v.BackgroundX + (x0 - v.ViewX),
             v.BackgroundY + r * pitch(v));
    else
        Fill(p.platform.Picture(), {x0, rowY(v, r), x1 - x0, v.TrackHeight}, 0xFF000000u);
}

// Used for a dirty row in which no block was drawn: the whole visible width of the row goes back
// to background.
void ClearRow(Program& p, int r) {
    const ViewGeometry& v = p.arrangement.View;
    restoreBackground(p, r, v.ViewX, v.ViewX + viewWidth(p));
}

// Draws placed sample pe of row r (next: the record after it) into the window.
void DrawBlock(Program& p, int r, const PlacedSample& pe, const PlacedSample& next, bool clearBefore) {
    const ViewGeometry& v = p.arrangement.View;
    // A record with a negative position draws nothing.
    if (pe.Position < 0) return;
    const double ppt = PixelsPerTick(v.PixelsPerBar);
    const int vw = viewWidth(p);
    // s is the block start in pixels counted from tick 0, and scroll is the pixel offset of the
    // first visible bar, so x is the block's window column, which may lie left of the view.
    int s = RoundHalfEven(pe.Position * ppt);
    int scroll = RoundHalfEven(v.OriginTick * ppt);
    int x = s + v.ViewX - scroll;
    SampleToHdc(p, pe.SampleNo, pe.Selected != 0);
    int pixelWidth = pe.SampleNo >= 0 && pe.SampleNo < kSampleSlots ? p.library.Samples.PixelWidth[size_t(pe.SampleNo)] : 0;
    // The visible width is the sample's full pixel width minus the cut start and the cut end, each
    // converted from ticks to pixels and rounded on its own.
    int w = pixelWidth - RoundHalfEven(pe.CutStart * ppt) - RoundHalfEven(pe.CutEnd * ppt);
    int s2 = s + w;
    int t = next.Position < 0 ? 128000 : next.Position;
    // gap is the pixel distance from this block's end to whichever comes first: the next block's
    // start or the view's right edge in absolute pixels (vw + scroll). A negative gap shortens the
    // block by that much; for example, an end at 300 and a next start at 280 give -20. A positive
    // gap leaves a strip that is restored below.
    int gap = std::min(RoundHalfEven(t * ppt) - s2, vw + scroll - s2);
    if (gap < 0) w += gap;

    int v0 = 0;
    // Left clip: v0 counts the block's pixels left of the view, and the copy starts that far into
    // the surface.
    if (x < v.ViewX) {
        v0 = v.ViewX - x;
        x = v.ViewX;
    }
    int copyW = w - v0;  // visible width from the left clip on
    // The texture repeats every 8 bars and the surface is only 2560 pixels wide: copy from one
    // period further left, keeping the width.
    int src = v0;
    // For example, PixelsPerBar 40 gives period 320, and v0 900 gives (400 / 320 + 1) = 2 periods,
    // so src becomes 260. The result always ends in (500 - period, 500]. The period > 0 test
    // guards the division.
    if (src > 500 && src < 60000) {
        int period = 8 * v.PixelsPerBar;
        if (period > 0) src -= ((src - 500) / period + 1) * period;
    }
    // Right clip: the copy may not pass the view's right edge.
    if (x + copyW > v.ViewX + vw) copyW = v.ViewX + vw - x;
    const Image* surface = v.BlockSurface;
    // The copy is made only when the clipped start lies inside the view, some width remains and
    // the block surface exists.
    if (x < v.ViewX + vw && copyW > 0 && x >= v.ViewX && surface)
        Blit(p.platform.Picture(), x, rowY(v, r), copyW, v.TrackHeight, *surface, src, 0);
    // Between this block's end and the next block, or the view edge, the background is restored,
    // so pixels drawn there earlier are wiped.
    if (gap > 0) {
        int from = s2 - scroll + v.ViewX;
        restoreBackground(p, r, from, from + gap);
    }
    // Only for the first drawn block of a row: the strip from the view's left edge to the block's
    // start, capped at the view width, is restored as well.
    if (clearBefore && s - scroll > 0) restoreBackground(p, r, v.ViewX, v.ViewX + std::min(s - scroll, vw));
}

void DrawTracks(Program& p) {
    Arrangement& a = p.arrangement;
    ViewGeometry& v = a.View;
    Track& special = a.Tracks[kSpecialTrack];
    // The special track is emptied on every call, before the visibility test, so it is cleared
    // even when nothing gets drawn.
    special.Count = 0;
    special.Events[0] = PlacedSample{};
    v.OriginTick = BarTick(a.FirstVisibleBar);
    const int first = a.FirstVisibleBar;
    // Drawing happens only while the main scene is shown, the matrix scene is not, and the layout
    // has a track area.
    if (IsSceneVisible(p, kSceneMatrix) || !IsSceneVisible(p, kSceneHaupt) || !v.HasArea) return;
    // The stored value is first + 1, which is never below 1, so the -1 set by ResetView always
    // fails this test. That failure, and any change of the first visible bar, marks every row
    // dirty.
    if (a.LastDrawnFirstBar != first + 1) {
        MarkAllTracksDirty(p);
        a.LastDrawnFirstBar = first + 1;
    }
    const double ppt = PixelsPerTick(v.PixelsPerBar);
    for (int r = 0; r < kSpecialTrack; ++r) {
        Track& tr = a.Tracks[size_t(r)];
        // A default record goes after the last event, before the dirty test, so the last block
        // always has a defined next record for DrawBlock.
        tr.Events[size_t(tr.Count)] = PlacedSample{};
        // Clean rows are skipped. A dirty row's flag is cleared before it is drawn.
        if (!a.TrackDirty[size_t(r)]) continue;
        a.TrackDirty[size_t(r)] = false;
        bool drawn = false;
        for (int i = 0; i < tr.Count; ++i) {
            const PlacedSample& pe = tr.Events[size_t(i)];
            int width = pe.SampleNo >= 0 && pe.SampleNo < kSampleSlots ? p.library.Samples.PixelWidth[size_t(pe.SampleNo)] : 0;
            // d and e are the event's start and end bars, rounded half to even. The loop stops at
            // the first event that starts more than 24 bars past the first visible bar, so later
            // entries are not looked at.
            int d = RoundHalfEven(pe.Position / double(kTicksPerBar));
            if (d > first + 24) break;
            // The end uses the sample's full pixel width converted back to ticks; the cuts are not
            // subtracted.
            int e = RoundHalfEven((pe.Position + width / ppt) / kTicksPerBar);
            // With first = 10, an event over bars 5..9 is drawn because it starts before 8 and
            // reaches past it, while one over bars 3..7 is skipped.
            if ((d < first - 2 && e > first - 2) || (d >= first - 2 && d < first + 24)) {
                // Only the first drawn block of a row also restores the background to its left.
                DrawBlock(p, r, pe, tr.Events[size_t(i) + 1], !drawn);
                drawn = true;
            }
        }
        if (!drawn) ClearRow(p, r);
        // Every dirty row's full strip is invalidated, whether blocks were drawn or the row was
        // cleared.
        p.platform.Invalidate({v.ViewX, rowY(v, r), viewWidth(p), v.TrackHeight});
    }
}

}  // namespace

void InitSampleBlocks(Program& p) {
    ViewGeometry& v = p.arrangement.View;
    const Screen& s = p.screen;
    v.TrackHeight = s.TrackHeight;
    v.TrackGap = s.TrackPitch - s.TrackHeight;
    v.PixelsPerBar = s.PixelsPerBar;
    int lineHeight = 0;
    const FontSpec font = BlockFont(p, &lineHeight);
    // The painter keeps p.platform by reference and the font by copy. The library uses it to write
    // text on blocks.
    p.gfx.GFX_SampleSetTextPainter(
        [&platform = p.platform, font](Image& dst, int x, int y, const std::string& text, uint32_t colour,
                                       const Rect& clip) { platform.DrawText(dst, x, y, text, font, colour, &clip); },
        lineHeight);
    // The surface is 2560 pixels wide, the width the texture-period shift in DrawBlock works
    // within.
    v.BlockSurface = p.gfx.GFX_SampleInit(s.TrackHeight, 2560, s.PixelsPerBar, 0, 0, font.name, font.size);
    const std::string& dir = p.start.ProgramDir;
    v.TextureSet = p.gfx.GFX_SampleAddTexturePair(dir + "texture.npix", dir + "texture2.npix", dir + "lumo2.pal", 12, 25, 112);
    v.LastBlockSample = -1;
}

void SetupArrangementView(Program& p, int areaObject) {
    Arrangement& a = p.arrangement;
    ViewGeometry& v = a.View;
    const Screen& s = p.screen;
    v.TrackHeight = s.TrackHeight;
    v.TrackGap = s.TrackPitch - s.TrackHeight;
    v.PixelsPerBar = s.PixelsPerBar;
    // Matrix mode is chosen only by P_TSDROP. HasArea needs a positive Coords[8] on the chosen
    // area object, and DrawTracks draws nothing without it.
    v.Matrix = areaObject == P_TSDROP;
    v.HasArea = s.Objects[size_t(v.Matrix ? P_TSDROP : P_TRACKS)].Coords[8] > 0;
    const auto& tracks = s.Objects[P_TRACKS].Coords;
    const auto& bg = s.Objects[P_ARRBG].Coords;
    if (v.Matrix) {
        // The matrix shows only the special track: its row lies on the drop area.
        const auto& c = s.Objects[P_TSDROP].Coords;
        v.ViewX = c[0] + p.start.OriginX;
        // ViewY lies 16 pitches above the drop area, so rowY of row 16 falls on the drop area.
        v.ViewY = c[1] + p.start.OriginY - 16 * pitch(v);
    } else {
        v.ViewX = tracks[0] + p.start.OriginX;
        v.ViewY = tracks[1] + p.start.OriginY;
    }
    // The background source point is P_ARRBG's Coords[2]/[3], shifted by how far the track object
    // lies from P_ARRBG's Coords[0]/[1]. The track object is used in matrix mode too.
    v.BackgroundX = bg[2] + (tracks[0] - bg[0]);
    v.BackgroundY = bg[3] + (tracks[1] - bg[1]);
    const auto& ruler = s.Objects[S_RULER].Coords;
    v.RulerX = ruler[0];
    v.RulerY = ruler[1];
    v.RulerH = ruler[9];
    v.OriginTick = BarTick(a.FirstVisibleBar);
    v.LastBlockSample = -1;  // the surface may have been drawn by the browser
}

// While playing, the cursor's one-pixel column is invalidated, 17 pitches plus one track height
// tall. Then come the tracks and the closing of quick controls, with the editor overlay last so it
// lies on top of the redrawn blocks.
void ZSpuren(Program& p) {
    if (!IsSceneVisible(p, kSceneHaupt) && !IsSceneVisible(p, kSceneMatrix)) return;
    const ViewGeometry& v = p.arrangement.View;
    if (p.transport.Playing && p.transport.CursorX > 0)
        p.platform.Invalidate({v.ViewX + p.transport.CursorX, v.ViewY, 1, 17 * pitch(v) + v.TrackHeight});
    DrawTracks(p);
    CloseQuickControls(p);
    RedrawSampleEditorOverlay(p);
}


void SetHScroll(Program& p) {
    Arrangement& a = p.arrangement;
    int range = kLastFirstBar;
    // FirstVisibleBar 0..kLastFirstBar is mapped onto 0..32767. For example, a bar halfway along
    // an even range gives 16383.5, rounded to the even 16384.
    int value = range > 0 ? RoundHalfEven(a.FirstVisibleBar * 32767.0 / range) : 0;
    // The working value: 0 at the left end (the slider stores it inverted, being horizontal).
    if (IsSceneVisible(p, kSceneHaupt)) SetSliderAndState(p, R_HSCROLL, value);
    // The requested bar and OriginTick are brought in line with the shown bar even when the slider
    // is not updated.
    a.RequestedFirstBar = a.FirstVisibleBar;
    a.View.OriginTick = BarTick(a.FirstVisibleBar);
}

void AnpasseLpos(Program& p) {
    Arrangement& a = p.arrangement;
    int red = p.transport.RedBar;
    // These steps keep the red bar within [first + 2, first + kVisibleBars - 3]. A red bar one
    // past the right limit moves first up by one, and one below the left limit moves it down. The
    // clamp turns a red bar below 2 into first = 0.
    if (a.FirstVisibleBar + kVisibleBars - 3 < red) a.FirstVisibleBar = red - kVisibleBars + 3;
    if (red < a.FirstVisibleBar + 2) a.FirstVisibleBar = red - 2;
    a.FirstVisibleBar = std::clamp(a.FirstVisibleBar, 0, kLastFirstBar);
    a.View.OriginTick = BarTick(a.FirstVisibleBar);
}

// Setting LastDrawnFirstBar to -1 makes the next DrawTracks mark every row dirty.
void ResetView(Program& p) {
    Arrangement& a = p.arrangement;
    a.FirstVisibleBar = a.RequestedFirstBar = 0;
    a.View.OriginTick = 0;
    a.LastDrawnFirstBar = -1;
    a.RedBarColumn = 0;
    a.RulerColumn = 0;
    p.transport.RedBar = 0;
}

void RedrawBarDisplay(Program& p) { UpdateRuler(p); }

// The order is clamp, slider, ruler, then tracks, so the tracks are drawn at the scroll position
// the ruler settled.
void SetFirstVisibleBar(Program& p, int bar) {
    Arrangement& a = p.arrangement;
    a.FirstVisibleBar = std::clamp(bar, 0, kLastFirstBar);
    SetHScroll(p);
    UpdateRuler(p);
    ZSpuren(p);
}

void TaktAufNull(Program& p) {
    Arrangement& a = p.arrangement;
    a.FirstVisibleBar = 0;
    a.RequestedFirstBar = 0;
    a.View.OriginTick = 0;
    // Ruler columns are numbered from 1, hence the + 1. The old red column is redrawn plain only
    // when it lies on screen, before RedBar returns to 0.
    if (a.RedBarColumn >= 0 && a.RedBarColumn < kVisibleBars) DrawRulerColumn(p, a.RedBarColumn + 1, true);
    p.transport.RedBar = 0;
}

// Column 1, the new red bar's column, is drawn with plain false, and RedBarColumn becomes 0 to
// match the + 1 numbering.
void TaktAufNullShown(Program& p) {
    DrawRulerColumn(p, 1, false);
    p.arrangement.RedBarColumn = 0;
    UpdateRuler(p);
    ZSpuren(p);
}

}  // namespace nubo
