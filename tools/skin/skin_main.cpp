// nubo_skin <data folder> <program folder>: draws the picture sets A, C, E, G and I.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/gfx/picture_file.h"
#include "screen/page_reader.h"
#include "skin.h"

namespace skin {

// The surface is RGB24 and so has no alpha; the destructor releases the context before the
// surface.
Canvas::Canvas(int width, int height) : w(width), h(height) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cr = cairo_create(surface);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Overwrites any existing file; returns false when the file couldn't be opened or the write
// failed.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The picture sets ship packed (lossless, a fiftieth of the size, quick to load). A BMP or PNG of
// the same name left by an older build goes, so that the installed tree holds only the new one.
bool WritePicture(const std::string& path, const Canvas& c) {
    cairo_surface_flush(c.surface);
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(c.surface));
    // The encoder takes the stride in pixels, and every RGB24 pixel occupies 4 bytes.
    size_t stride = size_t(cairo_image_surface_get_stride(c.surface)) / 4;
    std::vector<uint8_t> bytes;
    // When encoding or writing fails, any old .bmp or .png file stays in place.
    if (!nubo::EncodePacked(px, c.w, c.h, stride, bytes) || !WriteBytes(path, bytes)) return false;
    std::error_code ec;
    // The error_code overload treats a missing old file as no error and keeps the removal from
    // throwing.
    for (const char* old : {".bmp", ".png"}) std::filesystem::remove(std::filesystem::path(path).replace_extension(old), ec);
    return true;
}

}  // namespace skin

using namespace skin;
using nubo::Screen;

