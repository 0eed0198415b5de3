// The LED matrix of the hyper generator: presses, drags, the eraser, the row words and the looks,
// on the 1280 x 960 geometry (LEDs 36 x 22, columns 44 and rows 28 apart, margins 14 and 7).
#include <gtest/gtest.h>

#include "controls/led_matrix.h"
#include "controls/sliders.h"
#include "program/objects.h"
#include "program/program.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Colours of the two looks: matrixLooks fills rows 0..29 with kOut and rows 30..59 with kLit, so a
// pixel at an LED's centre tells which look was drawn there.
constexpr uint32_t kOut = 0xFF202020u, kLit = 0xFF30E060u;

// Every LED takes its unlit look from (0, 0) and its lit look from (0, 30) of the scene's looks.
Image matrixLooks() {
    Image looks{36, 60, kOut};
    // Only the lower half is repainted, which keeps the unlit look at (0, 0) and the lit look at
    // (0, 30); c[5] = 30 below matches that offset.
    Fill(looks, {0, 30, 36, 30}, kLit);
    return looks;
}

// Builds a Program over fakes with a blank 1280 x 960 picture, the matrix scene shown, and the
// looks picture in loaded slot 0, which the LED area names through PictureSlot.
struct Matrix {
    test::FakePlatform platform;
    test::RecordingEngine engine;
    test::RecordingGraphics gfx;
    ScriptedDialogs dialogs;
    Program p{platform, engine, gfx, dialogs};

    Matrix() {
        platform.picture = Image(1280, 960, 0xFF000000u);
        p.start.LayoutScale = 40;
        p.screen.SceneMask = kSceneMatrix;
        p.screen.LoadedPictures[0].Handle = p.pictures.Add(matrixLooks());
        ScreenObject& area = p.screen.Objects[P_LEDS];
        area.Scenes = kSceneMatrix;
        area.PictureSlot = 0;
        // Each object P_LED1 + i contributes one column x and one row y, so object 2 gives x 284
        // and y 168; c[8] and c[9] are the 36 x 22 LED size.
        for (int i = 0; i < kMatrixRows; ++i) {
            auto& c = p.screen.Objects[size_t(P_LED1 + i)].Coords;
            c[0] = 196 + 44 * i;  // the first 16 give the columns' x
            c[1] = 112 + 28 * i;  // all 18 the rows' y
            c[2] = c[3] = c[4] = 0;
            c[5] = 30;
            c[8] = 36;
            c[9] = 22;
        }
        // Reads the objects just filled in, so it has to come after them; the last test calls it
        // again after changing the area's scenes.
        SetupLedMatrix(p);
    }
    // The LED's centre: 18 and 11 are half of 36 and 22, so column 5 is at x 434 and row 3 at y
    // 207.
    static int X(int column) { return 196 + 44 * column + 18; }
    static int Y(int row) { return 112 + 28 * row + 11; }
    int press(int row, int column) { return MatrixMouseDown(p, kLeftButton, 0, X(column), Y(row)); }
    int drag(int row, int column) { return MatrixMouseMove(p, kLeftButton, 0, X(column), Y(row)); }
    // LEDs are numbered column + 16 * row, so row 3, column 5 is LED 53.
    int look(int row, int column) const { return MatrixGetWert(p, column + 16 * row); }
    uint32_t pixel(int row, int column) { return platform.picture.at(X(column), Y(row)); }
};

TEST(LedMatrix, APressLightsAndASecondPressPutsOut) {
    Matrix m;
    EXPECT_EQ(m.press(3, 5), 5 + 16 * 3);
    EXPECT_EQ(m.look(3, 5), 1);
    EXPECT_EQ(m.pixel(3, 5), kLit);
    EXPECT_EQ(m.press(3, 5), 5 + 16 * 3);
    EXPECT_EQ(m.look(3, 5), 0);
    EXPECT_EQ(m.pixel(3, 5), kOut);
}

TEST(LedMatrix, LightingAnLedPutsOutTheOtherOfItsColumn) {
    Matrix m;
    m.press(2, 7);
    m.press(9, 7);
    EXPECT_EQ(m.look(2, 7), 0);
    EXPECT_EQ(m.pixel(2, 7), kOut) << "the LED put out is redrawn";
    EXPECT_EQ(m.look(9, 7), 1);
    // The drag is still the press's, so it lights (9, 8) and then moves column 7's note from row 9
    // to row 0.
    m.drag(9, 8);
    m.drag(0, 7);  // a drag moves a column's note as well
    EXPECT_EQ(m.look(9, 7), 0);
    EXPECT_EQ(m.look(0, 7), 1);
}

