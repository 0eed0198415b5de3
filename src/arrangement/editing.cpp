/*
 * Turns pointer positions on the arrangement into tracks and ticks, and edits placed samples with
 * them: dropping, erasing, band selection, and moving or copying one sample or a whole selection
 * across tracks. A selection can also pass through a clipboard file in the program's temporary
 * folder. WriteClipboard writes a count and then fixed 28-byte little-endian records, with
 * positions relative to the earliest selected one. PasteClipboardBytes reads them back relative to
 * a chosen track and tick. WriteClipboard also stores the top selected track in Edit.ClipTopTrack,
 * which PasteSelection uses as its track base.
 */
#include "arrangement/editing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "arrangement/tracks.h"
#include "platform/files.h"
#include "program/program.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

// Vertical distance from one track row to the next; RowAt and SelectInBand divide by it to turn a
// y into a row.
int pitch(const Program& p) { return p.arrangement.View.TrackHeight + p.arrangement.View.TrackGap; }

// Merges shifted records into a track: both in position order; a shifted record replaces an
// existing one on the same tick; at most 2500 records.
void mergeInto(Program& p, int track, const std::vector<PlacedSample>& shifted) {
    Track& t = p.arrangement.Tracks[size_t(track)];
    std::vector<PlacedSample> merged;
    merged.reserve(size_t(t.Count) + shifted.size());
    size_t a = 0, b = 0;
    // The merge also stops once kMaxPlaced records are taken, so whatever is left in either list
    // is dropped.
    while ((a < size_t(t.Count) || b < shifted.size()) && merged.size() < size_t(kMaxPlaced)) {
        if (b >= shifted.size() || (a < size_t(t.Count) && t.Events[a].Position < shifted[b].Position)) {
            merged.push_back(t.Events[a++]);
        } else {
            if (a < size_t(t.Count) && t.Events[a].Position == shifted[b].Position) ++a;  // replaced
            merged.push_back(shifted[b++]);
        }
    }
    std::copy(merged.begin(), merged.end(), t.Events.begin());
    t.Count = int32_t(merged.size());
    // An empty record after the last one closes the list, so Events holds one slot more than
    // kMaxPlaced.
    t.Events[size_t(t.Count)] = PlacedSample{};
    p.arrangement.TrackDirty[size_t(track)] = true;
    p.arrangement.Modified = true;
}

// Sorts a sample number into one of four classes by range: 10200 gives 1, 8000 gives 2, 5000 gives
// 3, and 1999 or 13000 give 0.
int clipClass(int n) {
    if (n <= 1999 || n >= 13000) return 0;
    if (n >= 10200 && n <= 12999) return 1;
    if (n >= 7200 && n <= 10199) return 2;
    return 3;
}

