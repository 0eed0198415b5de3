#pragma once
// The sample editor control: cuts and volume of one placed sample.
namespace nubo {

struct Program;
void OpenSampleEditor(Program& p);  // on the clicked placed sample (Controls::EditorTrack/Index)
void RedrawSampleEditorOverlay(Program& p);  // after the balloon covered it
void SampleEditorVolume(Program& p, int value);  // the volume quick slider moved
void SampleEditorVolumeDone(Program& p);  // the volume quick slider was let go: a new one at the handle
void CloseSampleEditor(Program& p);
// The placed sample being edited, or null when none (or the arrangement changed under it).
struct PlacedSample;
PlacedSample* EditedSample(Program& p);

}  // namespace nubo