namespace {

// A file that can't be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// n is used as the index as it stands, with no range check.
const nubo::ScreenObject& obj(const Set& set, int n) { return set.screen.Objects[size_t(n)]; }

// The looks of a base scene: three panes of the layout's size, passive, active and alternate,
// each object drawn at the source position its coordinates give for that look.
void drawBaseLooks(const Set& set, int bit, bool withPanel, Canvas& c, bool backgroundOnly) {
    const Screen& s = set.screen;
    // Each pane is clipped to its own band of set.height rows, so one background can't spill into
    // the next look.
    for (int k = 0; k < 3; ++k) {
        cairo_save(c.cr);
        cairo_rectangle(c.cr, 0, k * set.height, set.width, set.height);
        cairo_clip(c.cr);
        cairo_translate(c.cr, 0, k * set.height);
        DrawSceneBackground(c.cr, set, bit);
        // With the panel, the rectangle of anchor 349 (position in Coords 0 and 1, size in Coords
        // 8 and 9) is repainted with the sound scene's background.
        if (withPanel) {
            const auto& a = obj(set, 349).Coords;
            cairo_save(c.cr);
            cairo_rectangle(c.cr, a[0], a[1], a[8], a[9]);
            cairo_clip(c.cr);
            DrawSceneBackground(c.cr, set, nubo::kSceneSound);
            cairo_restore(c.cr);
        }
        cairo_restore(c.cr);
    }
    if (backgroundOnly) return;
    for (int n = 1; n <= s.HighestObject; ++n) {
        const auto& o = obj(set, n);
        bool mine = (o.Scenes & bit) || (withPanel && (o.Scenes & nubo::kSceneSound));
        // Skips objects of other scenes, objects in a panel slot, objects without a look, and
        // anchor 349 itself.
        if (!mine || o.PictureSlot != 0 || !HasLook(set, n) || n == 349) continue;
        // Look k reads its source position from Coords[2 + 2k] and Coords[3 + 2k], that is pairs
        // (2, 3), (4, 5) and (6, 7); these draws are not clipped to a pane.
        for (int k = 0; k < 3; ++k) DrawLook(c.cr, set, n, k, o.Coords[size_t(2 + 2 * k)], o.Coords[size_t(3 + 2 * k)]);
    }
}

// A panel picture: three panes of the anchor's size; panel objects at their picture coordinates,
// objects cut from the base looks (the group row) drawn passive where the panel covers them.
void drawPanel(const Set& set, int bit, int anchor, Canvas& c) {
    const Screen& s = set.screen;
    const auto& a = obj(set, anchor).Coords;
    for (int k = 0; k < 3; ++k) {
        cairo_save(c.cr);
        // Pane k starts at k anchor heights; the last pane reaches the canvas bottom, which can
        // lie below 3 × a[9].
        cairo_rectangle(c.cr, 0, k * a[9], a[8], k == 2 ? c.h - 2 * a[9] : a[9]);
        cairo_clip(c.cr);
        // Shifting by the anchor's position puts the background found under the anchor at the
        // top-left corner of each pane.
        cairo_translate(c.cr, -a[0], -a[1] + k * a[9]);
        DrawSceneBackground(c.cr, set, bit);
        cairo_restore(c.cr);
    }
    for (int n = 1; n <= s.HighestObject; ++n) {
        const auto& o = obj(set, n);
        if (!(o.Scenes & bit) || !HasLook(set, n) || n == anchor) continue;
        for (int k = 0; k < 3; ++k) {
            // Slot-1 objects appear in all three looks at their picture coordinates; the scene's
            // other objects appear only passive, at their screen position relative to the anchor.
            if (o.PictureSlot == 1) DrawLook(c.cr, set, n, k, o.Coords[size_t(2 + 2 * k)], o.Coords[size_t(3 + 2 * k)]);
            else if (k == 0) DrawLook(c.cr, set, n, 0, o.Coords[0] - a[0], o.Coords[1] - a[1]);
        }
    }
}

void copyPane(const Canvas& from, Canvas& to) {
    // Copies only the top-left area of to's size, which is the passive pane of a looks picture.
    cairo_set_source_surface(to.cr, from.surface, 0, 0);
    cairo_rectangle(to.cr, 0, 0, to.w, to.h);
    cairo_fill(to.cr);
}

bool makeSet(const std::string& dataDir, const std::string& programDir, char letter, int width, int height, int scale) {
    Set set{letter, width, height, scale, scale / 40.0, Screen{}, ""};
    char lower = char(letter - 'A' + 'a');
    set.dir = programDir + "/grafik" + lower + "/";
    std::filesystem::create_directories(set.dir);

    nubo::PageReaderHooks hooks;
    bool damaged = false;
    // Any message from the readers marks the set damaged; reading still carries on, and the set is
    // given up only after DeriveMetrics.
    hooks.Message = [&](const std::string& text, const std::string&, bool) {
        std::cerr << "skin: " << text << "\n";
        damaged = true;
    };
    std::string seiten = readFile(dataDir + "/seiten");
    nubo::ReadPkonst(readFile(dataDir + "/pkonst"), set.screen, hooks);
    nubo::SzenenEinlesen(seiten, set.screen, 0, 0, hooks);
    std::string kName = nubo::KFileName(width);
    nubo::ReadKFile(readFile(dataDir + "/" + kName), kName, set.screen, scale, hooks);
    nubo::SzenenEinlesen(seiten, set.screen, 0, 0, hooks);
    nubo::DeriveMetrics(set.screen, 800 / scale, height, scale);
    if (damaged) return false;

    const auto& pics = set.screen.ScenePictures;
    auto file = [&](const std::string& name) { return set.dir + name + letter + nubo::kPackedExtension; };
    // Base scenes and the intro: a background and a looks picture.
    struct Base { int scene, bit; bool panel; };
    for (Base b : {Base{1, nubo::kSceneHaupt, true}, Base{6, nubo::kSceneMatrix, false},
                   Base{7, nubo::kSceneEffect, true}, Base{8, nubo::kSceneIntro, false}}) {
        const auto& names = pics[size_t(b.scene)];
        // A scene with no background name gets no pictures.
        if (names[0].empty()) continue;
        // The looks picture is three layout heights tall, or taller where a slot-0 look's source y
        // plus Coords[9] reaches lower; at height 480, a look at y 1420 that is 30 high makes it
        // 1450.
        int lookHeight = 3 * height;
        for (int n = 1; n <= set.screen.HighestObject; ++n) {
            const auto& o = obj(set, n);
            if ((o.Scenes & (b.bit | nubo::kSceneSound)) && o.PictureSlot == 0)
                for (int k = 0; k < 3; ++k) lookHeight = std::max(lookHeight, o.Coords[size_t(3 + 2 * k)] + o.Coords[9]);
        }
        Canvas looks(width, lookHeight);
        drawBaseLooks(set, b.bit, b.panel, looks, false);
        if (b.scene == 8) {
            // The intro's objects share its looks with the splash screen's.
            for (int n = 1; n <= set.screen.HighestObject; ++n) {
                const auto& o = obj(set, n);
                if (!(o.Scenes & nubo::kSceneSplash) || (o.Scenes & nubo::kSceneIntro)) continue;
                for (int k = 0; k < 3; ++k)
                    DrawLook(looks.cr, set, n, k, o.Coords[size_t(2 + 2 * k)], o.Coords[size_t(3 + 2 * k)]);
            }
        }
        // The looks picture is written only when the scene names one.
        if (!names[1].empty() && !WritePicture(file(names[1]), looks)) return false;
        Canvas bg(width, height);
        // The intro's background is drawn from backgrounds alone, which keeps the splash looks off
        // it; other scenes take the passive pane of their looks, passive looks included.
        if (b.scene == 8) {
            Canvas plain(width, 3 * height);
            drawBaseLooks(set, b.bit, false, plain, true);
            copyPane(plain, bg);
        } else {
            copyPane(looks, bg);
        }
        if (!WritePicture(file(names[0]), bg)) return false;
    }
    struct Panel { int scene, bit, anchor; };
    // Each panel names its scene, its scene bit and the anchor object whose width and height size
    // the panes.
    for (Panel pn : {Panel{2, nubo::kSceneSound, 349}, Panel{4, nubo::kSceneMixer, 237}, Panel{5, nubo::kSceneStretch, 307}}) {
        const auto& names = pics[size_t(pn.scene)];
        if (names[0].empty()) continue;
        const auto& a = obj(set, pn.anchor).Coords;
        // Three anchor heights, or more where rounding the scaled coordinates puts a look lower.
        int height = 3 * a[9];
        for (int n = 1; n <= set.screen.HighestObject; ++n) {
            const auto& o = obj(set, n);
            if ((o.Scenes & pn.bit) && o.PictureSlot == 1)
                for (int k = 0; k < 3; ++k) height = std::max(height, o.Coords[size_t(3 + 2 * k)] + o.Coords[9]);
        }
        Canvas c(a[8], height);
        drawPanel(set, pn.bit, pn.anchor, c);
        if (!WritePicture(file(names[0]), c)) return false;
    }
    // Reached only after every scene picture of the set has been written.
    DrawSetExtras(set);
    return true;
}

}  // namespace

// Exits with 2 on wrong arguments and with 1 at the first damaged set, leaving later sets and the
// program extras unmade.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: nubo_skin <data folder> <program folder>\n";
        return 2;
    }
    std::string data = argv[1], program = argv[2];
    struct Layout { char letter; int w, h, scale; };
    for (Layout l : {Layout{'I', 1280, 960, 40}, Layout{'G', 1152, 864, 36}, Layout{'E', 1024, 768, 32},
                     Layout{'C', 800, 600, 25}, Layout{'A', 640, 480, 20}}) {
        if (!makeSet(data, program, l.letter, l.w, l.h, l.scale)) {
            std::cerr << "skin: the page description files are damaged; set " << l.letter << " not made\n";
            return 1;
        }
    }
    DrawProgramExtras(program);
    return 0;
}
