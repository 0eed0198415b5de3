/*
 * Keeps the undo and redo history of a song as a list of points. Each point captures the tracks,
 * settings, extra table, drum switches, master volume and the watched sample names, and shares by
 * pointer every piece equal to the point before it. RecordStep appends a capture after Current,
 * dropping the redo branch and trimming the oldest points. UndoStep and RedoStep move Current and
 * apply the point there. Saved maps each song number, which rises with every new or loaded mix, to
 * its last saved point, and Modified is derived from it. Every public entry records pending
 * changes first, so the history always ends at the song as it is.
 */
#include "dispatch/history.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "controls/sliders.h"
#include "engine/audio/pitch.h"
#include "library/browser.h"
#include "dispatch/mix_commands.h"
#include "program/program.h"
#include "screen/status_text.h"

namespace nubo {

namespace {

// Selected is not compared, so changing the selection is never a step; capture also clears it.
bool samePlaced(const PlacedSample& a, const PlacedSample& b) {
    return a.Position == b.Position && a.SampleNo == b.SampleNo && a.CutStart == b.CutStart && a.CutEnd == b.CutEnd &&
           a.Volume == b.Volume;
}

bool sameTrack(const Track& t, const TrackContent& c) {
    if (size_t(t.Count) != c.size()) return false;
    for (size_t i = 0; i < c.size(); ++i)
        if (!samePlaced(t.Events[i], c[i])) return false;
    return true;
}

bool sameContent(const std::shared_ptr<const TrackContent>& a, const std::shared_ptr<const TrackContent>& b) {
    // Equal pointers come from capture's sharing and skip the element-wise comparison.
    if (a == b) return true;
    if (a->size() != b->size()) return false;
    return std::equal(a->begin(), a->end(), b->begin(), samePlaced);
}

bool sameExtra(const MixExtraRecord& a, const MixExtraRecord& b) {
    return a.TextA == b.TextA && a.ValueA == b.ValueA && a.TextB == b.TextB && a.C == b.C && a.D == b.D && a.E == b.E &&
           a.F == b.F;
}

bool sameExtras(const std::array<MixExtraRecord, 10>& a, const std::array<MixExtraRecord, 10>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameExtra(a[i], b[i])) return false;
    return true;
}

bool sameSettings(const MixSettings& a, const MixSettings& b) {
    return a.Tempo == b.Tempo && a.Pan == b.Pan && a.TrackVolume == b.TrackVolume && a.Composer == b.Composer &&
           a.SongName == b.SongName;
}

// What a mix file holds: equal songs save to the same bytes.
bool sameSong(const SongPoint& a, const SongPoint& b) {
    // Master volume, sample names and the mix name are left out, so Modified depends only on what
    // the mix file holds; RecordStep compares the other parts on its own.
    for (size_t t = 0; t < a.Tracks.size(); ++t)
        if (!sameContent(a.Tracks[t], b.Tracks[t])) return false;
    if (!sameSettings(a.Settings, b.Settings) || a.DrumSwitches != b.DrumSwitches) return false;
    return sameExtras(*a.Extra, *b.Extra);
}

bool sameNames(const SongPoint& a, const SongPoint& b) {
    // Two null maps, or the same map, are equal. A null map against any map, even an empty one, is
    // not.
    if (a.Names == b.Names) return true;
    if (!a.Names || !b.Names) return false;
    return *a.Names == *b.Names;
}

// The song as it is now; tracks equal to those of like are shared with it.
SongPoint capture(const Program& p, const EditHistory& h, const SongPoint* like) {
    SongPoint s;
    for (size_t t = 0; t < s.Tracks.size(); ++t) {
        const Track& track = p.arrangement.Tracks[t];
        // An unchanged track reuses the previous point's content, so a step that touches one track
        // stores only that track anew.
        if (like && sameTrack(track, *like->Tracks[t])) {
            s.Tracks[t] = like->Tracks[t];
            continue;
        }
        // Only the first Count events are copied, and a negative Count gives an empty track.
        auto content = std::make_shared<TrackContent>(track.Events.begin(), track.Events.begin() + std::max(0, track.Count));
        for (PlacedSample& e : *content) e.Selected = 0;
        s.Tracks[t] = std::move(content);
    }
    s.Settings = p.mix.Settings;
    // The extra table is shared in the same way when it did not change.
    if (like && sameExtras(*like->Extra, p.mix.MixExtraTable)) s.Extra = like->Extra;
    else s.Extra = std::make_shared<const std::array<MixExtraRecord, 10>>(p.mix.MixExtraTable);
    s.DrumSwitches = p.mix.DrumEffectSwitches;
    s.MasterVolume = p.start.MasterVolume;
    SampleNames names;
    const SampleTable& st = p.library.Samples;
    // Only the names of samples that WatchSampleNames added are kept. With none watched, Names
    // stays null.
    for (int n : h.WatchedNames) names[n] = {st.Name[size_t(n)], st.Name2[size_t(n)]};
    if (like && like->Names && *like->Names == names) s.Names = like->Names;
    else if (!names.empty()) s.Names = std::make_shared<const SampleNames>(std::move(names));
    s.MixName = p.mix.MixName;
    s.MixPath = p.start.MixPath;
    return s;
}

// A text of the table; a language file older than the history lacks these, so they have a
// wording of their own.
std::string word(const Program& p, int text, const char* fallback) {
    // A missing or empty text falls back to the built-in wording.
    const std::string& t = p.Text(text);
    return t.empty() ? fallback : t;
}

// Placed samples in a but not in b (each counted once), of one track.
int missingFrom(const TrackContent& a, const TrackContent& b) {
    // Both lists are sorted by the same key, so set_difference counts duplicates: two identical
    // entries in a against one in b count as 1.
    auto less = [](const PlacedSample& x, const PlacedSample& y) {
        return std::tie(x.Position, x.SampleNo, x.CutStart, x.CutEnd, x.Volume) <
               std::tie(y.Position, y.SampleNo, y.CutStart, y.CutEnd, y.Volume);
    };
    std::vector<PlacedSample> sa(a), sb(b), out;
    std::sort(sa.begin(), sa.end(), less);
    std::sort(sb.begin(), sb.end(), less);
    std::set_difference(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(out), less);
    return int(out.size());
}

// Every changed entry kept its place and sample: a cut or a volume from the sample editor.
bool onlyEdited(const TrackContent& a, const TrackContent& b) {
    // Entries are paired by index, so any reordering counts as more than an edit.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Position != b[i].Position || a[i].SampleNo != b[i].SampleNo) return false;
    return true;
}

std::string describe(const Program& p, const SongPoint& from, const SongPoint& to, StepKind kind) {
    // New and loaded mixes get fixed labels whatever changed.
    if (kind == StepKind::NewMix) return word(p, M_STEP_NEW, "new mix");
    if (kind == StepKind::LoadMix) return word(p, M_STEP_LOAD, "load mix");
    int added = 0, removed = 0;
    bool edited = true, tracksChanged = false;
    for (size_t t = 0; t < to.Tracks.size(); ++t) {
        if (sameContent(from.Tracks[t], to.Tracks[t])) continue;
        tracksChanged = true;
        added += missingFrom(*to.Tracks[t], *from.Tracks[t]);
        removed += missingFrom(*from.Tracks[t], *to.Tracks[t]);
        edited = edited && onlyEdited(*from.Tracks[t], *to.Tracks[t]);
    }
    if (tracksChanged) {
        // For example, dragging two loops gives 2 added and 2 removed, and since the positions
        // changed onlyEdited fails, so the label is "move 2 loops". Placing one loop gives 1 added
        // and 0 removed, so "place 1 loop".
        int count = std::max(added, removed);
        int verb = added == removed ? (edited ? M_STEP_EDIT : M_STEP_MOVE)
                   : removed == 0   ? M_STEP_PLACE
                   : added == 0     ? M_STEP_ERASE
                                    : M_STEP_CHANGE;
        // A known step kind overrides the guessed verb. A recording returns its label without a
        // count.
        switch (kind) {
            case StepKind::Place: verb = M_STEP_PLACE; break;
            case StepKind::Copy: verb = M_STEP_COPY; break;
            case StepKind::Paste: verb = M_STEP_PASTE; break;
            case StepKind::Cut: verb = M_STEP_CUT; break;
            case StepKind::Delete: verb = M_STEP_DELETE; break;
            case StepKind::Erase: verb = M_STEP_ERASE; break;
            case StepKind::Move: verb = M_STEP_MOVE; break;
            case StepKind::Record: return word(p, M_STEP_RECORD, "recording");
            default: break;
        }
        // Every verb chosen above has an entry here, so at() finds one.
        static const std::map<int, const char*> verbs = {
            {M_STEP_EDIT, "edit"},   {M_STEP_MOVE, "move"}, {M_STEP_PLACE, "place"},   {M_STEP_ERASE, "erase"},
            {M_STEP_CHANGE, "change"}, {M_STEP_COPY, "copy"}, {M_STEP_PASTE, "paste"}, {M_STEP_CUT, "cut"},
            {M_STEP_DELETE, "delete"}};
        return word(p, verb, verbs.at(verb)) + " " + std::to_string(count) + " " +
               (count == 1 ? word(p, M_STEP_LOOP, "loop") : word(p, M_STEP_LOOPS, "loops"));
    }
    const MixSettings &a = from.Settings, &b = to.Settings;
    // When the tracks did not change, only the first differing item in this order is named; track
    // numbers are shown from 1.
    if (a.Tempo != b.Tempo) return word(p, M_STEP_TEMPO, "tempo") + " " + std::to_string(b.Tempo) + p.Text(M_BPM);
    for (size_t t = 0; t < a.TrackVolume.size(); ++t)
        if (a.TrackVolume[t] != b.TrackVolume[t]) return word(p, M_STEP_VOLUME, "volume of track") + " " + std::to_string(t + 1);
    for (size_t t = 0; t < a.Pan.size(); ++t)
        if (a.Pan[t] != b.Pan[t]) return word(p, M_STEP_PAN, "L/R of track") + " " + std::to_string(t + 1);
    if (a.SongName != b.SongName || a.Composer != b.Composer) return word(p, M_STEP_SONG, "song and composer");
    if (from.MasterVolume != to.MasterVolume) return word(p, M_STEP_MASTER, "master volume");
    if (!sameNames(from, to)) return word(p, M_STEP_NAMES, "sample names");
    return word(p, M_STEP_CHANGE, "change");
}

EditHistory& history(Program& p) {
    // The history starts lazily on first use, so every entry point finds one.
    if (!p.mix.History) StartHistory(p);
    return *p.mix.History;
}

// Brings the song to point `to`; `crossed` is the step passed on the way (its file goes or comes).
void apply(Program& p, const SongPoint& to, const SongPoint& crossed) {
    Arrangement& a = p.arrangement;
    const SampleTable& st = p.library.Samples;
    bool tracksChanged = false;
    for (size_t t = 0; t < to.Tracks.size(); ++t) {
        Track& track = a.Tracks[t];
        // Tracks that already match are left untouched and not redrawn.
        if (sameTrack(track, *to.Tracks[t])) continue;
        // A sample that left the library since stays out, as it did from the tracks.
        int kept = 0;
        for (const PlacedSample& e : *to.Tracks[t]) {
            // Entries with a sample number outside 1 to kSampleSlots - 1, or with no source, are
            // dropped, and the kept entries are packed to the front.
            if (e.SampleNo <= 0 || e.SampleNo >= kSampleSlots || st.Source[size_t(e.SampleNo)] == 0) continue;
            track.Events[size_t(kept++)] = e;
        }
        track.Count = kept;
        // The entry after the last kept one is cleared.
        track.Events[size_t(kept)] = PlacedSample{};
        a.TrackDirty[t] = true;
        tracksChanged = true;
    }
    MixState& m = p.mix;
    if (!sameSettings(m.Settings, to.Settings)) {
        // Read before the settings are overwritten; only a tempo change moves the tempo slider and
        // the engine's pitch.
        bool tempo = m.Settings.Tempo != to.Settings.Tempo;
        m.Settings = to.Settings;
        ApplyTrackSettings(p);
        if (tempo) {
            SetSliderAndState(p, R_TEMPO, TempoSliderValue(m.Settings.Tempo));
            p.engine.ASetPitch(PitchFromTempo(m.Settings.Tempo));
        }
    }
    // The extra table and drum switches are assigned every time without a comparison.
    m.MixExtraTable = *to.Extra;
    m.DrumEffectSwitches = to.DrumSwitches;
    if (p.start.MasterVolume != to.MasterVolume) {
        p.start.MasterVolume = to.MasterVolume;
        SetSliderAndState(p, R_MASTER, to.MasterVolume);
        SetSliderAndState(p, R_MASTER2, to.MasterVolume);
        p.engine.ALautSet(to.MasterVolume);
    }
    if (to.Names) {
        SampleTable& names = p.library.Samples;
        bool renamed = false;
        for (const auto& [n, lines] : *to.Names) {
            if (names.Name[size_t(n)] == lines.first && names.Name2[size_t(n)] == lines.second) continue;
            names.Name[size_t(n)] = lines.first;
            names.Name2[size_t(n)] = lines.second;
            renamed = true;
        }
        // Only a real rename marks the library changed, refreshes the browser's group and redraws
        // every track.
        if (renamed) {
            p.start.LibraryChanged = true;
            if (p.library.BrowserGroup > 0) SButt(p, p.library.BrowserGroup);
            MarkAllTracksDirty(p);
            tracksChanged = true;
        }
    }
    // The mix name and path follow only when the step crossed was a new or loaded mix. Undo passes
    // the point it leaves, and redo passes the point it reaches.
    if (crossed.Replaced) {
        m.MixName = to.MixName;
        p.start.MixPath = to.MixPath;
        ShowMixName(p);
    }
    if (tracksChanged) ZSpuren(p);
    const EditHistory& h = *m.History;
    // Modified is false only when this song number has a saved point equal to the one just
    // applied.
    auto saved = h.Saved.find(to.Song);
    a.Modified = saved == h.Saved.end() || !sameSong(to, saved->second);
}

void showStep(Program& p, int what, const char* fallback, const std::string& label) {
    std::string& shown = p.mix.History->Shown;
    shown = word(p, what, fallback) + (label.empty() ? "" : " " + label);
    Textanzeige(p, "Mix", shown);
    // Playing, the time display would write over it at once.
    p.transport.TimeDisplayHold = p.platform.GetClock().Now() + 1500;
}

}  // namespace

