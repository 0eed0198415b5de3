// The sample browser: the samples of one sound group as buttons drawn like their blocks, rows
// centred and scrolled, marked by a rubber band, dragged onto the arrangement.
#include "library/browser.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/sliders.h"
#include "library/archives.h"
#include "library/sample_blocks.h"
#include "library/sample_names.h"
#include "library/sorting.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/name_lines.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

BrowserState& br(Program& p) { return p.library.Browser; }

// For example, a LayoutDivisor of 20 gives 6 pixels. A divisor of 0 or less falls back to 6.
int gapOf(const Program& p) { return p.start.LayoutDivisor > 0 ? 120 / p.start.LayoutDivisor : 6; }
int buttonWidth(const Program& p, int sample) {
    // Buttons are never wider than 14 bars at the current bar width.
    return std::min(p.library.Samples.PixelWidth[size_t(sample)], 14 * p.screen.PixelsPerBar);
}

// The samples of a group in the order shown.
std::vector<int> groupSamples(const Program& p, int group) {
    const Library& lib = p.library;
    // Maps a group to its block in the display order. Group 10 uses block 18, groups above 10 use
    // their own number, and the rest add 1: group 0 uses block 1 and group 9 uses block 10. The
    // samples are the positions after the previous block's end up to this block's end.
    int b = group == 10 ? 18 : group > 10 ? group : group + 1;
    std::vector<int> out;
    if (b < 1 || b > kListBlocks) return out;
    int first = lib.GroupListEnd[size_t(b - 1)] + 1, last = lib.GroupListEnd[size_t(b)];
    for (int pos = first; pos <= last && pos < int(lib.DisplayOrder.size()); ++pos) {
        int n = lib.DisplayOrder[size_t(pos)];
        // Only numbers from 1 to kSampleSlots - 1 are kept.
        if (n > 0 && n < kSampleSlots) out.push_back(n);
    }
    // Under import sort, group 9 is shown in reverse order.
    if (lib.SortMode == kSortImport && group == 9) std::reverse(out.begin(), out.end());
    return out;
}

void drawButton(Program& p, const BrowserButton& b) {
    const BrowserState& s = p.library.Browser;
    // A button is drawn selected when it is marked, or when it is the current sample and
    // ShowCurrentMarked is set.
    bool sel = b.Marked || (b.Sample == s.CurrentSample && s.ShowCurrentMarked);
    SampleToHdc(p, b.Sample, sel);
    const Image* surface = p.arrangement.View.BlockSurface;
    // SampleToHdc renders into BlockSurface, and that surface is copied to the button's place in
    // window coordinates. Nothing is drawn when there is no surface.
    if (!surface) return;
    Blit(p.platform.Picture(), b.X + p.start.OriginX, b.Y + p.start.OriginY, buttonWidth(p, b.Sample),
         p.screen.TrackHeight, *surface, 0, 0);
}

int hitButton(const Program& p, int x, int y) {
    const BrowserState& s = p.library.Browser;
    for (int i = 0; i < s.ButtonCount; ++i) {
        const BrowserButton& b = s.PageButtons[size_t(i)];
        // Edges count as inside, and the first button hit wins.
        if (x >= b.X && x <= b.X + buttonWidth(p, b.Sample) && y >= b.Y && y <= b.Y + p.screen.TrackHeight) return i;
    }
    return -1;
}

void setSliderFromRow(Program& p) {
    BrowserState& s = br(p);
    int range = s.RowCount - 4;
    // The slider runs opposite to the rows. For example, RowCount 10 gives range 6, and FirstRow 3
    // gives v = 16384 and a slider value of 16383. Row 6 gives 32768, which is clamped to 0.
    int v = range > 0 ? int(std::nearbyint(s.FirstRow * 32768.0 / range)) : 0;
    SetSliderAndState(p, R_VSCROLL, std::max(0, 32767 - v));
}

}  // namespace

void ResetBrowserList(Program& p) {
    BrowserState& s = br(p);
    s.FirstRow = s.PendingFirstRow = 0;
    s.RowCount = 1;
    s.ButtonCount = 0;
    s.MoreRows = false;
    s.MarksValid = false;
    // Clearing the page buttons also drops their marks.
    for (BrowserButton& b : s.PageButtons) b = BrowserButton{};
}

void ResetBrowserScroll(Program& p) {
    br(p).FirstRow = br(p).PendingFirstRow = 0;
    SetSliderAndState(p, R_VSCROLL, 32767);
}

