// The hyper generator's LED matrix: one note per step, lit by a press or painted by a drag.
#include "controls/led_matrix.h"

#include <cmath>

#include "controls/sliders.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

int roundEven(double x) { return int(std::nearbyint(x)); }  // the default rounding mode: half to even

void drawLed(Program& p, int n) {
    const MatrixStruct& m = p.controls.Leds[size_t(n)];
    int sx = 0, sy = 0;
    switch (m.AktuellerWert) {
        case 0: sx = m.SourceX; sy = m.SourceY; break;
        case 1: sx = m.XAusschnitt; sy = m.YAusschnitt; break;
        case 2: sx = m.XAusschnitt2; sy = m.YAusschnitt2; break;
        default: break;
    }
    BitB(p, m.DrawX - p.start.OriginX, m.DrawY - p.start.OriginY, m.ZeichnenBreite, m.ZeichnenHoehe,
         SlotPicture(p, m.CutSlot), sx + m.DeltaX, sy + m.DeltaY);
    Invalidate(p, m.DrawX, m.DrawY, m.ZeichnenBreite, m.ZeichnenHoehe);
}

// A press on an LED is that LED's. Around them the press rectangles widen by their margins, which
// overlap between neighbours: there the lower number wins. (The margins reach over the neighbours'
// own rectangles, so those are looked at first.)
int hitTest(const Program& p, int x, int y) {
    if (!p.controls.MatrixReady) return -1;
    for (int margins = 0; margins < 2; ++margins)
        for (int n = 0; n < kMatrixLeds; ++n) {
            const MatrixStruct& m = p.controls.Leds[size_t(n)];
            int ox = margins ? m.KlickOffsetX : 0, oy = margins ? m.KlickOffsetY : 0;
            if (x >= m.KlickX - ox && x <= m.KlickX + ox + m.KlickBreite && y >= m.KlickY - oy &&
                y <= m.KlickY + oy + m.KlickHoehe)
                return n;
        }
    return -1;
}

// Puts out every other lit LED of n's column; whether one went out.
bool clearColumn(Program& p, int n) {
    bool changed = false;
    for (int other = n % kMatrixColumns; other < kMatrixLeds; other += kMatrixColumns) {
        MatrixStruct& m = p.controls.Leds[size_t(other)];
        if (other == n || m.AktuellerWert == 0) continue;
        m.AktuellerWert = 0;
        drawLed(p, other);
        changed = true;
    }
    return changed;
}

}  // namespace

void MatrixInit(Program& p, int faktor, int slot) {
    Controls& c = p.controls;
    const Screen& s = p.screen;
    c.Leds.fill(MatrixStruct{});
    const int offsetX = roundEven(14.0 * faktor / 40), offsetY = roundEven(7.0 * faktor / 40);
    for (int i = 0; i < kMatrixRows; ++i) {
        const ScreenObject& row = s.Objects[size_t(P_LED1 + i)];
        for (int j = 0; j < kMatrixColumns; ++j) {
            const ScreenObject& column = s.Objects[size_t(P_LED1 + j)];
            MatrixStruct& m = c.Leds[size_t(j + kMatrixColumns * i)];
            m.CutSlot = slot;
            m.SourceX = column.Coords[2];
            m.XAusschnitt = m.XAusschnitt2 = column.Coords[4];
            m.ZeichnenBreite = column.Coords[8];
            m.DrawX = column.Coords[0] + p.start.OriginX;
            m.SourceY = row.Coords[3];
            m.YAusschnitt = m.YAusschnitt2 = row.Coords[5];
            m.ZeichnenHoehe = row.Coords[9];
            m.DrawY = row.Coords[1] + p.start.OriginY;
            m.XPos = j;
            m.YPos = i;
            m.KlickX = m.DrawX;
            m.KlickY = m.DrawY;
            m.KlickBreite = m.ZeichnenBreite;
            m.KlickHoehe = m.ZeichnenHoehe;
            m.KlickOffsetX = offsetX;
            m.KlickOffsetY = offsetY;
        }
    }
    c.MatrixPaint = 1;
    c.MatrixReady = true;
}

void SetupLedMatrix(Program& p) {
    const ScreenObject& o = p.screen.Objects[P_LEDS];
    // Page files without the matrix get none: nothing is drawn and no press lands on it.
    p.controls.MatrixReady = false;
    if (!(o.Scenes & kSceneMatrix)) return;
    MatrixInit(p, p.start.LayoutScale, o.PictureSlot);
}

int MatrixMouseDown(Program& p, int, int, int x, int y) {
    Controls& c = p.controls;
    c.MatrixPaint = 1;
    int n = hitTest(p, x, y);
    if (n < 0) return -1;
    MatrixStruct& m = c.Leds[size_t(n)];
    if (p.screen.EraseMode || m.AktuellerWert == 1) {
        m.AktuellerWert = 0;
        c.MatrixPaint = 0;
    } else {
        m.AktuellerWert = 1;
        clearColumn(p, n);
    }
    drawLed(p, n);
    return n;
}

// A drag paints the look of its press (out with the eraser). A move that changes no LED reports
// nothing: every report restarts the sequence at the cell, which would stutter while the pointer
// wanders inside one LED.
int MatrixMouseMove(Program& p, int button, int, int x, int y) {
    if (button != kLeftButton) return -1;
    Controls& c = p.controls;
    int n = hitTest(p, x, y);
    if (n < 0) return -1;
    MatrixStruct& m = c.Leds[size_t(n)];
    int look = p.screen.EraseMode ? 0 : c.MatrixPaint;
    bool changed = m.AktuellerWert != look;
    m.AktuellerWert = look;
    drawLed(p, n);
    changed = clearColumn(p, n) || changed;
    return changed ? n : -1;
}

MatrixWords MatrixGetLeds(const Program& p) {
    MatrixWords words{};
    for (int n = 0; n < kMatrixLeds; ++n) {
        const MatrixStruct& m = p.controls.Leds[size_t(n)];
        if (m.AktuellerWert != 1) continue;
        int column = n % kMatrixColumns, row = n / kMatrixColumns;
        words[size_t(row)] = int16_t(uint16_t(words[size_t(row)]) | (1u << column));
    }
    return words;
}

void MatrixSetLeds(Program& p, const MatrixWords& words) {
    for (int row = 0; row < kMatrixRows; ++row) {
        const uint16_t bits = uint16_t(words[size_t(row)]);
        for (int column = 0; column < kMatrixColumns; ++column) {
            int n = column + kMatrixColumns * row;
            p.controls.Leds[size_t(n)].AktuellerWert = (bits >> column) & 1;
            drawLed(p, n);
        }
    }
}

void MatrixSetWert(Program& p, int handle, int wert) {
    if (handle < 0 || handle >= kMatrixTable) return;
    p.controls.Leds[size_t(handle)].AktuellerWert = wert;
    drawLed(p, handle);
}

int MatrixGetWert(const Program& p, int handle) {
    return handle >= 0 && handle < kMatrixTable ? p.controls.Leds[size_t(handle)].AktuellerWert : -1;
}

}  // namespace nubo
