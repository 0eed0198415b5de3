// Editing with the pointer: a press on the track area picks a placed sample (to select, move or
// copy it) or anchors a rubber band; the release carries the change out. The eraser tool and the
// drop of a sample dragged from the browser live here too.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "arrangement/editing.h"
#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "controls/sliders.h"
#include "library/archives.h"
#include "library/browser.h"
#include "library/sample_blocks.h"
#include "library/sample_names.h"
#include "library/sorting.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/scenes.h"
#include "screen/status_text.h"

namespace nubo {

namespace {

// Vertical distance from the top of one track row to the top of the next; every row computation
// below multiplies or divides by it.
int pitch(const ViewGeometry& v) { return v.TrackHeight + v.TrackGap; }
// The special row follows the sixteen regular rows directly, e.g. with TrackHeight 30 and TrackGap
// 2 its top is ViewY + 512.
int specialTop(const ViewGeometry& v) { return v.ViewY + 16 * pitch(v); }

std::string upper(std::string s) {
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void hideDragLooks(Program& p) {
    EditingState& e = p.arrangement.Edit;
    // The whole window picture is repainted only when a drag picture or frame was on screen; then
    // both are hidden and the screen is told the frame is gone.
    if (e.DragPicture.Shown || e.DragFrame.Shown) p.platform.Invalidate(p.platform.Picture().bounds());
    e.DragPicture.Shown = false;
    e.DragFrame.Shown = false;
    p.screen.DragFrameVisible = false;
}

// The row under a window y: 0..15, 16 for the special row, -1 for gaps and outside.
int rowUnder(const Program& p, int y) {
    const ViewGeometry& v = p.arrangement.View;
    int top = specialTop(v), bottom = top + v.TrackHeight;
    // The special row is tested first and includes its bottom edge, so y equal to bottom maps to
    // it and not to -1.
    if (y >= top && y <= bottom) return kSpecialTrack;
    if (y < v.ViewY || y > bottom) return -1;
    int track = (y - v.ViewY) / pitch(v);
    // The remainder inside the pitch tells row from gap: with pitch 32 and height 30, y = ViewY +
    // 62 gives track 1 but remainder 30, so -1.
    return (y - v.ViewY) - track * pitch(v) >= v.TrackHeight ? -1 : track;
}

// The frame around all selected placed samples of tracks 0..15 (window pixels).
bool selectionFrame(Program& p, DragFrameState& f) {
    const Arrangement& a = p.arrangement;
    const ViewGeometry& v = a.View;
    const double ppt = PixelsPerTick(v.PixelsPerBar);
    // The extreme values seed the min/max scan; top stays -1 until a selected sample is found,
    // which is how an empty selection is detected.
    int first = INT32_MAX, last = INT32_MIN, top = -1, bottom = -1;
    for (int t = 0; t < kSpecialTrack; ++t) {
        const Track& tr = a.Tracks[size_t(t)];
        for (int i = 0; i < tr.Count; ++i) {
            const PlacedSample& pe = tr.Events[size_t(i)];
            if (!pe.Selected) continue;
            first = std::min(first, pe.Position);
            // The right edge uses the full placed length, not one cut short by a later sample on
            // the same track.
            last = std::max(last, pe.Position + PlacedLengthTicks(p, t, i));
            if (top < 0) top = t;
            bottom = t;
        }
    }
    if (top < 0) return false;
    double origin = v.OriginTick * ppt;
    // Ticks become window pixels by scaling and subtracting the scrolled origin; the frame sits
    // one pixel left of the first block and two above the top row, e.g. ppt 0.5, first 96,
    // OriginTick 0 gives X = ViewX + 47.
    f.X = int(std::lround(first * ppt - origin)) + v.ViewX - 1;
    f.Y = v.ViewY + top * pitch(v) - 2;
    // The width is capped at 3202 pixels; the height covers all rows from top to bottom plus two
    // pixels above and below.
    f.W = std::min(3202, int(std::lround((last - first) * ppt)) + 2);
    f.H = (bottom - top) * pitch(v) + v.TrackHeight + 4;
    return true;
}

}  // namespace

void FollowPointer(Program& p, int x, int y) {
    Arrangement& arr = p.arrangement;
    EditingState& e = arr.Edit;
    const ViewGeometry& v = arr.View;
    // Moving needs a pressed sample (DragLastX set at the press); each call adds the pointer's
    // change since the previous call, so the picture keeps its offset from the pointer.
    if (e.DragState == kDragMoving && e.DragLastX >= 0) {
        int dx = x - e.DragLastX, dy = y - e.DragLastY;
        e.DragPicture.Shown = true;
        // DragLeft follows only horizontally; ArrangementRelease reads it as the block's new left
        // edge.
        e.DragLeft += dx;
        e.DragPicture.X += dx;
        e.DragPicture.Y += dy;
        // The selection frame travels only when the pressed sample belongs to the selection, the
        // case in which the press drew the frame.
        if (e.PressedSample.Selected) {
            e.DragFrame.X += dx;
            e.DragFrame.Y += dy;
            e.DragFrame.Shown = true;
        }
        e.DragLastX = x;
        e.DragLastY = y;
    } else if (e.DragState == kDragBand) {
        // The band is kept in content pixels (screen x plus the scroll in pixels), so the anchor
        // stays where it was pressed even if the view scrolls meanwhile.
        double ppt = PixelsPerTick(v.PixelsPerBar);
        int originPx = int(std::lround(arr.View.OriginTick * ppt));
        int f = x + originPx;
        int anchor = e.BandAnchorX + e.BandAnchorScroll;
        int top = std::min(e.BandAnchorY, y);
        e.BandY = e.DragFrame.Y = top;
        int width = std::abs(f - anchor);
        int frameW = width;
        // Dragging left, the band starts at the pointer and the visible frame is clipped at the
        // layout's right edge.
        if (f < anchor) {
            e.BandX = f - originPx;
            e.DragFrame.X = x;
            frameW = std::min(frameW, p.start.LayoutWidth - x);
        } else {
            // Dragging right, the band starts at the anchor in current screen coordinates while
            // the frame is clipped to 2400 pixels and to x, so its left edge never goes below 0.
            // Example: press at x 100 with no scroll, view scrolled 200 pixels, pointer at 150:
            // width 250, BandX -100, frame X 0 and W 150.
            e.BandX = anchor - originPx;
            frameW = std::min({frameW, 2400, x});
            e.DragFrame.X = x - frameW;
        }
        e.BandWidth = width;
        e.DragFrame.W = frameW;
        // Band and frame share one height, from the anchor to the pointer in either direction.
        e.BandHeight = e.DragFrame.H = std::abs(y - e.BandAnchorY);
        e.DragFrame.Shown = true;
    }
}

void ArrangementPress(Program& p, int, int shift, int x, int y, int mode) {
    Arrangement& a = p.arrangement;
    EditingState& e = a.Edit;
    const ViewGeometry& v = a.View;
    e.DragState = kDragIdle;
    // -1 in DragLastX means no sample is pressed; ArrangementMove and ArrangementRelease both test
    // it.
    e.DragLastX = e.DragLastY = e.BandAnchorX = e.BandAnchorY = -1;
    int track = rowUnder(p, y);
    // In the matrix scene the press only resets the drag state.
    if (IsSceneVisible(p, kSceneMatrix)) return;
    e.PressTick = TickAt(p, x);
    int index = -1;
    // Mode -1 lets the press pick blocks only on the special row; otherwise any row, but only
    // inside the visible bars.
    if (mode == -1) {
        if (track == kSpecialTrack) index = FindAt(p, track, e.PressTick);
    } else if (track >= 0 && x > v.ViewX && x < v.ViewX + kVisibleBars * v.PixelsPerBar) {
        index = FindAt(p, track, e.PressTick);
    }
    // Nothing under the pointer: the press anchors a rubber band and stores the scroll in pixels
    // so FollowPointer can keep the anchor fixed in the content.
    if (index < 0) {
        e.BandX = x;
        e.BandY = y;
        e.BandWidth = e.BandHeight = 0;
        e.DragFrame = DragFrameState{false, x, y, 0, 0};
        e.BandAnchorX = x;
        e.BandAnchorY = y;
        e.BandAnchorScroll = int(std::lround(v.OriginTick * PixelsPerTick(v.PixelsPerBar)));
        e.DragState = kDragBand;
        return;
    }
    PlacedSample& pe = a.Tracks[size_t(track)].Events[size_t(index)];
    BrowserState& b = p.library.Browser;
    // The browser follows the pressed block: its sample becomes current and selected, with the
    // block's cuts for pre-listening.
    b.CurrentSample = b.SelectedSample = pe.SampleNo;
    b.PreListenCutStart = pe.CutStart;
    b.PreListenCutEnd = pe.CutEnd;
    b.DraggedSample = 0;
    // Shift toggles the block's mark (-1 set, 0 clear) without starting a drag; DragLastX stays
    // -1, so the release only redraws.
    if (shift == kShift) {
        pe.Selected = pe.Selected ? 0 : -1;
        a.TrackDirty[size_t(track)] = true;
        e.DragState = kDragClickHandled;
        return;
    }
    e.DragLastX = e.PressPointX = x;
    e.DragLastY = e.PressPointY = y;
    e.PressedTrack = track;
    e.PressedIndex = index;
    // A copy: FollowPointer reads its Selected flag during the drag.
    e.PressedSample = pe;
    const double ppt = PixelsPerTick(v.PixelsPerBar);
    // DragLeft is the block's left edge in window pixels; converting it back with TickAt at the
    // release gives the drop tick.
    e.DragLeft = int(std::lround(pe.Position * ppt - v.OriginTick * ppt)) + v.ViewX;
    // The sample number is clamped into the width table; the block is its library width minus both
    // cuts in pixels, and the picture is capped at 4000 pixels.
    int width = p.library.Samples.PixelWidth[size_t(std::clamp<int>(pe.SampleNo, 0, kSampleSlots - 1))] -
                int(std::lround(pe.CutStart * ppt)) - int(std::lround(pe.CutEnd * ppt));
    BlockPicture(p, pe.SampleNo, pe.Selected != 0, std::min(width, 4000), e.DragPicture.Picture);
    e.DragPicture.W = e.DragPicture.Picture.w;
    e.DragPicture.H = e.DragPicture.Picture.h;
    // The picture stays hidden until the first move shows it, so a plain click draws nothing.
    e.DragPicture.Shown = false;
    e.DragPicture.Y = v.ViewY + track * pitch(v);
    // The picture's X is kept no further left than twenty bars off screen.
    e.DragPicture.X = std::max(e.DragLeft, -20 * v.PixelsPerBar);
    e.DragFrame.Shown = false;
    // A selected block drags the whole selection's frame along.
    if (pe.Selected) selectionFrame(p, e.DragFrame);
}

void ArrangementMove(Program& p, int button, int shift, int x, int y, int) {
    EditingState& e = p.arrangement.Edit;
    if (BrowserDragRunning(p)) return;  // the browser's drag picture follows by itself
    // Only with the left or right button held does anything follow.
    if (!(button & (kLeftButton | kRightButton))) return;
    if (e.DragState == kDragBand && e.BandAnchorX >= 0) {
        FollowPointer(p, x, y);
        return;
    }
    // Nothing was pressed, or Shift only toggled a mark: no drag.
    if (e.DragLastX < 0) return;
    e.DragState = kDragMoving;
    FollowPointer(p, x, y);
    // With Ctrl the status line shows the block's left edge as a one-based bar plus a division
    // text for each 8 ticks, rewritten only when the tick changes; e.g. kTicksPerBar + 24 shows
    // bar 2 with division text 3.
    if ((shift & kCtrl) && e.DragPicture.Shown) {
        int t = std::max(0, TickAt(p, e.DragLeft));
        if (!e.PositionShown || t != e.PositionTick) {
            const auto& div = p.screen.BarDivisionTexts;
            Textanzeige(p, "MixPos", p.Text(M_BAR) + " " + std::to_string(t / kTicksPerBar + 1) + div[size_t(t % kTicksPerBar / 8)]);
            e.PositionTick = t;
            e.PositionShown = true;
        }
    }
}

bool ReleaseChangesTracks(const Program& p, int button, int x, int y) {
    const EditingState& e = p.arrangement.Edit;
    const ViewGeometry& v = p.arrangement.View;
    // False when no sample was pressed, while the browser drags, and for a release within 2 pixels
    // of the press, which counts as a click.
    if (BrowserDragRunning(p) || e.DragLastX < 0) return false;
    if (std::abs(x - e.PressPointX) < 2 && std::abs(y - e.PressPointY) < 2) return false;  // a click
    // Dropped onto the delete area, only the left button removes.
    if (e.DropToDelete) return button == kLeftButton;
    // Otherwise the release must lie left of 2816 ticks past the view's left edge and the
    // selection frame must be showing.
    return x < v.ViewX + 2816 * PixelsPerTick(v.PixelsPerBar) && e.DragFrame.Shown;
}

ReleaseFollowUp ArrangementRelease(Program& p, int button, int shift, int x, int y, int mode) {
    ReleaseFollowUp after;
    Arrangement& a = p.arrangement;
    EditingState& e = a.Edit;
    const ViewGeometry& v = a.View;
    // A Ctrl position readout from ArrangementMove is replaced by the mix name again.
    if (e.PositionShown) {
        Textanzeige(p, "Mix", upper(p.mix.MixName));
        e.PositionShown = false;
    }
    if (BrowserDragRunning(p)) {  // the release drops the browser's sample (FinishSampleDrag)
        e.DragState = kDragIdle;
        e.DragLastX = e.DragLastY = -1;
        return after;
    }
    // No sample was pressed: the release finishes a Shift toggle, a rubber band or a plain click
    // on empty space.
    if (e.DragLastX < 0) {
        if (e.DragState == kDragClickHandled) {
            hideDragLooks(p);
            ZSpuren(p);
        } else if (e.DragState == kDragBand && (e.BandWidth > 1 || e.BandHeight > 1)) {
            // A band larger than one pixel either way selects; in mode -1 a band starting above
            // the special row is moved down onto it, keeping its height.
            int top = e.BandY, bottom = e.BandY + e.BandHeight;
            if (mode == -1 && e.BandY < specialTop(v)) {
                top = specialTop(v);
                bottom = top + e.BandHeight;
            }
            // The band's vertical centre picks its meaning: above the tracks it sets the loop
            // range on the ruler, over the tracks or special row it selects blocks, below them it
            // goes to SelSa.
            int centre = (top + bottom) / 2;
            hideDragLooks(p);
            if (centre < v.ViewY) {
                // SelTa and SelSa take coordinates relative to the layout origin and the band's
                // own BandY, not the shifted top.
                SelTa(p, shift, e.BandX - p.start.OriginX, e.BandY - p.start.OriginY, e.BandWidth, e.BandHeight);
                after.LoopSet = true;
            } else if (centre < specialTop(v) + v.TrackHeight) {
                // Shift adds to the selection; any other modifier state replaces it.
                SelectInBand(p, e.BandX, top, e.BandX + e.BandWidth, bottom, shift != kShift);
                ZSpuren(p);
            } else {
                if (SelSa(p, shift, e.BandX - p.start.OriginX, e.BandY - p.start.OriginY, e.BandWidth, e.BandHeight)) {
                    AlleSpurenNeu(p);  // the selection on the tracks went with the marks
                    ZSpuren(p);
                }
            }
        } else if (e.DragState == kDragBand) {
            // A plain click on empty space: its bar becomes the red bar, the selection goes.
            if (e.DragFrame.Y < v.ViewY + 16 * pitch(v)) {
                // DragFrame.Y still holds the press y here, so only clicks above the special row
                // set the red bar, and only for a bar on screen.
                int bar = e.PressTick / kTicksPerBar;
                if (bar >= a.FirstVisibleBar && bar < a.FirstVisibleBar + kVisibleBars) after.RedBar = bar;
                if (ClearAllSelection(p)) ZSpuren(p);
            }
            hideDragLooks(p);
        }
        e.DragState = kDragIdle;
        return after;
    }

    // The target row comes from the drag picture's top (or the pointer when the picture never
    // showed), rounded to the nearest row; a top up to 0.7 rows above the first row still lands on
    // row 0. Example with pitch 32: top ViewY - 20 gives -0.125, row 0; ViewY - 40 gives -0.75,
    // row -1.
    int top = e.DragPicture.Shown ? e.DragPicture.Y : y;
    double row = (top - v.ViewY + pitch(v) / 2.0) / pitch(v);
    int target = row > -0.7 && row < 0 ? 0 : int(std::floor(row));
    // The drop tick is read at the block's dragged left edge, not at the pointer.
    int t = TickAt(p, e.DragLeft);
    int barSnapped = SnapToBar(t);
    // Less than 2 pixels of travel counts as a click on the block.
    if (std::abs(x - e.PressPointX) < 2 && std::abs(y - e.PressPointY) < 2) {
        // A click: the pressed sample alone becomes the selection.
        ClearAllSelection(p);
        Track& tr = a.Tracks[size_t(e.PressedTrack)];
        if (e.PressedIndex >= 0 && e.PressedIndex < tr.Count) tr.Events[size_t(e.PressedIndex)].Selected = -1;
        a.TrackDirty[size_t(e.PressedTrack)] = true;
        hideDragLooks(p);
        ZSpuren(p);
        if (e.PressedTrack < kSpecialTrack) {
            // Arm the sample editor: the timer opens it over this block unless the song plays.
            p.controls.EditorTrack = e.PressedTrack;
            p.controls.EditorIndex = e.PressedIndex;
            CloseQuickControls(p);
            p.transport.EditorOpenCountdown = 1;
        }
        // The click's bar becomes the red bar only when the click lies on the regular rows right
        // of ViewX and the bar is on screen.
        if (y >= v.ViewY && y < v.ViewY + 16 * pitch(v) && x > v.ViewX) {
            int bar = e.PressTick / kTicksPerBar;
            if (bar >= a.FirstVisibleBar && bar < a.FirstVisibleBar + kVisibleBars) after.RedBar = bar;
        }
        e.DragState = kDragClickHandled;
        e.DragLastX = e.DragLastY = -1;
        return after;
    }
    // On the delete area only the left button removes the pressed block or selection; other
    // buttons just end the drag.
    if (e.DropToDelete) {
        if (button == kLeftButton) MoveOrCopy(p, 42, 0, true);
        hideDragLooks(p);
        ZSpuren(p);
    } else if (x < v.ViewX + 2816 * PixelsPerTick(v.PixelsPerBar)) {
        // Ctrl drops on the free tick (MoveOrCopy snaps it to the sixteenth), otherwise on the
        // bar; a left edge before tick 0 goes to 0. Right button or Alt copies instead of moving.
        int tick = (shift & kCtrl) ? std::max(t, 0) : t < 0 ? 0 : barSnapped;
        bool move = !(button == kRightButton || (shift & kAlt));
        MoveOrCopy(p, target, tick, move);
        hideDragLooks(p);
        ZSpuren(p);
    } else {
        // Released right of the 2816-tick limit: the drag ends without a change.
        hideDragLooks(p);
    }
    e.DragState = kDragIdle;
    e.DragLastX = e.DragLastY = -1;
    return after;
}

void EraserPress(Program& p, int, int, int x, int y) {
    // The erasing state lets EraserMove keep removing blocks while the button is held; tracks are
    // redrawn only when one went.
    p.arrangement.Edit.DragState = kDragErasing;
    if (EraseAt(p, x, y)) ZSpuren(p);
}

void EraserMove(Program& p, int, int, int x, int y) {
    if (p.arrangement.Edit.DragState == kDragErasing && EraseAt(p, x, y)) ZSpuren(p);
}

void EraserRelease(Program& p, int, int, int, int) { p.arrangement.Edit.DragState = kDragIdle; }

void ClearDragState(Program& p) {
    // A press starts with no ruler column pressed and outside the delete area.
    p.arrangement.RulerColumn = 0;
    p.arrangement.Edit.DropToDelete = false;
}

void FinishSampleDrag(Program& p) {
    // The shift state is read from the platform at the time of the release.
    if (BrowserDragRunning(p)) FinishBrowserDrag(p, p.platform.ShiftState());
}

void FinishBrowserDrag(Program& p, int shift) {
    Arrangement& a = p.arrangement;
    const DragPictureState& d = a.Edit.DragPicture;
    // Checked in order: a drop on a group button, a drop on the delete area, then a placement on
    // the tracks.
    int sample = DraggedSample(p);
    int over = p.transport.Aids.DragOverGroup;
    if (InGruppe(p, sample, 1) && d.Shown && over != kNoDropGroup) {
        // A user sample dropped onto a group button moves into that group.
        p.library.Samples.SoundGroup[size_t(sample)] = int16_t(over + 1);
        p.library.Samples.SortKey[size_t(sample)] = 0;
        p.start.LibraryChanged = true;
        SampiAus(p);
        RebuildImportOrder(p);
        sorting(p, true);
        MarkAllTracksDirty(p);
        ZSpuren(p);
        return;
    }
    if (d.Shown && a.Edit.DropToDelete) {
        a.Modified = true;
        SampiAus(p);
        RemovePlacedCopies(p, imloe(p));  // the dragged sample (or the marked ones) out of the library
        return;
    }
    bool dropped = false;
    if ((IsSceneVisible(p, kSceneHaupt) || IsSceneVisible(p, kSceneMatrix)) && d.Shown && sample > 0) {
        // The drop point is the picture's left edge at its vertical middle, so the block lands
        // where the picture was drawn; Ctrl places on the sixteenth instead of the bar.
        int x = d.X, y = d.Y + d.H / 2;
        SampiAus(p);
        if (DropSample(p, x, y, sample, (shift & kCtrl) != 0) >= 0) {
            a.Modified = true;
            dropped = true;
        }
        ZSpuren(p);
        Textanzeige(p, "Mix", upper(p.mix.MixName));
        DefaultCursor(p);
    }
    // SampiAus also runs when nothing was placed, e.g. for a drop outside the allowed scenes.
    if (!dropped) SampiAus(p);
}

}  // namespace nubo