void SButt(Program& p, int group) {
    // Only groups 0–19 are shown. While the sound scene is visible, the browser area is first
    // covered with slot picture 1, so buttons from the old page disappear.
    if (group < 0 || group >= 20) return;
    if (IsSceneVisible(p, kSceneSound)) {
        const auto& c = p.screen.Objects[P_BROWSER].Coords;
        BitB(p, c[0], c[1], c[8], c[9], SlotPicture(p, 1), c[2], c[3]);
    }
    ShowGroupPage(p, group);
}

void ShowGroupPage(Program& p, int group) {
    BrowserState& s = br(p);
    p.library.BrowserGroup = group;
    if (!IsSceneVisible(p, kSceneSound)) return;
    // Marks belong to the row they were made on. Scrolling to another row clears them.
    if (s.MarksValid && s.FirstRow != s.MarkRow) ClearMarks(p);
    const auto& area = p.screen.Objects[P_BUTTONS].Coords;
    const int left = area[0], top = area[1], right = area[0] + area[8];
    const int gap = gapOf(p), height = p.screen.TrackHeight;
    std::vector<int> samples = groupSamples(p, group);

    // Measuring pass: the rows and the offset that centres each.
    std::vector<int> offsets;
    int x = left;
    // Buttons with no pixel width are skipped in both passes, so the rows match.
    for (int n : samples) {
        if (p.library.Samples.PixelWidth[size_t(n)] <= 0) continue;
        int w = buttonWidth(p, n);
        if (x > left && x + w > right) {
            // Each row's offset is half of what is left on that row. For example, with left 0,
            // right 1000, gap 6 and buttons 300 wide, x is 918 after three buttons. The fourth
            // breaks the row, giving (1000 - 918 - 6) / 2 = 38.
            offsets.push_back(std::max(0, (right - x - gap) / 2));
            x = left;
        }
        x += w + gap;
    }
    if (x > left) offsets.push_back(std::max(0, (right - x - gap) / 2));
    // RowCount is at least 1, and offsets gets one entry so that indexing it is always possible.
    s.RowCount = std::max(1, int(offsets.size()));
    if (offsets.empty()) offsets.push_back(0);
    // The slider step depends on RowCount, so it is set again every time the page is laid out.
    ReglerSetAdderOf(p, R_VSCROLL, BrowserScrollStep(p));
    if (IsSceneVisible(p, kSceneHaupt)) ReglerSetAdderOf(p, R_HSCROLL, 667);

    // Placing pass: the rows from FirstRow on, at most six.
    s.MoreRows = false;
    int k = 0, row = 0, y = top;
    x = left;  // without the row's offset, so rows break as measured
    for (int n : samples) {
        if (p.library.Samples.PixelWidth[size_t(n)] < 1) continue;
        int w = buttonWidth(p, n);
        if (x > left && x + w > right) {
            // y advances only for rows that are shown, so the first shown row sits at top.
            if (row >= s.FirstRow) y += height + gap;
            ++row;
            x = left;
            // Up to six rows, FirstRow through FirstRow + 5, are placed. Reaching the seventh
            // stops the pass and sets MoreRows.
            if (row > s.FirstRow + 5) {
                s.MoreRows = true;
                break;
            }
        }
        // Buttons beyond the capacity of PageButtons are not placed.
        if (row >= s.FirstRow && k < int(s.PageButtons.size())) {
            BrowserButton& b = s.PageButtons[size_t(k)];
            // A mark survives only when the same sample lands on the same button index.
            int marked = b.Sample == n ? b.Marked : 0;
            // The row index is clamped to the offsets that were measured.
            b = BrowserButton{n, x + offsets[size_t(std::min<size_t>(size_t(row), offsets.size() - 1))], y, marked};
            drawButton(p, b);
            ++k;
        }
        x += w + gap;
    }
    s.ButtonCount = k;
    // A FirstRow past the last row reached is pulled back to that row.
    if (row < s.FirstRow) s.FirstRow = row;
    const auto& c = p.screen.Objects[P_BROWSER].Coords;
    InvalMale(p, c[0], c[1], c[8], c[9]);
}

int BrowserScrollStep(const Program& p) {
    // 131068 is 4 × 32767. For example, 4 rows give a step of 32767 and 10 rows give 13107.
    return int(std::nearbyint(131068.0 / std::max(1, p.library.Browser.RowCount)));
}

