#pragma once
// The ways a routine can be asked to work, by name. The program once spelled them as words
// ("Normal", "Taste", "immer", "neu"); the words stay only in the page and text files.
namespace nubo {

// How playback stops (AllStop, StopTransport, EndRecording). The stop key's button shows its own
// press, so a stop by the key leaves it; Leer (nothing left to play) and Doppel (a start while
// playing) stop as Normal does.
enum class StopKind { Normal, Taste, Leer, Doppel };

// How playback starts (PlayInit): RecMode arms the engine for a take.
enum class PlayStart { Normal, RecMode };

// A step of PlayUpdate: the First of a start queues without waiting for a pass; FeedOnly (during
// long screen work) only keeps the engine fed, and only while playing.
enum class PlayPhase { Regular, First, FeedOnly };

// SofortAus, "stop at once": a quick slider closing (QuickRegler) leaves a running take alone;
// anything else ends it with the arrangement.
enum class SofortKind { Normal, QuickRegler };

// Effektstop: Effekt stops the voice when the effects studio plays it (a loaded time-stretch
// preview goes on); Immer stops it whatever plays.
enum class EffectStop { Effekt, Immer };

// EffektPlay: Neu starts the sample over; Alt lets a running loop change its pitch in place.
enum class EffectStart { Neu, Alt };

// StretchPlay: Neu loads the time-stretch sample anew, Alt restarts the loaded one, Metro only
// starts the metronome.
enum class StretchStart { Neu, Alt, Metro };

// MatrixPlay: Neu starts the sequence; Led replays it after a step's LED changed.
enum class MatrixStart { Neu, Led };

// TimeEffektSave: the studio whose sound becomes a result.
enum class ResultKind { Effekt, Time, Hyper, Record };

// LoadMixFile: Laden (the user's load: the mix becomes the one Ctrl+S saves), Start (the start
// mix), Demo (shown without drawing the tracks).
enum class MixLoad { Laden, Start, Demo };

// NewMix: Ask stops and asks before unsaved changes go, and keeps an undo file; NoUndo does neither.
enum class NewMixKind { Ask, NoUndo };

// AktiviereGruppe: Save keeps the browser's scroll when the group stays (a result entered).
enum class GroupChoice { Normal, Save };

// SzeneAktivieren's scenes, by the names of their pictures.
enum class Scene { Hauptbild, Matrixbild, Effektbild, Mixerbild, TimeStretchbild, Padbild };

// What happens to the panel scenes (mixer, time stretch): Follow opens or closes them with their
// button; Close closes them and turns the button off.
enum class SceneChange { Follow, Close };

}  // namespace nubo
