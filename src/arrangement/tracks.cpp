/*
 * Keeps each track's placed samples in a fixed array whose first Count entries are sorted by
 * Position, followed by an entry with Position -1 that ends the list. PlaceSample inserts by
 * binary search and shifts the tail, end mark included, one slot right; RemoveAt shifts it left;
 * both mark the track dirty and the arrangement modified. The special track takes only samples of
 * number range 2, and those go nowhere else. Lookups find a block by exact start or by the extent
 * that holds a tick; ClearAllSelection, SelectAll and DeleteSelected cover only the tracks below
 * the special one.
 */
#include "arrangement/tracks.h"

#include <algorithm>

#include "arrangement/view.h"
#include "program/program.h"

namespace nubo {

namespace {

bool validTrack(int track) { return track >= 0 && track < kTrackCount; }

// Samples 7200-10199 (number range 2) belong to the special track and nowhere else.
bool specialSample(const Program& p, int sampleNo) {
    const NumberRange& r = p.library.NumberRanges[2];
    // An empty range (Last 0) makes no sample special.
    return sampleNo >= r.First && sampleNo <= r.Last && r.Last > 0;
}

int barsOf(const Program& p, int sampleNo) {
    // Numbers outside the library count as zero bars long.
    if (sampleNo < 0 || sampleNo >= kSampleSlots) return 0;
    return p.library.Samples.Bars[size_t(sampleNo)];
}

void touch(Program& p, int track) {
    p.arrangement.TrackDirty[size_t(track)] = true;
    p.arrangement.Modified = true;
}

// First index among Events[0 .. Count-1] whose Position is greater than position.
int upperBound(const Track& t, int position) {
    // Only the first Count entries are searched, so the end mark and the slots after it never take
    // part.
    auto end = t.Events.begin() + t.Count;
    return int(std::upper_bound(t.Events.begin(), end, position,
                                [](int pos, const PlacedSample& s) { return pos < s.Position; }) -
               t.Events.begin());
}

}  // namespace

int PlaceSample(Program& p, int track, int position, int sampleNo) {
    if (position >= kLastPlaceableTick + 1 || !validTrack(track)) return -1;
    // Example: 13 rounds to 16 and 11 to 8; -3 and -4 become 0 and are kept, while anything below
    // -4 stays negative and is refused just below.
    position = (position + 4) & ~7;  // round to the sixteenth grid (8 ticks)
    bool special = specialSample(p, sampleNo);
    if (special != (track == kSpecialTrack)) return -1;
    Track& t = p.arrangement.Tracks[size_t(track)];
    if (t.Count >= kMaxPlaced || position < 0) return -1;
    // The end mark is written at Count first, so the shift below carries it along to the slot
    // after the last entry.
    t.Events[size_t(t.Count)].Position = -1;
    int index = FindExact(p, track, position);
    // A sample already starting at this position only gets the new number; its cuts, volume and
    // mark stay.
    if (index >= 0) {
        t.Events[size_t(index)].SampleNo = int16_t(sampleNo);
    } else {
        index = upperBound(t, position);
        std::move_backward(t.Events.begin() + index, t.Events.begin() + t.Count + 1, t.Events.begin() + t.Count + 2);
        PlacedSample& s = t.Events[size_t(index)];
        s = PlacedSample{};
        s.Position = position;
        s.SampleNo = int16_t(sampleNo);
        ++t.Count;
    }
    touch(p, track);
    return index;
}

bool RemoveAt(Program& p, int track, int index) {
    if (!validTrack(track)) return false;
    Track& t = p.arrangement.Tracks[size_t(track)];
    if (t.Count <= 0 || index < 0 || index >= t.Count) return false;
    // The move includes the end mark at Count, which lands at the new Count and is rewritten there
    // anyway.
    std::move(t.Events.begin() + index + 1, t.Events.begin() + t.Count + 1, t.Events.begin() + index);
    --t.Count;
    t.Events[size_t(t.Count)].Position = -1;
    touch(p, track);
    return true;
}

int RemoveAllOf(Program& p, int sampleNo) {
    int removed = 0;
    for (int track = 0; track < kTrackCount; ++track) {
        Track& t = p.arrangement.Tracks[size_t(track)];
        for (int i = 0; i < t.Count;) {  // after a removal the same index holds the next one
            if (t.Events[size_t(i)].SampleNo == sampleNo && RemoveAt(p, track, i)) ++removed;
            else ++i;
        }
    }
    return removed;
}

int FindExact(const Program& p, int track, int position) {
    if (!validTrack(track)) return -1;
    const Track& t = p.arrangement.Tracks[size_t(track)];
    // The last entry starting at or before position is the only one that can match it exactly.
    int i = upperBound(t, position) - 1;
    return (i >= 0 && t.Events[size_t(i)].Position == position) ? i : -1;
}

int PlacedLengthTicks(const Program& p, int track, int index) {
    const PlacedSample& s = p.arrangement.Tracks[size_t(track)].Events[size_t(index)];
    // Example: a 2-bar sample with CutStart 8 and CutEnd 16 lasts 2 * kTicksPerBar - 24 ticks.
    return barsOf(p, s.SampleNo) * kTicksPerBar - s.CutEnd - s.CutStart;
}

int FindAt(const Program& p, int track, int tick) {
    if (!validTrack(track)) return -1;
    const Track& t = p.arrangement.Tracks[size_t(track)];
    // Only samples starting at or before tick can hold it; walk back from the last of them.
    for (int i = upperBound(t, tick) - 1; i >= 0; --i) {
        const PlacedSample& s = t.Events[size_t(i)];
        // Entries with Position -1 are end marks and hold nothing.
        if (s.Position < 0) continue;
        int end = s.Position + PlacedLengthTicks(p, track, i);
        // A later sample on the track cuts this one's extent at its start; the end is inclusive,
        // so a tick on the boundary goes to the later sample, which the backward walk checks
        // first.
        if (i + 1 < t.Count && t.Events[size_t(i) + 1].Position < end) end = t.Events[size_t(i) + 1].Position;
        if (s.Position <= tick && tick <= end) return i;
    }
    return -1;
}

int FindLastAtOrBefore(const Program& p, int track, int tick) {
    if (!validTrack(track)) return 0;
    // An invalid track gives 0, the same answer as a track with nothing at or before the tick.
    return p.arrangement.Tracks[size_t(track)].LastAtOrBefore(tick);
}

// Clears the marks of one track; true when any was set (the track is then dirty).
static bool clearMarks(Program& p, int track) {
    Track& t = p.arrangement.Tracks[size_t(track)];
    bool any = false;
    for (int i = 0; i < t.Count; ++i) {
        if (t.Events[size_t(i)].Selected) {
            t.Events[size_t(i)].Selected = 0;
            any = true;
        }
    }
    if (any) p.arrangement.TrackDirty[size_t(track)] = true;
    return any;
}

void ClearSelection(Program& p, int track) {
    if (validTrack(track)) clearMarks(p, track);
}

bool ClearAllSelection(Program& p) {
    bool any = false;
    // clearMarks stands before || so no track is skipped once any has returned true.
    for (int track = 0; track < kSpecialTrack; ++track) any = clearMarks(p, track) || any;
    return any;
}

void SelectAll(Program& p) {
    for (int track = 0; track < kSpecialTrack; ++track) {
        Track& t = p.arrangement.Tracks[size_t(track)];
        for (int i = 0; i < t.Count; ++i) t.Events[size_t(i)].Selected = -1;
        if (t.Count > 0) p.arrangement.TrackDirty[size_t(track)] = true;
    }
}

void DeleteSelected(Program& p) {
    for (int track = kSpecialTrack - 1; track >= 0; --track) {
        Track& t = p.arrangement.Tracks[size_t(track)];
        for (int i = 0; i < t.Count;) {
            // After a removal the same index holds the next entry, so i advances only past kept
            // ones; tracks run from the one below the special track down to 0.
            if (t.Events[size_t(i)].Selected && t.Events[size_t(i)].Position >= 0) RemoveAt(p, track, i);
            else ++i;
        }
    }
}

void ClearArrangement(Program& p) { p.arrangement.ClearTracks(); }

void MarkAllTracksDirty(Program& p) {
    for (int track = 0; track < kSpecialTrack; ++track) p.arrangement.TrackDirty[size_t(track)] = true;
}

void AlleSpurenNeu(Program& p) { MarkAllTracksDirty(p); }

void RemovePlacedCopies(Program& p, const std::vector<int>& samples) {
    int removed = 0;
    for (int n : samples) removed += RemoveAllOf(p, n);
    // The tracks are redrawn only when at least one copy went.
    if (removed == 0) return;
    AlleSpurenNeu(p);
    ZSpuren(p);
}

}  // namespace nubo
