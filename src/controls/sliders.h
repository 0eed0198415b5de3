#pragma once
// Slider controls of screen objects.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void SetSliderAndState(Program& p, int obj, int value);  // slider and State to a working value (0 left/bottom)
int TempoSliderValue(int tempo);  // where the tempo slider's knob rests for a tempo of 120..160
int TempoFromSliderValue(int value);  // the whole BPM a knob position stands for
void LoadSliderPicture(Program& p);  // the shared slider picture "nubo22"

// Created for the shown scenes at every scene activation.
void ReglerAktivieren(Program& p);
void ReglerSetAdderOf(Program& p, int obj, int adder);
// Pointer entries of the control class: the handle concerned or -1 (sliders), the key or LED hit
// or -1 (keyboard, LED matrix).
int SliderMouseDown(Program& p, int button, int shift, int x, int y);
int SliderMouseMove(Program& p, int button, int shift, int x, int y);
int SliderMouseUp(Program& p, int button, int shift, int x, int y);
// The fixed slider whose click area holds the window point (x, y): its handle, or -1.
int SliderAt(const Program& p, int x, int y);
void CloseQuickSlider(Program& p);      // after the quick slider's release
// The quick slider and the sample editor closed (SofortAus without its stop of a take).
void CloseQuickControls(Program& p);
int TastaturMouseDown(Program& p, int button, int shift, int x, int y);
int TastaturMouseMove(Program& p, int button, int shift, int x, int y);
int TastaturGetWert(Program& p);
int MatrixMouseDown(Program& p, int button, int shift, int x, int y);
int MatrixMouseMove(Program& p, int button, int shift, int x, int y);
void SetupKeyboard(Program& p);   // TastaturInit on K_KEYS, key 12 active
void TastaturInit(Program& p, int zielX, int zielY, int passivX, int passivY, int aktivX, int aktivY, int faktor,
                  int slot, int aktiveTaste);
void TastaturDraw(Program& p, int handle, bool aktiv);
void TastaturSetWert(Program& p, int handle, bool wert);  // without drawing
void SetupLedMatrix(Program& p);  // MatrixInit on P_LEDS

}  // namespace nubo