void SetVScroll(Program& p) {
    BrowserState& s = br(p);
    // Syncing the pending row first keeps ApplyPendingBrowserRow from undoing this change.
    s.PendingFirstRow = s.FirstRow;
    setSliderFromRow(p);
    SButt(p, p.library.BrowserGroup);
}

void BrowserRowStep(Program& p, int delta) {
    BrowserState& s = br(p);
    if (delta < 0) {
        s.FirstRow = std::max(0, s.FirstRow - 1);
    } else if (s.RowCount < 6) {
        s.FirstRow = 0;
    } else if (s.FirstRow < s.RowCount - 4) {
        ++s.FirstRow;
    }
    SetVScroll(p);
}

void ScrollUp(Program& p) {
    BrowserRowStep(p, -1);
}

void ScrollDown(Program& p) {
    BrowserRowStep(p, 1);
}

bool ApplyPendingBrowserRow(Program& p) {
    BrowserState& s = br(p);
    // Returns whether the row changed, after applying the row the slider asked for and redrawing.
    if (s.PendingFirstRow == s.FirstRow) return false;
    s.FirstRow = s.PendingFirstRow;
    SButt(p, p.library.BrowserGroup);
    return true;
}

int CurrentSample(const Program& p) { return p.library.Browser.CurrentSample; }

void PreListenCuts(const Program& p, int& cutStart, int& cutEnd) {
    cutStart = p.library.Browser.PreListenCutStart;
    cutEnd = p.library.Browser.PreListenCutEnd;
}

bool BrowserDragRunning(const Program& p) { return p.library.Browser.DragRunning; }
int DraggedSample(const Program& p) { return p.library.Browser.DraggedSample; }

std::string BrowserHelpText(Program& p, int x, int y) {
    int i = hitButton(p, x, y);
    if (i < 0) return "";
    int n = br(p).PageButtons[size_t(i)].Sample;
    const SampleTable& t = p.library.Samples;
    // The user's own samples (files and studio results) are named; the library's loops carry
    // their names on their buttons and get the browser's own help.
    int16_t source = t.Source[size_t(n)];
    std::string text = t.Name[size_t(n)] + "\r" + t.Name2[size_t(n)];
    // Only sources 10 and kSourceFile get a balloon, and only when Name, the separator and Name2
    // together exceed 10 bytes.
    if ((source != 10 && source != kSourceFile) || text.size() <= 10) return "";
    if (t.Name2[size_t(n)].empty()) return t.Name[size_t(n)];
    // The balloon names a take's file or an import's folder in full, unless the layout is too
    // narrow for it: then by the folder's own name.
    const FontRecord& r = p.screen.BalloonFont;
    // Uses the layout's balloon font. When none is set, it falls back to a size taken from the
    // layout height, at least 11.
    const FontSpec font = r.Name.empty() || r.Size <= 0
                              ? FontSpec{"Liberation Sans", std::max(11, p.start.LayoutHeight / 70)}
                              : FontSpec{r.Name, r.Size, r.Bold};
    return t.Name[size_t(n)] + "\r" + FittedNameLine(t.Name2[size_t(n)], [&](const std::string& line) {
               // A line fits when its measured width plus 16 is within the layout width.
               return p.platform.MeasureText(line, font) + 16 <= p.start.LayoutWidth;
           });
}


void ClearMarks(Program& p) {
    BrowserState& s = br(p);
    for (BrowserButton& b : s.PageButtons) b.Marked = 0;
    s.MarksValid = false;
}

bool BrowserHasMarks(Program& p) { return br(p).MarksValid; }

void ClearMarksAndRedraw(Program& p) {
    ClearMarks(p);
    SButt(p, p.library.BrowserGroup);
}

void ClearBrowserSelection(Program& p) { br(p).SelectedSample = 0; }
int BrowserSelectedSample(Program& p) { return br(p).SelectedSample; }

