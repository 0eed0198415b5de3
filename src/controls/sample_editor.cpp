// The sample editor over a placed sample's block: opened by the timer after a click, closed by
// any redraw of the tracks; the handles are drawn by the overlay pass.
#include "controls/sample_editor.h"

#include <algorithm>
#include <cmath>

#include "program/program.h"
#include "screen/scenes.h"

namespace nubo {

// Returns null when the track or index is out of range. The index is checked against the current
// Count, so an event that is no longer counted gives null.
PlacedSample* EditedSample(Program& p) {
    const Controls& c = p.controls;
    if (c.EditorTrack < 0 || c.EditorTrack >= kSpecialTrack) return nullptr;
    Track& t = p.arrangement.Tracks[size_t(c.EditorTrack)];
    if (c.EditorIndex < 0 || c.EditorIndex >= t.Count) return nullptr;
    return &t.Events[size_t(c.EditorIndex)];
}

void OpenSampleEditor(Program& p) {
    Controls& c = p.controls;
    const PlacedSample* s = EditedSample(p);
    // The editor does not open while a song plays, outside the main scene, or without a valid
    // edited event.
    if (!s || p.transport.Playing || !IsSceneVisible(p, kSceneHaupt)) return;
    const Arrangement& a = p.arrangement;
    const ViewGeometry& v = a.View;
    const int pitch = v.TrackHeight + v.TrackGap;
    // The sample number is clamped only so the width lookup below stays inside the table.
    const int n = std::clamp<int>(s->SampleNo, 0, kSampleSlots - 1);
    const double ppt = PixelsPerTick(v.PixelsPerBar);
    // lround rounds halves away from zero, unlike the half-to-even rounding the track drawing
    // uses.
    int x = v.ViewX + int(std::lround((s->Position - v.OriginTick) * ppt));
    int y = v.ViewY + c.EditorTrack * pitch;
    // The clip covers the whole track area, 16 rows tall.
    Rect clip{v.ViewX, v.ViewY, kVisibleBars * v.PixelsPerBar, 16 * pitch};
    // The volume quick slider: the shared slider picture behind picture-cache entry 4 as its knob.
    ReglerStruct q;
    Image* window = &p.platform.Picture();
    q.AusgabeHDC = q.ZielHDC = window;
    q.RHintergrundHDC = p.pictures.PictureOf(c.SliderPicture.Handle);
    q.RHintergrundBreite = q.RHintergrundHDC ? q.RHintergrundHDC->w : 0;
    q.RHintergrundHoehe = q.RHintergrundHDC ? q.RHintergrundHDC->h : 0;
    const auto& cache = p.screen.PictureCache;
    q.RKopfHDC = cache.size() > 4 ? p.pictures.PictureOf(cache[4].Handle) : nullptr;
    q.RKopfBreite = q.RKopfHDC ? q.RKopfHDC->w : 0;
    q.RKopfHoehe = q.RKopfHDC ? q.RKopfHDC->h : 0;
    // The slider's background extent is made at least as large as its knob.
    q.RHintergrundBreite = std::max(q.RHintergrundBreite, q.RKopfBreite);
    q.RHintergrundHoehe = std::max(q.RHintergrundHoehe, q.RKopfHoehe);
    q.ReglerDX = q.RHintergrundBreite;
    q.ReglerDY = q.RHintergrundHoehe - 2 * p.screen.QAbstand;
    c.Fx.SEQuickTemplate = q;
    // The callback is installed only once and keeps p by reference.
    if (!c.Fx.Invalidate) c.Fx.Invalidate = [&p](const Rect& r) { p.platform.Invalidate(r); };
    c.Fx.SEEditInit(v.BlockSurface, x, y, p.library.Samples.PixelWidth[size_t(n)], v.TrackHeight, v.PixelsPerBar,
                    s->CutStart, s->CutEnd, s->Volume + 16384, p.start.LayoutWidth, window, clip);
    if (c.Fx.SE.Aktive && c.Fx.SEQuickHandle >= 0) p.screen.QuickRegler = c.Fx.SEQuickHandle + 1;
    c.EditorUndoSaved = false;
}

void RedrawSampleEditorOverlay(Program& p) { p.controls.Fx.SEDraw(0); }

void SampleEditorVolume(Program& p, int value) {
    Controls& c = p.controls;
    PlacedSample* s = EditedSample(p);
    if (!c.Fx.SE.Aktive || !s) return;
    c.EditorUndoSaved = true;  // the dispatcher saved the undo file before the first change
    c.Fx.SESetVolume(value);
    // The event's volume is read back from the editor after the set, so the stored value is
    // whatever the editor kept.
    s->Volume = int16_t(c.Fx.SEGetVolume());
    p.arrangement.Modified = true;
    c.Fx.SEDraw(0);
}

void SampleEditorVolumeDone(Program& p) {
    Controls& c = p.controls;
    c.EditorUndoSaved = false;
    if (!c.Fx.SE.Aktive) return;
    c.Fx.SEQuickHandle = -1;  // the released quick slider is closed already
    c.Fx.SEDraw(2);
    // If SEDraw(2) leaves a non-negative handle, QuickRegler is pointed at that slider again.
    if (c.Fx.SEQuickHandle >= 0) p.screen.QuickRegler = c.Fx.SEQuickHandle + 1;
}

void CloseSampleEditor(Program& p) {
    Grafik_FX& fx = p.controls.Fx;
    // Only the quick slider this editor owns is hidden and QuickRegler cleared; any other quick
    // slider stays open.
    if (fx.SEQuickHandle >= 0 && p.screen.QuickRegler == fx.SEQuickHandle + 1) {
        fx.Popup.Shown = false;
        p.screen.QuickRegler = 0;
    }
    fx.SEClose();
}

}  // namespace nubo
