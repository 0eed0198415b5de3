// The pointer on the sample editor's handles: a cut dragged changes the placed sample at once; the
// release moves it by the change of its cut start, so that the sound stays where it was.
#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "controls/sample_editor.h"
#include "program/program.h"

namespace nubo {

bool SampleEditorPress(Program& p, int button, int shift, int x, int y) {
    int handle = p.controls.Fx.SEMouseDown(button, shift, x, y);
    return handle != kSENone;
}

bool SampleEditorMove(Program& p, int button, int shift, int x, int y) {
    Grafik_FX& fx = p.controls.Fx;
    if (!fx.SEMouseMove(button, shift, x, y)) return false;
    if (PlacedSample* s = EditedSample(p)) {
        s->CutStart = fx.SEGetLinks();
        s->CutEnd = fx.SEGetRechts();
        s->Volume = int16_t(fx.SEGetVolume());
        p.arrangement.Modified = true;
    }
    return true;
}

bool SampleEditorRelease(Program& p, int button, int shift, int x, int y) {
    Grafik_FX& fx = p.controls.Fx;
    if (fx.SEMouseUp(button, shift, x, y) != -1) return false;
    PlacedSample* s = EditedSample(p);
    if (s) {
        const int track = p.controls.EditorTrack;
        PlacedSample edited = *s;
        edited.CutStart = fx.SEGetLinks();
        edited.CutEnd = fx.SEGetRechts();
        edited.Volume = int16_t(fx.SEGetVolume());
        edited.Position = s->Position + edited.CutStart - fx.SE.AnfOffset;
        edited.Selected = -1;
        if (edited.Position != s->Position) {
            // Re-placed, so the track stays in position order.
            RemoveAt(p, track, p.controls.EditorIndex);
            int index = PlaceSample(p, track, edited.Position, edited.SampleNo);
            if (index >= 0) {
                PlacedSample& placed = p.arrangement.Tracks[size_t(track)].Events[size_t(index)];
                placed.CutStart = edited.CutStart;
                placed.CutEnd = edited.CutEnd;
                placed.Volume = edited.Volume;
                placed.Selected = -1;
            }
            p.controls.EditorIndex = index;
        } else {
            *s = edited;
        }
        p.arrangement.TrackDirty[size_t(track)] = true;
        p.arrangement.Modified = true;
    }
    ZSpuren(p);  // closes the editor
    return true;
}

}  // namespace nubo