int SampleKlick(Program& p, int button, int, int x, int y) {
    BrowserState& s = br(p);
    if (!IsSceneVisible(p, kSceneSound)) return 0;
    int i = hitButton(p, x, y);
    if (i < 0) return 0;
    const BrowserButton& b = s.PageButtons[size_t(i)];
    // Any hit makes the sample current and selected, and clears its pre-listen cuts.
    s.CurrentSample = s.SelectedSample = p.library.BrowserSample = b.Sample;
    s.PreListenCutStart = s.PreListenCutEnd = 0;
    // Erase mode applies only to samples in range 1. The page is redrawn to show the sample
    // marked.
    if (InGruppe(p, b.Sample, 1) && p.screen.EraseMode) {
        s.ShowCurrentMarked = true;
        SButt(p, p.library.BrowserGroup);
        return kSampleKlickErase;
    }
    // A right click only marks the sample as current. The caller opens the menu.
    if (button == kRightButton) {
        s.ShowCurrentMarked = true;
        return kSampleKlickMenu;
    }
    // Pressing a marked button drags all marked buttons. The frame is their bounding box, 2 pixels
    // larger on each side, in window coordinates.
    if (b.Marked) {
        int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, bottom = INT32_MIN;
        for (int k = 0; k < s.ButtonCount; ++k) {
            const BrowserButton& m = s.PageButtons[size_t(k)];
            if (!m.Marked) continue;
            l = std::min(l, m.X);
            t = std::min(t, m.Y);
            r = std::max(r, m.X + p.library.Samples.PixelWidth[size_t(m.Sample)]);
            bottom = std::max(bottom, m.Y + p.screen.TrackHeight);
        }
        s.MultiDrag = true;
        s.MultiX = l - 2 + p.start.OriginX;
        s.MultiY = t - 2 + p.start.OriginY;
        s.MultiW = r - l + 4;
        s.MultiH = bottom - t + 4;
    }
    // A left click that starts a drag returns -1. A miss, or a hidden sound scene, returns 0.
    StartSampleDrag(p, i);
    return -1;
}

void StartSampleDrag(Program& p, int i) {
    BrowserState& s = br(p);
    if (i < 0 || i >= s.ButtonCount) return;
    const BrowserButton& b = s.PageButtons[size_t(i)];
    DragPictureState& d = p.arrangement.Edit.DragPicture;
    s.DraggedSample = b.Sample;
    // The drag picture is rendered at most 5000 pixels wide.
    BlockPicture(p, b.Sample, s.MultiDrag, std::min(p.library.Samples.PixelWidth[size_t(b.Sample)], 5000), d.Picture);
    d.W = d.Picture.w;
    d.H = d.Picture.h;
    d.X = s.DragStartX = b.X + p.start.OriginX;
    d.Y = s.DragStartY = b.Y + p.start.OriginY;
    // The press position is kept so that MoveBrowserDrag can offset the picture by the pointer's
    // movement.
    d.Shown = false;  // it appears once the pointer moves
    s.DragPressX = p.screen.PointerPosX;
    s.DragPressY = p.screen.PointerPosY;
    s.DragRunning = true;
    p.screen.SampleDragArmed = true;
}

void MoveBrowserDrag(Program& p) {
    BrowserState& s = br(p);
    if (!s.DragRunning) return;
    EditingState& e = p.arrangement.Edit;
    int dx = p.screen.PointerPosX - s.DragPressX, dy = p.screen.PointerPosY - s.DragPressY;
    // Nothing is shown until the pointer leaves the press position. After that, each move places
    // the picture by the distance from the press point.
    if (!e.DragPicture.Shown && dx == 0 && dy == 0) return;  // a drag from the first pixel moved
    e.DragPicture.X = s.DragStartX + dx;
    e.DragPicture.Y = s.DragStartY + dy;
    e.DragPicture.Shown = true;
    if (s.MultiDrag) {
        e.DragFrame = DragFrameState{true, s.MultiX + dx, s.MultiY + dy, s.MultiW, s.MultiH};
        p.screen.DragFrameVisible = true;
    }
    // The whole picture is invalidated, since the old and new drag positions can be anywhere.
    p.platform.Invalidate(p.platform.Picture().bounds());
}

void SampiAus(Program& p) {
    BrowserState& s = br(p);
    EditingState& e = p.arrangement.Edit;
    // The screen is redrawn only when the drag picture was visible.
    if (e.DragPicture.Shown) {
        e.DragPicture.Shown = false;
        e.DragFrame.Shown = false;
        p.screen.DragFrameVisible = false;
        p.platform.Invalidate(p.platform.Picture().bounds());
    }
    s.DragRunning = false;
    s.MultiDrag = false;
    p.screen.SampleDragArmed = false;
}

bool DragPictureShown(Program& p) { return p.arrangement.Edit.DragPicture.Shown; }

