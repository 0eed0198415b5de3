#include "dispatch/recording.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "library/browser.h"
#include "library/sorting.h"
#include "platform/files.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/scenes.h"
#include "studios/effects.h"
#include "studios/results.h"
#include "library/user_samples.h"

namespace nubo {

namespace {

constexpr int kSliceWidth = 12;
// The bar's picture is two columns wider than a slice: a slice starts at column 1 or 2 so that
// the hatch of the next slice goes on where the last one ended.
constexpr int kHatchWidth = kSliceWidth + 2;

// The hatch repeats every two columns, the period the slices' start columns keep.
void makeHatch(Program& p) {
    RecordingState& rec = p.studios.Rec;
    const int h = p.arrangement.View.TrackHeight;
    if (rec.Hatch.w == kHatchWidth && rec.Hatch.h == h) return;
    rec.Hatch = Image(kHatchWidth, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < kHatchWidth; ++x) {
            bool edge = y == 0 || y == h - 1;
            rec.Hatch.at(x, y) = edge || (x + y) % 2 == 0 ? 0xFFD83A3Au : 0xFF5A1414u;
        }
}

void recordButtonOff(Program& p) {
    p.screen.SetState(B_RECORD, 0);
    ShowPassive(p, B_RECORD);
}

// Where an odd configuration asks the engine for its half-duplex answer (the old "c:\noduplex.zeb").
std::string duplexSwitchFile(const Program& p) { return WithSlash(p.start.WindowsDir) + "noduplex.zeb"; }

int64_t fileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(ToNativePath(path), ec);
    return ec ? 0 : int64_t(size);
}

}  // namespace

void RecordButton(Program& p) {
    if (p.screen.State(B_RECORD) == 1) StartRecording(p);
    else AllStop(p, StopKind::Normal);
}

void StartRecording(Program& p) {
    Screen& s = p.screen;
    Transport& t = p.transport;
    RecordingState& rec = p.studios.Rec;
    // The recording track itself selected: there is nothing to record onto.
    if (s.Spur == kSpecialTrack) {
        recordButtonOff(p);
        return;
    }
    AllStop(p, StopKind::Normal);
    const bool matrix = IsSceneVisible(p, kSceneMatrix);
    if (matrix) {
        // In the hyper generator the take goes to the recording track.
        int previous = s.TrackButton + B_TRACK1 - 1;
        if (s.TrackButton != 0 && previous != B_TRACKREC) s.SetState(previous, 0);
        s.SetState(B_TRACKREC, 1);
        s.Spur = kSpecialTrack;
        s.TrackButton = B_TRACKREC - B_TRACK1 + 1;
    }
    // The click is made ready here, for the metronome switched on below.
    PrepareMetronome(p);
    if (!matrix) {
        s.SetState(B_PLAY, 1);
        FadeIn(p, B_PLAY);
    }
    BlendFertig(p);
    t.LoopOn = false;
    WaitCursor(p);
    SampiAus(p);

    TimeEffektSave(p, ResultKind::Record);
    if (FileExists(duplexSwitchFile(p))) p.engine.ARecDuplex("test");
    int r = rec.Path.empty() ? 0 : p.engine.ARecTest(rec.Path);
    if (r == 1 && !rec.DuplexNoticeShown) {
        p.dialogs.MsgBox(p.Text(M_HALF_DUPLEX), p.Text(M_HALF_DUPLEX_T), MsgButtons::Ok, MsgIcon::Warning);
        rec.DuplexNoticeShown = true;
    }
    if (r == 0) {
        p.dialogs.MsgBox(p.Text(M_REC_FAILED), p.Text(M_REC_FAILED_T), MsgButtons::Ok, MsgIcon::Warning);
        p.engine.ARecStop();
        t.Recording = false;
        t.RecordMode = false;
        rec.Path.clear();
        // Nothing runs: the buttons lit for the take go out again.
        recordButtonOff(p);
        s.SetState(B_PLAY, 0);
        if (!matrix) ShowPassive(p, B_PLAY);
        DefaultCursor(p);
        return;
    }
    t.Recording = true;
    if (!p.start.EngineTempFile0.empty()) RemoveFile(ToNativePath(p.start.EngineTempFile0));
    t.RecordMode = true;
    rec.Track = s.Spur;
    PlayInit(p, PlayStart::RecMode);
    // With the metronome switched on, it clicks the song's beats from the red bar while the take runs.
    rec.Clicking = s.State(B_METRO) != 0;
    if (rec.Clicking) p.engine.MetroSong(p.mix.Settings.Tempo);
    rec.StartBar = t.RedBar;
    RecZeichne(p, -(rec.StartBar - p.arrangement.FirstVisibleBar) * p.arrangement.View.PixelsPerBar, rec.Track);
}

