#pragma once
// The hyper generator's LED matrix: 18 rows (notes) by 16 columns (steps), at most one LED lit per
// column. Laid out from the screen objects P_LED1..P_LED18 (columns take their x from the first 16,
// rows their y from all 18), drawn from the looks in the scene's picture slot.
#include "program/controls_state.h"

namespace nubo {

struct Program;

// Sets up the 288 LEDs, all out, without drawing. faktor is the layout scale (40 at 1280 x 960).
void MatrixInit(Program& p, int faktor, int slot);
// Presses and left-button moves (window pixels): the LED number changed, or -1.
// (MatrixMouseDown and MatrixMouseMove are declared with the other pointer entries in sliders.h.)
MatrixWords MatrixGetLeds(const Program& p);
void MatrixSetLeds(Program& p, const MatrixWords& words);  // sets and redraws every LED
void MatrixSetWert(Program& p, int handle, int wert);      // one LED's look, redrawn
int MatrixGetWert(const Program& p, int handle);           // its look; -1 outside the table

}  // namespace nubo