void EndBrowserDrag(Program& p) {
    // Ends the drag only when one is running or its picture is still shown.
    if (BrowserDragRunning(p) || DragPictureShown(p)) SampiAus(p);
}

bool SelSa(Program& p, int shift, int x, int y, int width, int height) {
    BrowserState& s = br(p);
    if (!IsSceneVisible(p, kSceneSound)) return false;
    // Without shift, a new rubber band replaces the old marks. With shift, it adds to them.
    if (shift != kShift) ClearMarks(p);
    auto inside = [&](int px, int py) { return x <= px && px <= x + width && y <= py && py < y + height; };
    const int h = p.screen.TrackHeight;
    for (int i = 0; i < s.ButtonCount; ++i) {
        BrowserButton& b = s.PageButtons[size_t(i)];
        int w = p.library.Samples.PixelWidth[size_t(b.Sample)];
        // A button is hit when one of its corners or side midpoints lies in the band. It is also
        // hit when the band's left edge lies strictly inside the button while its top or bottom
        // edge lies in the band's height.
        bool hit = inside(b.X, b.Y) || inside(b.X + w, b.Y) || inside(b.X, b.Y + h) || inside(b.X + w, b.Y + h) ||
                   inside(b.X, b.Y + h / 2) || inside(b.X + w, b.Y + h / 2) ||
                   (x > b.X && x < b.X + w &&
                    ((b.Y >= y && b.Y < y + height) || (b.Y + h >= y && b.Y + h < y + height)));
        if (!hit) continue;
        b.Marked = 1;
        s.MarksValid = true;
        // MarkRow records the row the marks were made on, for ShowGroupPage.
        s.MarkRow = s.FirstRow;
    }
    SButt(p, p.library.BrowserGroup);
    // Marking samples clears the selection of events on all 16 tracks.
    for (int t = 0; t < 16; ++t) {
        Track& tr = p.arrangement.Tracks[size_t(t)];
        for (int k = 0; k < tr.Count; ++k) tr.Events[size_t(k)].Selected = 0;
    }
    return true;
}

std::vector<std::string> SampleMenuItems(const Program& p) {
    // The first four items are the sort modes, in the same order as the modes in ShowSampleMenu.
    std::vector<std::string> items = {p.Text(M_SORT_IMPORT), p.Text(M_SORT_ALPHA), p.Text(M_SORT_HARM), p.Text(M_SORT_LENGTH)};
    int n = p.library.Browser.CurrentSample;
    // Only samples in range 1 or 2 get the name item and a second item. Its text depends on
    // whether Name2 is 251 bytes or longer, or the file path contains "recsav" in either case.
    if (InGruppe(p, n, 1) || InGruppe(p, n, 2)) {
        const SampleTable& t = p.library.Samples;
        items.push_back(p.Text(M_SAMPLE_NAME));
        bool recording = t.FilePath[size_t(n)].find("recsav") != std::string::npos ||
                         t.FilePath[size_t(n)].find("RECSAV") != std::string::npos;
        items.push_back(p.Text(t.Name2[size_t(n)].size() >= 251 || recording ? 163 : 110));
    }
    return items;
}

int ShowSampleMenu(Program& p, int x, int y) {
    SButt(p, p.library.BrowserGroup);
    static const int modes[] = {kSortImport, kSortAlphabetical, kSortHarmonic, kSortLength};
    // A sort mode not in the list gives 4, and then no item is checked.
    int checked = int(std::find(std::begin(modes), std::end(modes), p.library.SortMode) - std::begin(modes));
    int choice = p.dialogs.PopupMenu(SampleMenuItems(p), x, y, checked < 4 ? checked : -1);
    if (choice >= 0 && choice < 4) ChooseSortMode(p, modes[choice]);
    // Sort choices are applied here. Only rename and delete go back to the caller, and every other
    // choice gives -1.
    return choice == kSampleMenuRename || choice == kSampleMenuDelete ? choice : -1;
}

// The scroll slider (object 5) asks for a first row; the timer applies it.
void BrowserSliderMoved(Program& p, int value) {
    BrowserState& l = p.library.Browser;
    // Reverses setSliderFromRow. For example, RowCount 10 and value 16383 give 6 × 16384 / 32767 ≈
    // 3.0, so row 3. With fewer than six rows, the row is always 0.
    l.PendingFirstRow = l.RowCount < 6 ? 0 : int(std::nearbyint((l.RowCount - 4) * (32767.0 - value) / 32767.0));
}

}  // namespace nubo