void StartHistory(Program& p) {
    auto h = std::make_shared<EditHistory>();
    h->Points.push_back(capture(p, *h, nullptr));
    // The first point is song 0 and counts as saved, so a fresh start is not modified.
    h->Saved[0] = h->Points.back();
    p.mix.History = std::move(h);
}

void NoteStepKind(Program& p, StepKind kind) { history(p).Pending = kind; }

bool RecordStep(Program& p, StepKind kind) {
    EditHistory& h = history(p);
    // An Auto step takes the kind noted by NoteStepKind. The note is consumed even when nothing
    // changed.
    if (kind == StepKind::Auto) kind = h.Pending;
    h.Pending = StepKind::Auto;
    const SongPoint& current = h.Points[h.Current];
    SongPoint next = capture(p, h, &current);
    bool replaced = kind == StepKind::NewMix || kind == StepKind::LoadMix;
    // An unchanged song records nothing and returns false; a new or loaded mix always records.
    if (!replaced && sameSong(next, current) && next.MasterVolume == current.MasterVolume && sameNames(next, current))
        return false;
    next.Label = describe(p, current, next, kind);
    next.Replaced = replaced;
    // The song number rises only when the mix is replaced, so the points of one song share their
    // Saved entry.
    next.Song = current.Song + (replaced ? 1 : 0);
    h.Points.erase(h.Points.begin() + std::ptrdiff_t(h.Current) + 1, h.Points.end());  // the redo branch goes
    h.Points.push_back(std::move(next));
    // At most kMaxSteps + 1 points are kept, which allows kMaxSteps undos.
    if (h.Points.size() > EditHistory::kMaxSteps + 1) h.Points.pop_front();
    h.Current = h.Points.size() - 1;
    // A new mix is nothing to lose until it is changed.
    if (replaced && !p.arrangement.Modified) h.Saved[h.Points.back().Song] = h.Points.back();
    while (!h.Saved.empty() && h.Saved.begin()->first < h.Points.front().Song) h.Saved.erase(h.Saved.begin());
    return true;
}