void EndRecording(Program& p, StopKind kind) {
    Transport& t = p.transport;
    RecordingState& rec = p.studios.Rec;
    WaitCursor(p);
    p.start.EngineStatus = p.engine.ARecStop();
    if ((p.start.EngineStatus & 0x10) && !t.RecCutShown) {
        p.dialogs.MsgBox(p.Text(M_REC_CUT), p.Text(M_REC_CUT_T), MsgButtons::Ok, MsgIcon::Warning);
        t.RecCutShown = true;
    }
    recordButtonOff(p);
    // A take stopped at once stays on disk but is no sample.
    if (!rec.Path.empty() && fileSize(rec.Path) >= kShortestTakeFile) {
        int sample = RegisterUserSample(p, rec.Path, rec.Name, rec.Name2, 0, kRecordGroup);
        if (sample > 0) PlaceSample(p, rec.Track, rec.StartBar * kTicksPerBar, sample);
        RebuildImportOrder(p);
        sorting(p, false);
        SButt(p, p.library.BrowserGroup);
    }
    rec.Path.clear();
    t.RecordMode = false;
    if (rec.Track >= 0 && rec.Track < kTrackCount) p.arrangement.TrackDirty[size_t(rec.Track)] = true;
    ZSpuren(p);
    p.engine.SetRecMode(false);
    if (rec.Clicking) p.engine.SetVoiceParam(kMetroStop, 0);
    rec.Clicking = false;
    StopTransport(p, kind);
    Effektstop(p, EffectStop::Immer);
    DefaultCursor(p);
}

void RecZeichne(Program& p, int position, int spur) {
    RecordingState& rec = p.studios.Rec;
    const ViewGeometry& v = p.arrangement.View;
    if (spur < 0 || spur >= kTrackCount) return;
    const int y = v.ViewY + (v.TrackHeight + v.TrackGap) * spur;
    if (position < 1 || position < rec.RecordedLength) {
        if (rec.RecordedLength > 0) {
            rec.RecordedLength = 0;
            p.platform.Invalidate({v.ViewX, y, kVisibleBars * v.PixelsPerBar, v.TrackHeight});
            p.arrangement.TrackDirty[size_t(spur)] = true;
        }
        rec.RecordedLength = std::abs(position);
        return;
    }
    if (!v.HasArea) {  // a scene without the track row: only the length is kept
        rec.RecordedLength = position;
        return;
    }
    makeHatch(p);
    Image& window = p.platform.Picture();
    int slice;
    do {
        slice = std::min(kSliceWidth, position - rec.RecordedLength);
        if (slice > 0) {
            int x = v.ViewX + rec.RecordedLength;
            Blit(window, x, y, slice, v.TrackHeight, rec.Hatch, rec.RecordedLength % 2 ? 1 : 2, 0);
            p.platform.Invalidate({x, y, slice, v.TrackHeight});
            rec.RecordedLength += slice;
        }
    } while (slice == kSliceWidth);
}

}  // namespace nubo