TEST(LedMatrix, ADragPaintsOrErasesByItsPress) {
    Matrix m;
    m.press(4, 0);
    // Row 4 makes each reported number column + 64.
    for (int column = 1; column < 6; ++column) EXPECT_EQ(m.drag(4, column), column + 64);
    for (int column = 0; column < 6; ++column) EXPECT_EQ(m.look(4, column), 1) << column;
    // A press on a lit LED puts it out; the drag that follows puts out what it passes.
    m.press(4, 2);
    m.drag(4, 3);
    m.drag(4, 4);
    for (int column = 0; column < 6; ++column) EXPECT_EQ(m.look(4, column), column >= 2 && column <= 4 ? 0 : 1) << column;
}

TEST(LedMatrix, TheEraserOnlyPutsOut) {
    Matrix m;
    m.press(6, 1);
    m.press(6, 2);
    m.p.screen.EraseMode = true;
    // Row 6 adds 96.
    EXPECT_EQ(m.press(6, 3), 3 + 96) << "an unlit LED stays out but is reported";
    EXPECT_EQ(m.look(6, 3), 0);
    m.press(6, 1);
    EXPECT_EQ(m.look(6, 1), 0);
    m.drag(6, 2);
    EXPECT_EQ(m.look(6, 2), 0);
}

TEST(LedMatrix, MovesReportOnlyWhatChanged) {
    Matrix m;
    m.press(1, 1);
    EXPECT_EQ(m.drag(1, 1), -1) << "wandering inside the pressed LED changes nothing";
    EXPECT_EQ(m.drag(1, 2), 2 + 16);
    EXPECT_EQ(m.drag(1, 2), -1);
    EXPECT_EQ(MatrixMouseMove(m.p, kRightButton, 0, Matrix::X(3), Matrix::Y(1)), -1);
    EXPECT_EQ(m.look(1, 3), 0) << "only the left button paints";
    EXPECT_EQ(MatrixMouseDown(m.p, kLeftButton, 0, 100, 900), -1);
    EXPECT_EQ(MatrixMouseMove(m.p, kLeftButton, 0, 100, 900), -1);
}

// Each LED's press rectangle reaches 14 pixels past its sides and 7 past its top and bottom. The
// 8-pixel gap between columns therefore lies in both neighbours' margins: the lower number wins
// there, but an LED's own area beats a neighbour's margin.
TEST(LedMatrix, PressRectangles) {
    struct Case { int x, y, led; const char* where; };
    const Case cases[] = {
        {196 + 36 + 4, 112 + 11, 0, "the gap between columns 0 and 1: the lower number"},
        {196 + 44 + 2, 112 + 11, 1, "column 1's own left edge, inside column 0's margin"},
        {196 + 11, 112 + 22 + 3, 0, "the gap between rows 0 and 1"},
        {196 + 11, 112 + 28 + 1, 16, "row 1's own top edge"},
        {196 - 14, 112 - 7, 0, "the outer corner of the margin"},
        {196 - 15, 112, -1, "just outside"},
        {196 + 15 * 44 + 36 + 14, 112 + 17 * 28 + 22 + 7, 287, "the last LED's far corner"},
    };
    Matrix m;
    for (const Case& c : cases) EXPECT_EQ(MatrixMouseDown(m.p, kLeftButton, 0, c.x, c.y), c.led) << c.where;
}

// Bit k of a row's word is column k, so 0x8001 lights columns 0 and 15 and reads as -32767 in an
// int16_t.
TEST(LedMatrix, RowWordsKeepStep15InTheSignBit) {
    struct Case { int16_t word; std::vector<int> lit; };
    const Case cases[] = {
        {int16_t(0x8001), {0, 15}},  // -32767
        {int16_t(-32768), {15}},
        {1, {0}},
        {0x7FFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {0, {}},
    };
    for (const Case& c : cases) {
        Matrix m;
        MatrixWords words{};
        words[17] = c.word;
        MatrixSetLeds(m.p, words);
        for (int column = 0; column < 16; ++column) {
            bool expected = std::find(c.lit.begin(), c.lit.end(), column) != c.lit.end();
            EXPECT_EQ(m.look(17, column), expected ? 1 : 0) << c.word << " column " << column;
            EXPECT_EQ(m.pixel(17, column), expected ? kLit : kOut) << c.word << " column " << column;
        }
        // Reading the words back has to give exactly the words that were set, including the sign
        // bit.
        EXPECT_EQ(MatrixGetLeds(m.p), words) << c.word;
    }
    Matrix m;
    m.press(12, 15);
    EXPECT_EQ(MatrixGetLeds(m.p)[12], -32768) << "a row whose only note is step 15 is negative";
}

TEST(LedMatrix, NoneWithoutTheMatrixOnThePage) {
    Matrix m;
    // With no scenes the area is not on the page, so the second setup leaves no LEDs to press or
    // read.
    m.p.screen.Objects[P_LEDS].Scenes = 0;
    SetupLedMatrix(m.p);
    EXPECT_EQ(m.press(0, 0), -1);
    EXPECT_EQ(MatrixGetWert(m.p, 323), -1);
}

}  // namespace
}  // namespace nubo