bool UndoStep(Program& p) {
    // For example, with points A and B and Current at 1, A is applied, B is passed as crossed, and
    // B's label is shown.
    RecordStep(p);  // a change not yet a step is the one undone
    EditHistory& h = history(p);
    if (h.Current == 0) {
        showStep(p, M_UNDO_NONE, "Nothing to undo", "");
        return false;
    }
    const SongPoint& from = h.Points[h.Current];
    --h.Current;
    apply(p, h.Points[h.Current], from);
    showStep(p, M_UNDO, "Undo:", from.Label);
    return true;
}

bool RedoStep(Program& p) {
    RecordStep(p);  // a new change drops the redo branch
    EditHistory& h = history(p);
    // Current at the last point means the redo branch is empty, which includes the case where the
    // RecordStep above has just dropped it.
    if (h.Current + 1 >= h.Points.size()) {
        showStep(p, M_REDO_NONE, "Nothing to redo", "");
        return false;
    }
    ++h.Current;
    const SongPoint& to = h.Points[h.Current];
    apply(p, to, to);
    showStep(p, M_REDO, "Redo:", to.Label);
    return true;
}

void MarkHistorySaved(Program& p) {
    RecordStep(p);
    EditHistory& h = history(p);
    SongPoint& here = h.Points[h.Current];
    here.MixName = p.mix.MixName;
    here.MixPath = p.start.MixPath;
    // Saved keeps its own copy of the point as it was at the save.
    h.Saved[here.Song] = here;
    // The points of the same song belong to the file it now has: undoing a tempo change after a
    // save under a new name keeps the new name.
    for (size_t i = h.Current; i + 1 < h.Points.size() && !h.Points[i + 1].Replaced; ++i) {
        h.Points[i + 1].MixName = here.MixName;
        h.Points[i + 1].MixPath = here.MixPath;
    }
    for (size_t i = h.Current; i > 0 && !h.Points[i].Replaced; --i) {
        h.Points[i - 1].MixName = here.MixName;
        h.Points[i - 1].MixPath = here.MixPath;
    }
}