// Little-endian writers and readers for the clipboard records; get16 sign-extends through int16_t.
void put16(std::vector<uint8_t>& b, int v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void put32(std::vector<uint8_t>& b, int64_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i))); }
int32_t get32(const uint8_t* p) { return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
int16_t get16(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

// Bytes per clipboard record: class 2, track 4, index 4, relative position 4, sample 2, CutStart
// 4, CutEnd 4, Volume 2, Selected 2, which puts the fields the reader uses at offsets 2, 10, 14,
// 16, 20, 24 and 26.
constexpr size_t kClipRecord = 28;

}  // namespace

// Pixels right of ViewX divided by pixels per tick, plus the tick where the first visible bar
// starts, rounded to the nearest tick.
int TickAt(const Program& p, int x) {
    return int(std::nearbyint((x - p.arrangement.View.ViewX) / PixelsPerTick(p.arrangement.View.PixelsPerBar) + BarTick(p.arrangement.FirstVisibleBar)));
}

// Fractional row under y: 0.0 is the top of the first row, 1.5 is half a pitch into the second.
double RowAt(const Program& p, int y) { return double(y - p.arrangement.View.ViewY) / pitch(p); }

void MoveOrCopy(Program& p, int targetTrack, int targetTick, bool move) {
    Arrangement& a = p.arrangement;
    EditingState& e = a.Edit;
    // Rounds to the nearest multiple of 8, with halves going up: 11 gives 8, 12 and 13 give 16,
    // and -3 gives 0.
    int s = (targetTick + 4) & ~7;
    if (e.PressedTrack < 0 || e.PressedTrack >= kTrackCount) return;
    // The max keeps the read in bounds when no index was pressed; group still checks the real
    // index.
    const PlacedSample& pressedNow = a.Tracks[size_t(e.PressedTrack)].Events[size_t(std::max(0, e.PressedIndex))];
    bool group = e.PressedIndex >= 0 && e.PressedIndex < a.Tracks[size_t(e.PressedTrack)].Count &&
                 pressedNow.Selected != 0;
    // A single sample clears the selections on the regular tracks and places one new record at the
    // rounded tick, with the pressed sample's cuts and volume, left selected.
    if (!group) {
        for (int t = 0; t < kSpecialTrack; ++t) ClearSelection(p, t);
        if (move) RemoveAt(p, e.PressedTrack, e.PressedIndex);
        int i = PlaceSample(p, targetTrack, s, e.PressedSample.SampleNo);
        if (i >= 0) {
            PlacedSample& placed = a.Tracks[size_t(targetTrack)].Events[size_t(i)];
            placed.CutStart = e.PressedSample.CutStart;
            placed.CutEnd = e.PressedSample.CutEnd;
            placed.Volume = e.PressedSample.Volume;
            placed.Selected = -1;
        }
        return;
    }
    // Every selected record moves by the same tick offset and track shift as the pressed one, so
    // the group keeps its shape.
    int offset = s - e.PressedSample.Position;
    int shift = targetTrack - e.PressedTrack;
    for (int step = 0; step < kSpecialTrack; ++step) {
        // Sources on the far side of the shift go first, so records already merged into a track
        // are not taken again as selected and shifted twice.
        int k = shift > 0 ? kSpecialTrack - 1 - step : step;
        Track& src = a.Tracks[size_t(k)];
        if (src.Count == 0) continue;
        int r = k + shift;
        std::vector<PlacedSample> kept, shifted;
        for (int i = 0; i < src.Count; ++i) {
            const PlacedSample& rec = src.Events[size_t(i)];
            if (rec.Selected) shifted.push_back(rec);
            else kept.push_back(rec);
        }
        if (shifted.empty()) continue;
        // Since k stays below kSpecialTrack, r could only equal kSpecialTrack with shift 0, which
        // makes r equal k; so a group lands only on a regular track.
        bool reachable = r >= 0 && r <= kSpecialTrack && ((k != kSpecialTrack && r != kSpecialTrack) || shift == 0);
        if (reachable) {
            std::vector<PlacedSample> moved;
            for (PlacedSample rec : shifted) {
                rec.Position += offset;
                // A move drops records that would fall before tick 0 or after 127999; a copy drops
                // only those before 0.
                if (move ? (rec.Position < 0 || rec.Position > 127999) : rec.Position < 0) continue;
                moved.push_back(rec);
            }
            if (move) {
                std::copy(kept.begin(), kept.end(), src.Events.begin());
                src.Count = int32_t(kept.size());
                src.Events[size_t(src.Count)] = PlacedSample{};
            } else {
                // A copy keeps the originals but clears their selection, so only the copies stay
                // selected.
                for (int i = 0; i < src.Count; ++i) src.Events[size_t(i)].Selected = 0;
            }
            a.TrackDirty[size_t(k)] = true;
            a.Modified = true;
            mergeInto(p, r, moved);
        } else if (move) {
            std::copy(kept.begin(), kept.end(), src.Events.begin());
            src.Count = int32_t(kept.size());
            src.Events[size_t(src.Count)] = PlacedSample{};
            a.TrackDirty[size_t(k)] = true;
            a.Modified = true;
        }
    }
}

void SelectInBand(Program& p, int x1, int y1, int x2, int y2, bool clearFirst) {
    Arrangement& a = p.arrangement;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Adding the gap makes a band that starts within TrackGap of the next row begin at that row;
    // both ends are clamped to rows 0 to kSpecialTrack.
    int first = std::clamp(int(std::floor(double(y1 + a.View.TrackGap - a.View.ViewY) / pitch(p))), 0, kSpecialTrack);
    int last = std::clamp(int(std::floor(double(y2 - a.View.ViewY) / pitch(p))), 0, kSpecialTrack);
    int h = TickAt(p, x1), g = TickAt(p, x2);
    if (clearFirst)
        for (int t = 0; t < kSpecialTrack; ++t) ClearSelection(p, t);
    for (int t = first; t <= last; ++t) {
        Track& tr = a.Tracks[size_t(t)];
        for (int i = 0; i < tr.Count; ++i) {
            PlacedSample& rec = tr.Events[size_t(i)];
            int j = rec.Position;
            int end = j + PlacedLengthTicks(p, t, i) + rec.CutStart;  // Position + width - CutEnd
            // Ends are clipped to the next record's start, so a sample running under a later one
            // does not reach into the band.
            if (i + 1 < tr.Count) end = std::min(end, tr.Events[size_t(i) + 1].Position);
            // A record is selected when its start or its end lies inside the band's ticks, or when
            // it spans the whole band.
            if ((j >= h && j <= g) || (end >= h && end <= g) || (j <= h && end >= g)) rec.Selected = -1;
        }
        a.TrackDirty[size_t(t)] = true;
    }
}

int DropSample(Program& p, int x, int y, int sample, bool fine) {
    double e = RowAt(p, y);
    // Rows -0.7 to 0 count as track 0 and rows 16.5 to 17.2 as 16; for example, 17.1 would floor
    // to 17 but lands on 16.
    if (e > -0.7 && e < 0) e = 0;
    if (e > 16.5 && e < 17.2) e = 16;
    int track = int(std::floor(e));
    if (IsSceneVisible(p, kSceneMatrix) && track != kSpecialTrack) return -1;  // the matrix takes only its own track
    int tick = TickAt(p, x);
    // A fine drop rounds to the nearest 8 ticks, as MoveOrCopy does; any other drop snaps to a
    // bar.
    int at = fine ? (tick + 4) & ~7 : SnapToBar(tick);
    return PlaceSample(p, track, at, sample);
}

bool EraseAt(Program& p, int x, int y) {
    double e = RowAt(p, y);
    // A narrower tolerance than DropSample: only rows -0.3 to 0 count as track 0.
    if (e > -0.3 && e < 0) e = 0;
    int track = int(std::floor(e));
    if (track < 0 || track >= kTrackCount) return false;
    int i = FindAt(p, track, TickAt(p, x));
    return i >= 0 && RemoveAt(p, track, i);
}

bool WriteClipboard(Program& p, const std::string& name) {
    Arrangement& a = p.arrangement;
    int count = 0, earliest = INT32_MAX, top = -1;
    for (int t = 0; t < kSpecialTrack; ++t) {
        const Track& tr = a.Tracks[size_t(t)];
        for (int i = 0; i < tr.Count; ++i) {
            const PlacedSample& rec = tr.Events[size_t(i)];
            // Negative positions are skipped in both passes, so the count written matches the
            // records that follow.
            if (!rec.Selected || rec.Position < 0) continue;
            ++count;
            earliest = std::min(earliest, rec.Position);
            if (top < 0) top = t;
        }
    }
    // With nothing selected, ClipTopTrack keeps its old value and the file holds only a zero
    // count.
    if (top >= 0) a.Edit.ClipTopTrack = top;
    std::vector<uint8_t> b;
    put32(b, count);
    for (int t = 0; t < kSpecialTrack; ++t) {
        const Track& tr = a.Tracks[size_t(t)];
        for (int i = 0; i < tr.Count; ++i) {
            const PlacedSample& rec = tr.Events[size_t(i)];
            if (!rec.Selected || rec.Position < 0) continue;
            put16(b, clipClass(rec.SampleNo));
            put32(b, t);
            put32(b, i);
            // Positions are relative to the earliest selected record: records at 1600 and 2400 are
            // written as 0 and 800.
            put32(b, rec.Position - earliest);
            put16(b, rec.SampleNo);
            put32(b, rec.CutStart);
            put32(b, rec.CutEnd);
            put16(b, rec.Volume);
            put16(b, rec.Selected);
        }
    }
    // Without a temporary folder nothing is written, and the function returns false.
    if (p.start.TempDir.empty()) return false;
    return WriteFileAtomically(p.start.TempDir + name, b.data(), b.size(), FileAccess::Private);
}

void CutSelection(Program& p, const std::string& name) {
    WriteClipboard(p, name);
    DeleteSelected(p);
}

void PasteClipboard(Program& p, const std::string& name, int trackBase, int tickBase, bool deleteAfter) {
    std::vector<uint8_t> b;
    std::string path = p.start.TempDir + name;
    // A missing temporary folder or a failed read pastes nothing and deletes nothing.
    if (p.start.TempDir.empty() || !ReadWholeFile(path, b, 64 << 20)) return;
    PasteClipboardBytes(p, b.data(), b.size(), trackBase, tickBase);
    if (deleteAfter) RemoveFile(path);
}

void PasteClipboardBytes(Program& p, const uint8_t* data, size_t size, int trackBase, int tickBase) {
    if (size < 4) return;
    int32_t n = get32(data);
    // A damaged count pastes what the bytes really hold.
    size_t records = std::min<size_t>(size_t(std::max(0, n)), (size - 4) / kClipRecord);
    int firstTrack = 0;
    for (size_t r = 0; r < records; ++r) {
        const uint8_t* rec = data + 4 + r * kClipRecord;
        int track = get32(rec + 2);
        if (r == 0) firstTrack = track;
        // The first record lands on trackBase and the others keep their distance from it; int64
        // keeps the sums from overflowing on damaged values.
        int64_t newTrack = int64_t(track) + trackBase - firstTrack;
        int64_t pos = int64_t(get32(rec + 10)) + tickBase;
        // Records 64 or more ticks before 0, past the last placeable tick or off the tracks are
        // skipped; the rest of the range from -63 to -1 is pulled to 0.
        if (pos <= -64 || newTrack < 0 || newTrack >= kTrackCount || pos > kLastPlaceableTick) continue;
        if (pos < 0) pos = 0;
        int sample = get16(rec + 14);
        int i = PlaceSample(p, int(newTrack), int(pos), sample);
        if (i < 0) continue;
        Track& t = p.arrangement.Tracks[size_t(newTrack)];
        PlacedSample& placed = t.Events[size_t(i)];
        placed.CutStart = get32(rec + 16);
        placed.CutEnd = get32(rec + 20);
        placed.Volume = get16(rec + 24);
        // Any nonzero stored flag becomes -1, the value the selection code itself sets.
        placed.Selected = get16(rec + 26) ? -1 : 0;
        // The grid rounding may not move pasted samples: they keep their exact copied place,
        // unless that would break the track's order.
        bool orderKept = (i == 0 || t.Events[size_t(i) - 1].Position < pos) &&
                         (i + 1 >= t.Count || t.Events[size_t(i) + 1].Position > pos);
        if (orderKept) placed.Position = int32_t(pos);
    }
    // Every track is marked dirty, since pasted records may land on any of them.
    MarkAllTracksDirty(p);
    p.arrangement.Modified = true;
}

// The editing keys.
void SelectAllPlaced(Program& p) { SelectAll(p); }
void ClearPlacedSelection(Program& p) { ClearAllSelection(p); }
void CutSelection(Program& p) { CutSelection(p, "seltemp"); }
void CopySelection(Program& p) { WriteClipboard(p, "seltemp"); }
void PasteSelection(Program& p) {
    // Pastes back onto the top track the selection was copied from, at the start of RedBar's bar,
    // and keeps the file for further pastes.
    PasteClipboard(p, "seltemp", p.arrangement.Edit.ClipTopTrack, p.transport.RedBar * kTicksPerBar, false);
}
void DeleteSelectedPlaced(Program& p) { DeleteSelected(p); }

}  // namespace nubo
