/*
 * Turns the arrangement into timed engine pieces and runs them. A start goes through PlayBegin,
 * PlayPositions, PlayQueueFromRedBar and PlayRun. Each later QueuePieces call queues what falls
 * inside the look-ahead and moves the per-track tick cursors in Transport past it, so nothing is
 * queued twice. A loop advances WrapTicks by one pass each time the tracks run dry. StopTransport
 * ends a run and reports exports, and PreviewFile plays a lone file through slot 0.
 */
#include "playback/transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/sample_editor.h"
#include "library/browser.h"
#include "platform/files.h"
#include "program/fixed.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "screen/status_text.h"

namespace nubo {

using namespace fixed;

namespace {

// An out-of-range slot number gives length 0, so a placed sample with a bad number has no length.
int lengthTicks(const Program& p, int sampleNo) {
    if (sampleNo < 0 || sampleNo >= kSampleSlots) return 0;
    return p.library.Samples.Bars[size_t(sampleNo)] * kTicksPerBar;
}

int64_t lengthBytes(const Program& p, int sampleNo) {
    if (sampleNo < 0 || sampleNo >= kSampleSlots) return 0;
    return int64_t(p.library.Samples.Bars[size_t(sampleNo)]) * kBytesPerBar;
}

// End of a placed sample in ticks, cuts taken off: Position + length - cuts.
int placedEnd(const Program& p, const PlacedSample& s) {
    return s.Position + lengthTicks(p, s.SampleNo) - s.CutStart - s.CutEnd;
}

// Both loop bars count from 1; a bar of 0 means there is no range, even with looping on.
bool hasRange(const Transport& t) { return t.LoopOn && t.LoopFirstBar > 0 && t.LoopLastBar > 0; }

// Scans begin three events before the last one at or before the track's cursor, never below 0.
int scanStart(const Program& p, int track) {
    return std::max(0, p.arrangement.Tracks[size_t(track)].LastAtOrBefore(p.transport.TrackCursor[size_t(track)]) - 3);
}

// True while the track still holds material for the pass being queued.
bool trackHasMaterial(const Program& p, int track) {
    const Transport& t = p.transport;
    const Track& tr = p.arrangement.Tracks[size_t(track)];
    int cursor = t.TrackCursor[size_t(track)];
    // With a range, material remains if an event starts after the cursor but before the loop end,
    // or if an earlier event still runs past the cursor and ends before the loop end.
    if (hasRange(t)) {
        int loopEnd = t.LoopLastBar * kTicksPerBar;
        for (int i = scanStart(p, track); i < tr.Count; ++i) {
            const PlacedSample& s = tr.Events[size_t(i)];
            if (s.Position > cursor) {
                if (s.Position < loopEnd) return true;
            } else {
                // An event ends where the next one starts; the last one ends at its cut end minus
                // one.
                int end = i + 1 < tr.Count ? tr.Events[size_t(i) + 1].Position : placedEnd(p, s) - 1;
                if (end > cursor && end < loopEnd) return true;
            }
        }
        return false;
    }
    // Needs Count above 0, which QueuePieces checks before calling; only the last event's start
    // matters here.
    return cursor < tr.Events[size_t(tr.Count) - 1].Position;
}

// Tracks 0-15 only: true when all are empty, or when a loop range is set and every track's last
// sample ends by the loop's first tick.
bool nothingToPlay(const Program& p) {
    const Transport& t = p.transport;
    bool range = hasRange(t);
    for (int track = 0; track < kSpecialTrack; ++track) {
        const Track& tr = p.arrangement.Tracks[size_t(track)];
        if (tr.Count == 0) continue;
        if (!range) return false;
        const PlacedSample& last = tr.Events[size_t(tr.Count) - 1];
        if (placedEnd(p, last) > (t.LoopFirstBar - 1) * kTicksPerBar) return false;
    }
    return true;
}

}  // namespace

void ClearPlayCursor(Program& p) {
    const ViewGeometry& v = p.arrangement.View;
    if (p.transport.CursorX > 0) {
        int pitch = v.TrackHeight + v.TrackGap;
        p.platform.Invalidate({v.ViewX + p.transport.CursorX, v.ViewY, 1, pitch * 17 + v.TrackHeight});
    }
}

int SongEndTicks(const Program& p, bool withCuts) {
    int end = 0;
    for (const Track& tr : p.arrangement.Tracks) {
        if (tr.Count == 0) continue;
        const PlacedSample& last = tr.Events[size_t(tr.Count) - 1];
        int e = withCuts ? placedEnd(p, last) : last.Position + lengthTicks(p, last.SampleNo);
        end = std::max(end, e);
    }
    return end;
}

bool PlayBegin(Program& p, PlayStart start) {
    Transport& t = p.transport;
    // The empty check is skipped while t.RecordMode is set, so recording can start with nothing
    // placed.
    p.engine.SetRecMode(start == PlayStart::RecMode);
    if (nothingToPlay(p) && !t.RecordMode) {
        StopTransport(p, StopKind::Leer);
        DefaultCursor(p);
        return false;
    }
    t.ShownSeconds = -1;
    p.engine.AStop();
    p.start.EngineStatus = 0;
    return true;
}

int PlayPositions(Program& p) {
    Transport& t = p.transport;
    t.Elapsed = 0;

    const MixSettings& mix = p.mix.Settings;
    // Pan reaches the 16 rows only; volume also reaches the special track.
    for (int track = 0; track < 16; ++track) p.engine.AMitte(track, mix.Pan[size_t(track)]);
    for (int track = 0; track < kTrackCount; ++track) p.engine.RWaveParam(WaveParam::TrackVolume, track, mix.TrackVolume[size_t(track)]);
    p.engine.RWaveParam(WaveParam::LongScreenWork, 0);
    p.engine.SetKeyLock(mix.KeyLock);
    p.engine.ASetPitch(PitchFromTempo(mix.Tempo));

    // The view must show the red bar: the first visible bar it needs, decided here, drawn by the caller.
    int first = p.arrangement.FirstVisibleBar;
    bool moved = false;
    auto showFrom = [&](int bar) {
        first = std::clamp(bar, 0, kLastFirstBar);
        moved = true;
    };
    // Outside record mode, a red bar at or past the song end (cuts ignored) restarts from bar 0.
    if (t.RedBar * kTicksPerBar >= SongEndTicks(p, false) && !t.RecordMode) {
        t.RedBar = 0;
        showFrom(0);
    }
    // An off-screen red bar is kept eight bars in: RedBar 20 shows from bar 12, and bars below 9
    // show from 0.
    if (t.RedBar < first || t.RedBar >= first + kVisibleBars) showFrom(t.RedBar < 9 ? 0 : t.RedBar - 8);
    if (hasRange(t)) {
        // A range forces the red bar into it: loop bars 5-8 allow RedBar 4-7, so 9 or 2 becomes 4,
        // which is then kept six bars in.
        if (t.RedBar >= t.LoopLastBar || t.RedBar + 1 < t.LoopFirstBar) t.RedBar = t.LoopFirstBar - 1;
        if (t.RedBar < first || t.RedBar >= first + kVisibleBars) showFrom(std::max(0, t.RedBar - 6));
    }
    return moved ? first : -1;
}

void PlayQueueFromRedBar(Program& p) {
    Transport& t = p.transport;
    bool range = hasRange(t);
    // LoopBase is the red bar's distance past the loop start in fixed-point bytes, or the whole
    // SongOffset without a range.
    t.SongOffset = FromInt(int64_t(t.RedBar) * kBytesPerBar);
    t.LoopBase = t.SongOffset - (range ? FromInt(int64_t(t.LoopFirstBar - 1) * kBytesPerBar) : 0);
    // One tick before the red bar, so a sample placed exactly on it is queued from its start with
    // nothing passed.
    t.TrackCursor.fill(t.RedBar * kTicksPerBar - 1);
    t.StartLimit = 0;
    // The last run's limit would let the engine run ahead of the pieces queued below: an export
    // (rendered as fast as allowed) would pass them by in silence.
    t.PlayLimit = 0;
    t.WrapTicks = 0;
    t.PassRead = 0;
    t.PassWrite = 1;
    t.PassStart.fill(0);

    if (IsSceneVisible(p, kSceneMatrix) && p.screen.Objects[L_READY].State) FadeOut(p, L_READY);
    p.screen.SetState(L_READY, 0);
}

void PlayRun(Program& p) {
    Transport& t = p.transport;
    p.engine.ASetFader(0, 0);
    p.engine.AStart(t.StartLimit);
    t.PlayLimit = 0;
    t.PointerResetPending = true;
    t.Playing = true;
}

void QueuePieces(Program& p, PlayPhase phase) {
    Transport& t = p.transport;
    bool range = hasRange(t);

    // Pass change once every track is queued to the end of the pass.
    bool passQueued = true;
    for (int track = 0; track < kTrackCount && passQueued; ++track)
        if (p.arrangement.Tracks[size_t(track)].Count > 0 && trackHasMaterial(p, track)) passQueued = false;
    // The first phase never changes pass. Each pass adds its length to WrapTicks: with loop bars
    // 5-8 that is 8 bars while SongOffset grows by 4, a net 4 bars, which is the loop's length.
    if (passQueued && phase != PlayPhase::First) {
        int passTicks = range ? t.LoopLastBar * kTicksPerBar : SongEndTicks(p, true);
        t.WrapTicks += FromInt(passTicks);
        if (range) t.SongOffset += FromInt(int64_t(t.LoopFirstBar - 1) * kBytesPerBar);
        t.PassStart[size_t(t.PassWrite)] = Round(FixTicksToBytes(t.WrapTicks) - t.SongOffset + t.LoopBase);
        if (range) {
            int64_t wrap = Round(FixTicksToBytes(t.WrapTicks) - t.SongOffset +
                                 FromInt(int64_t(t.LoopFirstBar - 1) * kBytesPerBar));
            t.PlayLimit = std::max<int64_t>(t.PlayLimit, wrap);
            t.PassWrite = (t.PassWrite + 1) % kPassRing;
            // Cursors go one tick before the loop's first bar, so its samples queue again with
            // nothing passed.
            t.TrackCursor.fill((t.LoopFirstBar - 1) * kTicksPerBar - 1);
        } else if (t.LoopOn) {
            t.PassWrite = (t.PassWrite + 1) % kPassRing;
            // Looping without a range replays the whole song from before tick 0.
            t.TrackCursor.fill(-1);
        } else {
            // With nothing left and no loop, the engine's position goes to 7000 bars of bytes, the
            // bound PieceHorizon also uses without a range, and WrapTicks restarts at 0.
            t.StartLimit = int32_t(7000 * kBytesPerBar);
            p.engine.APos(t.StartLimit);
            t.WrapTicks = 0;
        }
    }

    // Look-ahead: three bars past the output.
    int64_t lookAhead = FromInt(384) + MulDiv(t.Elapsed + t.SongOffset, kTicksPerBar, kBytesPerBar);
    // With a range the horizon is this pass's loop end in engine bytes, so no piece sounds past
    // the wrap.
    t.PieceHorizon = range ? FixTicksToBytes(t.WrapTicks) + FromInt(int64_t(t.LoopLastBar) * kBytesPerBar) - t.SongOffset
                           : FromInt(7000 * kBytesPerBar);
    int64_t firstEnd = -1;
    for (int track = 0; track < kTrackCount; ++track) {
        Track& tr = p.arrangement.Tracks[size_t(track)];
        if (tr.Count == 0) continue;
        int32_t& cursor = t.TrackCursor[size_t(track)];
        for (int i = scanStart(p, track); i < tr.Count; ++i) {
            const PlacedSample& s = tr.Events[size_t(i)];
            if (FromInt(s.Position) + t.WrapTicks > lookAhead) break;
            bool last = i + 1 >= tr.Count;
            int next = last ? 0 : tr.Events[size_t(i) + 1].Position;
            int end = placedEnd(p, s);
            // Skip an event the cursor has already passed to its end; this keeps repeated calls
            // from queuing it twice.
            if (cursor >= s.Position && ((!last && cursor >= next - 1) || cursor >= end - 1)) continue;
            int64_t cutBytes = TicksToBytes(s.CutStart + s.CutEnd);
            int64_t bytes = FromInt(lengthBytes(p, s.SampleNo)) - cutBytes;
            if (!last) bytes = std::min(bytes, TicksToBytes(next - s.Position));
            // A cursor inside the event queues only the rest: cursor = Position + 9 skips 10 ticks
            // and moves sprung into the sample by the same amount.
            int64_t passed = cursor >= s.Position ? TicksToBytes(cursor - s.Position + 1) : 0;
            int64_t zeitpos = TicksToBytes(s.Position) + passed + FixTicksToBytes(t.WrapTicks) - t.SongOffset;
            int64_t dauer = bytes - passed;
            // A piece is trimmed to end on the horizon; one starting at or past it gets dauer 0 or
            // less and is not played.
            if (zeitpos + dauer > t.PieceHorizon) dauer = t.PieceHorizon - zeitpos;
            int64_t sprung = passed + TicksToBytes(s.CutStart);
            // Special-track events never reach the engine, though their cursor still advances.
            if (track != kSpecialTrack && dauer > 0)
                PlaySample(p, s.SampleNo, track, Round(zeitpos), Round(dauer), Round(sprung), s.Volume);
            cursor = last ? end - 1 : next - 1;
            int64_t pieceEnd = zeitpos + dauer;
            if (pieceEnd > 0 && (firstEnd < 0 || pieceEnd < firstEnd)) firstEnd = pieceEnd;
        }
    }

    // The play limit: the look-ahead in engine bytes on a 128-byte grid, or the first piece end.
    int64_t limit = MulDiv(FixTicksToBytes(lookAhead) - t.SongOffset, 1, FromInt(128)) * 128;
    if (firstEnd >= 0 && firstEnd < FromInt(limit)) limit = Round(firstEnd);
    t.PlayLimit = std::max<int64_t>(t.PlayLimit, limit);
    p.engine.APos(t.PlayLimit);
}

bool PlaySample(Program& p, int sampleNo, int track, int64_t zeitpos, int64_t dauer, int64_t sprung, int vol) {
    if (sampleNo < 0 || sampleNo >= kSampleSlots) return false;
    SampleTable& st = p.library.Samples;
    PlayRequest r;
    r.SampleNo = sampleNo;
    r.Source = st.Source[size_t(sampleNo)];
    r.Track = track;
    r.zeitpos = zeitpos;
    r.Dauer = dauer;
    r.sprung = sprung;
    // Vol 0 gives gain 256, the same gain PreviewFile uses, and vol -8192 gives 128.
    r.Gain = int(Round(MulDiv(FromInt(vol + 16384), 1, 64)));
    r.FileName = st.FilePath[size_t(sampleNo)];
    const ArchiveSet& arc = p.library.Archives;
    // Extra1-3 map in order from kExtraArchive1 and Extra4 maps to kExtraArchive1 + 3; the partner
    // source fills SourceArchive rather than Archive.
    switch (r.Source) {
        case kSourceFile: break;
        case kSourceCache: r.Archive = &arc.Files[kCacheArchive]; break;
        case kSourceExtra1: case kSourceExtra2: case kSourceExtra3:
            r.Archive = &arc.Files[size_t(kExtraArchive1 + (r.Source - kSourceExtra1))];
            break;
        case kSourceMain: r.Archive = &arc.Files[kMainArchive]; break;
        case kSourceExtra4: r.Archive = &arc.Files[size_t(kExtraArchive1 + 3)]; break;
        case kSourcePartner: r.SourceArchive = &arc.Files[kPartnerArchive]; break;
        default: return false;  // an empty slot plays nothing
    }
    if (r.Source != kSourceFile) {
        r.Offset = st.Offset[size_t(sampleNo)];
        r.ByteLength = st.ByteLength[size_t(sampleNo)];
    }
    return p.engine.APlay(r);
}

void StopTransport(Program& p, StopKind kind) {
    Transport& t = p.transport;
    t.EffectRestartPending = false;
    p.screen.PointerRestoreAt = p.platform.GetClock().Now();
    // When RestartCountdown is at or above kRestartStopping, this stop fade, the play and loop
    // button resets and the closing stop-button reset are all skipped.
    if (t.Playing && t.RestartCountdown < kRestartStopping) FadeIn(p, B_STOP);
    p.engine.AStop();
    ClearPlayCursor(p);
    BlendFertig(p);
    t.Playing = false;
    if (t.RestartCountdown < kRestartStopping) {
        if (!IsSceneVisible(p, kSceneMatrix)) {
            ShowPassive(p, B_PLAY);
            ShowPassive(p, B_LOOP);
        }
        p.screen.SetState(B_PLAY, 0);
        p.screen.SetState(B_LOOP, 0);
    }
    // Shown at most once, since nothing here clears EngineWarningShown.
    if ((p.start.EngineStatus & 8) && !t.EngineWarningShown) {
        p.dialogs.MsgBox(p.Text(M_ENGINE_SLOW), p.Text(M_ENGINE_SLOW_T), MsgButtons::Ok, MsgIcon::Warning);
        t.EngineWarningShown = true;
    }
    if (t.RestartCountdown <= 0) {
        std::string name = p.mix.MixName;
        // The cast keeps characters above 127 from reaching toupper as negative values.
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        Textanzeige(p, "Mix", name);
    }
    if (t.ExportRunning) {
        DefaultCursor(p);
        // The engine keeps the file only when it is complete and written: say so when it is not.
        t.ExportSucceeded = p.engine.AExport("", 0);
        t.ExportRunning = false;
        ShowPassive(p, B_STOP);
        if (t.ExportFinished && t.ExportSucceeded) {
            // The loudness stays in the status line after the message, as the export left it.
            const Loudness loud = p.engine.AExportLoudness();
            std::string text = p.Text(M_EXPORT_DONE);
            if (loud.valid) text += "\n\n" + LoudnessText(loud);
            if (loud.valid && std::isfinite(loud.integrated)) {
                char line[48];
                std::snprintf(line, sizeof line, "%.1f LUFS  TP %.1f dBTP", loud.integrated,
                              std::isfinite(loud.truePeak) ? loud.truePeak : -99.0);
                Textanzeige(p, "Mix", line);
            }
            p.dialogs.MsgBox(text, p.Text(M_EXPORT_DONE_T), MsgButtons::Ok, MsgIcon::Information);
        }
        else if (t.ExportFinished)
            p.dialogs.MsgBox(p.Text(M_EXPORT_FAILED2) + " " + t.ExportPath + " " + p.Text(M_SAVE_FAILED), p.Text(M_SAVE_FAILED_T), MsgButtons::Ok,
                             MsgIcon::Warning);
        else
            p.dialogs.MsgBox(p.Text(M_EXPORT_STOPPED), p.Text(M_EXPORT_STOPPED_T), MsgButtons::Ok, MsgIcon::Warning);
    }
    EndBrowserDrag(p);
    if (kind != StopKind::Taste && t.RestartCountdown < kRestartStopping) ShowPassive(p, B_STOP);
}

void PreviewFile(Program& p, const std::string& buffer) {
    // Only the text before the first NUL is the path, or the whole buffer when there is none.
    std::string path = buffer.substr(0, buffer.find('\0'));
    p.engine.AStop();
    p.engine.AMitte(0, 0);
    p.engine.RWaveParam(WaveParam::TrackVolume, 0, 26214);
    // Slot 0 is borrowed: its source is overwritten with a plain file.
    p.library.Samples.Source[0] = kSourceFile;
    PlayRequest r;
    r.SampleNo = 0;
    r.Source = kSourceFile;
    r.FileName = path;  // paths keep their case here: the file system tells case apart
    r.Gain = 256;
    p.engine.APlay(r);
    p.engine.ASetFader(0, 0);
    p.engine.AStart(176223600);
    p.engine.RWaveParam(WaveParam::LongScreenWork, 1);
}

}  // namespace nubo
