#pragma once
// The effects studio and the studio voice.
#include <string>
#include <string_view>

#include "program/modes.h"

namespace nubo {

struct Program;
class MappedFile;

void Effektstop(Program& p, EffectStop kind);  // stop the studio voice
void RestoreStudioLoopChoices(Program& p);  // remembered loop choices of effects and time stretch
bool EffectPlaying(const Program& p);  // the studio voice plays
bool StretchLoaded(const Program& p);  // a time-stretch sample is loaded
void SequencerStepLights(Program& p);
void PrepareMetronome(Program& p);

void EffektPlay(Program& p, EffectStart start);  // play the studio sample
void EffectsLoopChoiceOn(Program& p);              // the effects studio opened
void ShowEffectsSample(Program& p);                 // its sample name, or text 199, and the preview
void OpenHyperGenerator(Program& p);                // menus, bar LEDs, MatrixPlay(MatrixStart::Neu)
void MatrixPlay(Program& p, MatrixStart start, int position);
void MatrixLedChanged(Program& p, int led);         // read the pattern's LEDs, MatrixPlay(MatrixStart::Led)
void StretchPanelShown(Program& p);                 // tempo texts and the two sliders' values
void StretchPanelLeft(Program& p);                  // the panel hidden while its preview runs
int HyperRecordingPhase(Program& p);
int FinishHyperRecording(Program& p);  // enters the take: its sample number, else 0 or -1
void HyperRauf(Program& p);
void HyperRunter(Program& p);
int DrumTextKlick(Program& p, int button, int shift, int x, int y);  // 0: not taken
// Drops of a library sample on the studio buttons.
// The time-stretch drop takes the sample (true) and shows its texts when the panel shows; the
// dispatcher opens a hidden panel and starts the preview (StretchPlay, StretchStart::Neu).
bool DropOnTimeStretch(Program& p, int sample, bool sceneChange);
void DropOnHyperGenerator(Program& p, int sample);
void DropOnEffects(Program& p, int sample, bool sceneChange);  // takes the sample and shows its name
void StretchSliderMoved(Program& p, int obj, int value);  // time-stretch tempo sliders R_SOURCE, R_TARGET
void LedAktivieren(Program& p, int led);  // switch an effect LED on
void EffectLedClicked(Program& p, int obj);  // an effect LED or the loop LED toggled
bool LadeEffekt(Program& p, int sample);     // load a library sample into the studio voice; false: nothing loaded
void SetSFXRegler(Program& p);
const MappedFile* ArchiveOf(const Program& p, int source);  // archive of a sample's source; null: a wave file or none               // every effect slider and LED of the shown set to the engine

}  // namespace nubo