void WatchSampleNames(Program& p, int n) {
    // Numbers outside 1 to kSampleSlots - 1 are ignored. The RecordStep before the insert keeps
    // earlier changes apart from the coming rename.
    if (n <= 0 || n >= kSampleSlots) return;
    RecordStep(p);
    EditHistory& h = history(p);
    // A sample already watched is not watched again, so its old names are never overwritten.
    if (!h.WatchedNames.insert(n).second) return;
    // The names as they are belong to every point: undoing past the rename brings these back.
    const SampleTable& st = p.library.Samples;
    // Keyed by the old map's pointer, including null, so points that shared a names map still
    // share the new one.
    std::map<const SampleNames*, std::shared_ptr<const SampleNames>> done;
    for (SongPoint& point : h.Points) {
        auto& shared = done[point.Names.get()];
        if (!shared) {
            SampleNames names = point.Names ? *point.Names : SampleNames{};
            names[n] = {st.Name[size_t(n)], st.Name2[size_t(n)]};
            shared = std::make_shared<const SampleNames>(std::move(names));
        }
        point.Names = shared;
    }
}

void ForgetSamplesInHistory(Program& p, const std::vector<int>& samples) {
    // Nothing happens without a history or with an empty list.
    if (!p.mix.History || samples.empty()) return;
    EditHistory& h = *p.mix.History;
    std::unordered_set<int> gone(samples.begin(), samples.end());
    // Keyed by the old content's pointer, so shared tracks stay shared, and a track holding none
    // of the samples keeps its content.
    std::map<const TrackContent*, std::shared_ptr<const TrackContent>> done;
    auto forget = [&](SongPoint& point) {
        for (auto& track : point.Tracks) {
            auto& shared = done[track.get()];
            if (!shared) {
                bool holds = std::any_of(track->begin(), track->end(), [&](const PlacedSample& e) { return gone.count(e.SampleNo); });
                if (!holds) {
                    shared = track;
                } else {
                    auto kept = std::make_shared<TrackContent>();
                    for (const PlacedSample& e : *track)
                        if (!gone.count(e.SampleNo)) kept->push_back(e);
                    shared = std::move(kept);
                }
            }
            track = shared;
        }
    };
    for (SongPoint& point : h.Points) forget(point);
    // Saved points are purged too, so Modified is compared against the same tracks.
    for (auto& [song, point] : h.Saved) forget(point);
    // Steps that now change nothing go: an undo must always do something.
    for (size_t i = 1; i < h.Points.size();) {
        SongPoint& a = h.Points[i - 1];
        SongPoint& b = h.Points[i];
        if (!b.Replaced && sameSong(a, b) && a.MasterVolume == b.MasterVolume && sameNames(a, b)) {
            h.Points.erase(h.Points.begin() + std::ptrdiff_t(i));
            if (h.Current >= i) --h.Current;
        } else {
            ++i;
        }
    }
}

