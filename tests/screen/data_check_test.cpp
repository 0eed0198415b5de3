// The shipped screen design, read with the program's own reader at every layout: every object that
// the program's commands name exists with its kind and scene, lies inside the layout, and its looks
// lie inside the picture they are cut from.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "controls/keyboard_layout.h"
#include "platform/image.h"
#include "program/objects.h"
#include "screen/page_reader.h"

namespace nubo {
namespace {

// Reads the whole file in binary so the reader gets its bytes unchanged. A file that does not open
// gives an empty string, not an error, so a missing data file is caught only by the checks that
// follow.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Width and height of a BMP file from its header; 0 x 0 when it is missing.
std::pair<int, int> bmpSize(const std::string& path) {
    // Only the first 26 bytes are read. They cover the "BM" signature, the width at offset 18 and
    // the height at offset 22, each a little-endian 32-bit value.
    std::ifstream in(path, std::ios::binary);
    unsigned char h[26] = {};
    if (!in.read(reinterpret_cast<char*>(h), 26) || h[0] != 'B' || h[1] != 'M') return {0, 0};
    // Builds a little-endian 32-bit value from four header bytes: the bytes 0x80, 0x02, 0, 0 give
    // 640.
    auto i32 = [&](int at) { return int(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | h[at + 3] << 24); };
    // The height is taken as its absolute value because a negative BMP height marks a top-down
    // picture of the same size.
    return {i32(18), std::abs(i32(22))};
}

// The letter picks both the picture folder and the file suffix: for 'C' a picture named n is read
// from "grafikc/nC.bmp". The scale goes to ReadKFile and KeyboardKeyParts.
struct Layout { int width, height, scale; char letter; };
// The list runs from smallest to largest layout, so kLayouts[4] is the 1280 x 960 layout.
const Layout kLayouts[] = {{640, 480, 20, 'A'}, {800, 600, 25, 'C'}, {1024, 768, 32, 'E'},
                           {1152, 864, 36, 'G'}, {1280, 960, 40, 'I'}};

// Holds one read-in screen and the text of every message the reader reported while building it.
struct Loaded {
    Screen s;
    std::vector<std::string> messages;
};

// Reads pkonst, then the seiten scenes, then the layout's coordinate file at the layout's scale,
// then seiten a second time, all into the same Screen. Every message from these steps is collected
// in out.messages.
void load(const Layout& l, Loaded& out) {
    std::string data = std::string(NUBO_SOURCE_DIR) + "/data/";
    PageReaderHooks hooks;
    // Only the message text is kept; the hook's other two arguments are ignored.
    hooks.Message = [&](const std::string& t, const std::string&, bool) { out.messages.push_back(t); };
    std::string seiten = readFile(data + "seiten");
    ReadPkonst(readFile(data + "pkonst"), out.s, hooks);
    SzenenEinlesen(seiten, out.s, 0, 0, hooks);
    // The coordinate file name depends on the layout width alone, and the same name is passed on
    // to ReadKFile.
    std::string k = KFileName(l.width);
    ReadKFile(readFile(data + k), k, out.s, l.scale, hooks);
    SzenenEinlesen(seiten, out.s, 0, 0, hooks);
}

// Object numbers the program's commands use: (first, last, kind or -1 for any, scene bits it must have).
struct Expect { int first, last, kind, scenes; };
// Ranges may overlap: 676–685 also covers 677, 680, 683, 675, 678, 681 and 684. Those objects are
// checked once with their own kind and once more without a kind.
const Expect kExpected[] = {
    {4, 4, kSpecial, kSceneHaupt},
    {7, 7, -1, kSceneHaupt}, {9, 9, 0, kSceneHaupt}, {11, 11, kOnOffRollOverButton, kSceneHaupt},
    {13, 13, kOnOffRollOverButton, kSceneHaupt}, {15, 15, kOnOffRollOverButton, kSceneHaupt},
    {17, 17, kOnOffRollOverButton, kSceneHaupt}, {19, 19, -1, kSceneHaupt}, {21, 21, -1, kSceneHaupt},
    {23, 23, kOnOffRollOverButton, kSceneHaupt}, {25, 25, kButton, kSceneHaupt}, {27, 27, kRollOverButton, kSceneHaupt},
    {29, 29, kOnOffButton, kSceneHaupt}, {31, 31, kButton, kSceneHaupt}, {33, 33, kButton, kSceneHaupt},
    {35, 35, kButton, kSceneHaupt}, {37, 37, kOnOffButton, kSceneHaupt}, {39, 39, kButton, kSceneHaupt},
    {41, 41, kButton, kSceneHaupt}, {43, 43, kOnOffButton, kSceneHaupt},
    {45, 54, kRadioButton, kSceneSound | kSceneStretch}, {56, 56, -1, kSceneSound},
    {59, 59, -1, kSceneHaupt}, {61, 61, kRegler, kSceneHaupt}, {63, 63, kRegler, kSceneHaupt},
    {65, 65, -1, kSceneHaupt}, {67, 67, -1, kSceneHaupt}, {69, 69, kRollOverButton, 0},
    {71, 71, -1, kSceneHaupt}, {73, 73, -1, kSceneHaupt}, {75, 75, -1, kSceneHaupt}, {77, 77, kRegler, kSceneHaupt},
    {79, 95, kRadioButton, kSceneHaupt}, {99, 132, kOnOffButton, kSceneHaupt}, {98, 98, -1, kSceneHaupt},
    {1, 1, -1, kSceneSound}, {2, 2, -1, kSceneSound}, {3, 3, kHelp, kSceneSound}, {5, 5, kRegler, kSceneSound},
    {220, 222, kOnOffButton, kSceneDrum}, {228, 235, kRadioButton, kSceneSound},
    {236, 236, -1, kSceneMatrix}, {237, 237, -1, kSceneMixer}, {238, 269, kOnOffButton, kSceneMixer},
    {270, 285, kRegler, kSceneMixer}, {287, 287, kRegler, kSceneMixer}, {288, 288, -1, kSceneMixer},
    {306, 306, -1, kSceneMixer}, {307, 309, -1, kSceneStretch}, {310, 310, kRegler, kSceneStretch},
    {311, 311, -1, kSceneStretch}, {312, 313, kOnOffButton, kSceneStretch}, {314, 314, -1, kSceneSound},
    {315, 315, -1, kSceneStretch}, {316, 316, -1, kSceneMatrix}, {328, 343, -1, kSceneMatrix},
    {345, 345, -1, kSceneHaupt | kSceneMatrix}, {348, 348, -1, kSceneEffect}, {349, 349, -1, kSceneSound},
    {351, 351, -1, kSceneEffect}, {352, 352, -1, kSceneEffect}, {354, 358, kOnOffButton, kSceneEffect},
    {359, 370, kRegler, kSceneEffect}, {371, 371, -1, kSceneEffect}, {378, 378, kOnOffButton, kSceneEffect},
    {380, 380, -1, kSceneSound}, {382, 382, -1, kSceneEffect}, {554, 554, -1, kSceneHaupt},
    {589, 592, -1, 0}, {660, 660, -1, kSceneMatrix | kSceneEffect}, {661, 661, kRegler, kSceneStretch},
    {662, 662, kOnOffButton, kSceneMatrix}, {663, 666, kOnOffButton, kSceneMatrix}, {667, 668, -1, kSceneMatrix},
    {669, 669, -1, kSceneMatrix}, {670, 670, -1, kSceneMatrix}, {671, 671, kOnOffButton, kSceneMatrix},
    {672, 674, -1, kSceneMatrix}, {675, 675, kRadioButton, kSceneMatrix}, {678, 678, kRadioButton, kSceneMatrix},
    {681, 681, kRadioButton, kSceneMatrix}, {684, 684, kRadioButton, kSceneMatrix},
    {677, 677, kOnOffButton, kSceneMatrix}, {680, 680, kOnOffButton, kSceneMatrix},
    {683, 683, kOnOffButton, kSceneMatrix}, {686, 686, kOnOffButton, kSceneMatrix},
    {676, 685, -1, kSceneMatrix}, {688, 688, -1, kSceneMatrix}, {689, 698, kRegler, kSceneMatrix},
    {699, 699, -1, kSceneMatrix}, {742, 767, -1, kSceneMatrix},
};

// Only the largest layout is read here; the other layouts are covered by the position test below.
TEST(ShippedScreenDesign, EveryNamedObjectExistsWithItsKindAndScene) {
    Loaded d;
    load(kLayouts[4], d);
    // The streamed front() is evaluated only when the assertion fails, that is when there is at
    // least one message, so it never reads an empty vector.
    ASSERT_TRUE(d.messages.empty()) << d.messages.front();
    for (const Expect& e : kExpected) {
        for (int n = e.first; n <= e.last; ++n) {
            const ScreenObject& o = d.s.Objects[size_t(n)];
            // An object that the design does not define is recognised by its empty name.
            EXPECT_FALSE(o.ObjectName.empty()) << "object " << n << " is missing";
            if (e.kind >= 0) {
                EXPECT_EQ(o.Kind, e.kind) << "object " << n;
            }
            // Extra scene bits are allowed. For {345, kSceneHaupt | kSceneMatrix} the object must
            // carry both bits, and may carry more.
            EXPECT_EQ(o.Scenes & e.scenes, e.scenes) << "object " << n;
            // Coords[8] is the object's width, as the position test uses it; a zero width would
            // leave nothing to click or draw.
            EXPECT_GT(o.Coords[8], 0) << "object " << n;
        }
    }
    EXPECT_EQ(d.s.Objects[B_TRACK1].Group, 1);
    EXPECT_EQ(d.s.Objects[G_GROUP1].Group, 3);
    EXPECT_FALSE(d.s.Objects[G_GROUP1].HelpText.empty());
    // The sample editor's volume quick slider takes picture-cache entry 4 as its knob.
    std::vector<std::string> knobs;
    // The hook returns the index of a name it has already seen, otherwise it appends the name. The
    // indices therefore follow the order in which distinct picture names are first requested.
    PageReaderHooks hooks;
    hooks.LoadPicture = [&](const std::string& n) {
        for (size_t i = 0; i < knobs.size(); ++i) {
            if (knobs[i] == n) return int(i);
        }
        knobs.push_back(n);
        return int(knobs.size()) - 1;
    };
    // A fresh screen is read without any coordinate file, because only the cache order that pkonst
    // and seiten produce matters here.
    Screen s2;
    ReadPkonst(readFile(std::string(NUBO_SOURCE_DIR) + "/data/pkonst"), s2, hooks);
    SzenenEinlesen(readFile(std::string(NUBO_SOURCE_DIR) + "/data/seiten"), s2, 0, 0, hooks);
    // Asserted first so that knobs[4] below is never read out of range.
    ASSERT_GE(knobs.size(), 5u);
    EXPECT_EQ(knobs[4], "knopfe");
}

TEST(ShippedScreenDesign, ObjectsLieInsideTheLayoutAndTheirLooksInsideTheirPictures) {
    std::string tree = std::string(NUBO_TREE_DIR) + "/nubo/nubo/";
    // Every layout is read and checked on its own, so a fault in one layout names that layout's
    // width in its message.
    for (const Layout& l : kLayouts) {
        Loaded d;
        load(l, d);
        // Looks up the picture name for a scene and slot and builds its file path for this layout.
        // A missing file records a failure and still returns 0 x 0, so every inside check against
        // that picture fails as well.
        auto picture = [&](int scene, int slot) {
            std::string name = d.s.ScenePictures[size_t(scene)][size_t(slot)];
            std::string file = tree + "grafik" + char(l.letter - 'A' + 'a') + "/" + name + l.letter + ".bmp";
            auto size = bmpSize(file);
            EXPECT_GT(size.first, 0) << file;
            return size;
        };
        // Look 0 uses Coords[2] and Coords[3], look 1 uses Coords[4] and Coords[5], and look 2
        // uses Coords[6] and Coords[7]. The object's Coords[8] x Coords[9] rectangle from that
        // corner must fit within the picture.
        auto inside = [&](int n, int look, std::pair<int, int> pic, const char* what) {
            const auto& c = d.s.Objects[size_t(n)].Coords;
            int x = c[size_t(2 + 2 * look)], y = c[size_t(3 + 2 * look)];
            EXPECT_TRUE(x >= 0 && y >= 0 && x + c[8] <= pic.first && y + c[9] <= pic.second)
                << "layout " << l.width << ": look " << look << " of object " << n << " outside " << what;
        };
        auto mainLooks = picture(1, 1), matrixLooks = picture(6, 1), effectLooks = picture(7, 1);
        auto soundPanel = picture(2, 0), mixerPanel = picture(4, 0), stretchPanel = picture(5, 0);
        // The main looks picture holds three screen-sized bands, so at 640 x 480 it must be
        // exactly 640 x 1440.
        EXPECT_EQ(mainLooks, std::make_pair(l.width, 3 * l.height));
        // Object numbers run from 1 through HighestObject inclusive, and undefined numbers are
        // skipped.
        for (int n = 1; n <= d.s.HighestObject; ++n) {
            const ScreenObject& o = d.s.Objects[size_t(n)];
            if (o.ObjectName.empty()) continue;
            const auto& c = o.Coords;
            // Checks the on-screen position: at 640 an object at x 600 fits with width 40 but not
            // with width 41.
            EXPECT_TRUE(c[0] >= 0 && c[1] >= 0 && c[0] + c[8] <= l.width && c[1] + c[9] <= l.height)
                << "layout " << l.width << ": object " << n << " outside the layout";
            // Help objects get only the layout check, not the look checks.
            if (o.Kind == kHelp) continue;
            // These three objects are checked with look 0 only, each against its own panel: 349
            // against the sound panel, 237 against the mixer panel and 307 against the stretch
            // panel.
            if (n == 349 || n == 237 || n == 307) {
                inside(n, 0, n == 349 ? soundPanel : n == 237 ? mixerPanel : stretchPanel, "its panel picture");
                continue;
            }
            for (int look = 0; look < 3; ++look) {
                // Objects whose PictureSlot is 1 cut their looks from a panel. Object 1 uses the
                // sound panel, mixer-scene objects use the mixer panel, and all others use the
                // stretch panel.
                if (o.PictureSlot == 1) {
                    auto pic = n == 1 ? soundPanel : (o.Scenes & kSceneMixer) ? mixerPanel : stretchPanel;
                    inside(n, look, pic, "its panel picture");
                    continue;
                }
                // One object can be checked against several pictures. An object in the sound scene
                // must fit in both the main looks and the effects looks.
                if (o.Scenes & (kSceneHaupt | kSceneSound)) inside(n, look, mainLooks, "the main looks");
                if (o.Scenes & kSceneMatrix) inside(n, look, matrixLooks, "the matrix looks");
                if (o.Scenes & (kSceneEffect | kSceneSound)) inside(n, look, effectLooks, "the effects looks");
            }
        }
        // These pictures are not tied to any object's coordinates here, so only their existence is
        // checked for each layout.
        for (const char* extra : {"nubo22", "nubo34", "nubo35", "nubo50", "knopfa", "knopfe", "dfarben", "recsel"}) {
            std::string file = tree + "grafik" + char(l.letter - 'A' + 'a') + "/" + extra + l.letter + ".bmp";
            EXPECT_GT(bmpSize(file).first, 0) << file;
        }
    }
    // The two textures are shared by all layouts and carry no layout letter or folder.
    for (const char* extra : {"texture.bmp", "texture2.bmp"}) EXPECT_GT(bmpSize(tree + extra).first, 0) << extra;
}

// The effects studio's keyboard is cut key by key from its looks: each key of the picture set
// must lie exactly where the control cuts it, or a lit key shows a strip of its neighbours.
TEST(ShippedScreenDesign, TheKeyboardsKeysLieWhereTheControlCutsThem) {
    std::string tree = std::string(NUBO_TREE_DIR) + "/nubo/nubo/";
    for (const Layout& l : kLayouts) {
        Loaded d;
        load(l, d);
        // The keyboard's looks are cut from the effects looks, scene 7 slot 1, starting at its
        // look-0 corner.
        const ScreenObject& o = d.s.Objects[K_KEYS];
        Image looks = ReadBmp(tree + "grafik" + char(l.letter - 'A' + 'a') + "/" + d.s.ScenePictures[7][1] + l.letter + ".bmp");
        ASSERT_TRUE(looks.valid()) << "layout " << l.width;
        // Gives the brightest of the three 0xRRGGBB channels of a pixel, measured from the
        // keyboard's look-0 corner.
        auto bright = [&](int x, int y) {
            uint32_t c = looks.at(o.Coords[2] + x, o.Coords[3] + y);
            return std::max({(c >> 16) & 255, (c >> 8) & 255, c & 255});
        };
        // Checks 26 keys, numbered 0 to 25, using the positions that the control itself computes
        // at this scale.
        for (int k = 0; k < 26; ++k) {
            const KeyParts part = KeyboardKeyParts(k, l.scale);
            const std::string where = "layout " + std::to_string(l.width) + ", key " + std::to_string(k);
            if (IsBlackKey(k)) {  // black from its first to its last column (a gap may follow at some scales)
                // Samples half-way down the black part, away from its top and bottom edges.
                int y = part.h1 / 2;
                EXPECT_LT(bright(part.x1, y), 0x45u) << where;
                EXPECT_LT(bright(part.x1 + part.w1 - 1, y), 0x45u) << where;
            } else {  // the lower part: a frame at its first and last column, the key's face between
                // Samples the middle row of the white key's lower part. The frame must be below
                // 0x90 and the face above 0xA0, so the columns cannot be mistaken for each other.
                int y = part.y2 + part.h2 / 2;
                EXPECT_LT(bright(part.x2, y), 0x90u) << where;
                EXPECT_GT(bright(part.x2 + 1, y), 0xA0u) << where;
                EXPECT_GT(bright(part.x2 + part.w2 - 2, y), 0xA0u) << where;
                EXPECT_LT(bright(part.x2 + part.w2 - 1, y), 0x90u) << where;
            }
        }
    }
}

// The drum pads have no scene to show: their button takes no press and no hover (no button kind),
// and all its looks are one greyed-out picture, so no fade can make it look alive.
TEST(ShippedScreenDesign, TheDrumPadsButtonIsDrawnDeadInEveryLayout) {
    std::string tree = std::string(NUBO_TREE_DIR) + "/nubo/nubo/";
    for (const Layout& l : kLayouts) {
        Loaded d;
        load(l, d);
        // A kind of 0 means the object takes no press and no hover, as the test's comment states.
        const ScreenObject& o = d.s.Objects[B_PADS];
        EXPECT_EQ(o.Kind, 0) << "layout " << l.width;
        // The button's looks come from scene 1 slot 1, the same main looks picture as the layout
        // test.
        std::string name = d.s.ScenePictures[1][1];
        Image looks = ReadBmp(tree + "grafik" + char(l.letter - 'A' + 'a') + "/" + name + l.letter + ".bmp");
        ASSERT_TRUE(looks.valid()) << "layout " << l.width;
        const auto& c = o.Coords;
        int differing = 0, lit = 0;
        // Walks the button's Coords[8] x Coords[9] rectangle and compares looks 1 and 2 pixel by
        // pixel against look 0.
        for (int y = 0; y < c[9]; ++y)
            for (int x = 0; x < c[8]; ++x) {
                uint32_t passive = looks.at(c[2] + x, c[3] + y);
                if (looks.at(c[4] + x, c[5] + y) != passive || looks.at(c[6] + x, c[7] + y) != passive) ++differing;
                int r = (passive >> 16) & 255, g = (passive >> 8) & 255, b = passive & 255;
                if (std::max({r, g, b}) > 0x60) ++lit;  // nothing bright: no white caption, no coloured icon
            }
        EXPECT_EQ(differing, 0) << "layout " << l.width << ": the looks of the drum pads button differ";
        EXPECT_EQ(lit, 0) << "layout " << l.width << ": the drum pads button has bright pixels";
    }
}

}  // namespace
}  // namespace nubo