// Current is the number of possible undos, and the points after it are the redos.
size_t HistoryStepCount(const Program& p) { return p.mix.History ? p.mix.History->Current : 0; }

size_t HistoryRedoCount(const Program& p) {
    return p.mix.History ? p.mix.History->Points.size() - 1 - p.mix.History->Current : 0;
}

size_t HistoryBytes(const Program& p) {
    if (!p.mix.History) return 0;
    const EditHistory& h = *p.mix.History;
    std::unordered_set<const void*> counted;
    // An estimate, not an exact count. The counted set adds each shared piece only once. A string
    // of capacity 15 or less adds nothing, and a longer one adds its capacity plus one. Each track
    // and each name entry also adds a fixed allowance of 32 and 64.
    size_t bytes = sizeof(EditHistory);
    auto text = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; };
    auto point = [&](const SongPoint& s) {
        bytes += sizeof(SongPoint) + text(s.Label) + text(s.MixName) + text(s.MixPath) + text(s.Settings.Composer) +
                 text(s.Settings.SongName);
        if (counted.insert(s.Extra.get()).second) {
            bytes += sizeof(*s.Extra);
            for (const MixExtraRecord& e : *s.Extra) bytes += text(e.TextA) + text(e.TextB);
        }
        for (const auto& t : s.Tracks)
            if (counted.insert(t.get()).second) bytes += sizeof(TrackContent) + 32 + t->capacity() * sizeof(PlacedSample);
        if (s.Names && counted.insert(s.Names.get()).second)
            for (const auto& [n, lines] : *s.Names) bytes += 64 + text(lines.first) + text(lines.second);
    };
    for (const SongPoint& s : h.Points) point(s);
    for (const auto& [song, s] : h.Saved) point(s);
    return bytes;
}

}  // namespace nubo
