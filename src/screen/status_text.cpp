/*
 * Writes status texts into the boxes of screen objects. writeText repaints the box from the
 * object's slot picture, takes font and offsets from the font table row for the current layout,
 * fits the text and centres it, then invalidates the box. Textanzeige maps a target name to an
 * object, a font row and a layout, and DrawRulerText writes into one column of the ruler.
 * ShowInfoPicture saves the window pixels under a centred picture before drawing it and its
 * wrapped text, and HideInfoPicture puts those pixels back, so the two calls pair up.
 */
#include "screen/status_text.h"

#include <algorithm>

#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/name_lines.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

FontSpec fontOf(const Program& p, int row) {
    FontSpec f;
    // Out-of-range rows or layout indexes, an empty name and size 0 all leave the defaults of
    // FontSpec in place.
    if (row < 0 || row >= kFontRows || p.start.LayoutIndex < 0 || p.start.LayoutIndex >= kFontIndexes) return f;
    const FontRecord& r = p.screen.FontTable[size_t(row)][size_t(p.start.LayoutIndex)];
    if (!r.Name.empty()) f.name = r.Name;
    if (r.Size > 0) f.size = r.Size;
    f.bold = r.Bold;
    return f;
}

const FontRecord& rowOf(const Program& p, int row) {
    // The static empty record gives zero offsets when the lookup is out of range.
    static const FontRecord none;
    if (row < 0 || row >= kFontRows || p.start.LayoutIndex < 0 || p.start.LayoutIndex >= kFontIndexes) return none;
    return p.screen.FontTable[size_t(row)][size_t(p.start.LayoutIndex)];
}

// Centred: shortened at its end to fit. SampleName: a studio's sample, whose path (a take's
// file, an import's folder) gives way to the folder's own name first. SourceTempo: the time
// stretch's source, whose bracketed tempo at the end stays whole while the name before it gives way.
enum class Layout { Centred, FixedStart, SampleName, SourceTempo };

// Writes text into object o's box over its passive look (shifted by q in the picture).
void writeText(Program& p, int row, std::string_view colour, int obj, std::string text, Layout layout, int q = 0,
               int boxX = -1, int boxW = -1) {
    Screen& s = p.screen;
    if (obj <= 0 || obj >= kObjectCount) return;
    const ScreenObject& o = s.Objects[size_t(obj)];
    s.CurrentFontRow = row;  // fonts are looked up per call; the row is remembered as the window's
    FontSpec font = fontOf(p, row);
    uint32_t ink = ColourByName(colour);
    const FontRecord& r = rowOf(p, row);
    const auto& c = o.Coords;
    int lx = boxX >= 0 ? boxX : c[0];
    // The box is the object's position plus the row's offsets and the origin, sized c[8] by c[9],
    // unless boxX or boxW replace the x position and the width.
    Rect box{lx + r.XOffset + p.start.OriginX, c[1] + r.YOffset + p.start.OriginY, boxW >= 0 ? boxW : c[8], c[9]};
    if (box.empty()) return;
    Image& win = p.platform.Picture();
    if (const Image* pic = SlotPicture(p, o.PictureSlot)) {
        ++s.DrawDepth;
        // The source point uses the same row offsets plus q, so the passive look under the box is
        // copied back before the text is drawn over it.
        int sx = c[2] + r.XOffset + q, sy = c[3] + r.YOffset;
        p.gfx.GFX_AnimationPhase(win, *pic, sx, sy, box.w, box.h, box.x, box.y, sx, sy, 100);
        --s.DrawDepth;
    }
    int th = 0;
    if (layout == Layout::FixedStart) {
        int w = p.platform.MeasureText(text, font, &th);
        // MixPosStartX is computed only while it is negative, so later texts start where the first
        // one did. A 120-wide text in a 200-wide box fixes it at 40.
        if (s.MixPosStartX < 0) s.MixPosStartX = (box.w - w) / 2;
        p.platform.DrawText(win, box.x + s.MixPosStartX, box.y + (box.h - th) / 2, text, font, ink, &box);
    } else {
        std::string tail;
        if (layout == Layout::SourceTempo) {
            // The tail, such as "  [120]", must close the text with ']'. Its width stays reserved,
            // and it is appended again after shortening.
            size_t at = text.rfind("  [");
            if (at != std::string::npos && !text.empty() && text.back() == ']') {
                tail = text.substr(at);
                text.erase(at);
            }
        }
        const int room = box.w - (tail.empty() ? 0 : p.platform.MeasureText(tail, font));
        // Non-centred layouts switch to the folder's name only when the full text does not fit the
        // room that is left.
        if (layout != Layout::Centred && p.platform.MeasureText(text, font) > room) text = FolderNameInDisplayName(text);
        if (layout == Layout::SampleName) text = text.substr(0, std::min<size_t>(40, text.size()));
        text = ShortenToFit(p, text, room, row) + tail;
        int w = p.platform.MeasureText(text, font, &th);
        p.platform.DrawText(win, box.x + (box.w - w) / 2, box.y + (box.h - th) / 2, text, font, ink, &box);
    }
    p.platform.Invalidate(box);
}

// Text 193 broken into lines that fit the box.
std::vector<std::string> wrap(Program& p, const std::string& text, const FontSpec& font, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Using <= lets a text that ends in '\n' add a final empty line, and empty text gives one
    // empty line.
    while (start <= text.size()) {
        size_t eol = text.find('\n', start);
        std::string para = text.substr(start, eol == std::string::npos ? std::string::npos : eol - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            std::string trial = line.empty() ? word : line + " " + word;
            // Words are never split, so a word wider than width stands alone on its own line.
            if (!line.empty() && p.platform.MeasureText(trial, font) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = trial;
            }
            if (sp == std::string::npos) break;
            i = sp + 1;
        }
        lines.push_back(line);
        if (eol == std::string::npos) break;
        start = eol + 1;
    }
    return lines;
}

}  // namespace

uint32_t ColourByName(std::string_view name) {
    // Names are compared lowercased, and any unknown name, "weiss" included, gets the last value.
    std::string n = Lower(name);
    if (n == "rot") return 0xFFFF4B55u;
    if (n == "schwarz") return 0xFF000000u;
    if (n == "gr\xc3\xbcn" || n == "gr\xfcn" || n == "gruen") return 0xFF3DDC84u;
    return 0xFFFFFFFFu;
}

std::string ShortenToFit(Program& p, std::string text, int width, int fontRow) {
    FontSpec font = fontOf(p, fontRow);
    // Each round either drops the character before "..." or replaces the last character with
    // "...": "Abcdefgh" becomes "Abcdefg..." and then "Abcdef...". Texts of four characters or
    // fewer, such as "A...", are never shortened further.
    while (text.size() > 4 && p.platform.MeasureText(text, font) > width) {
        bool dots = text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0;
        if (dots) text.erase(text.size() - 4, 1);
        else text = text.substr(0, text.size() - 1) + "...";
    }
    return text;
}

void Textanzeige(Program& p, std::string_view ziel, const std::string& text, int) {
    // Targets match case-insensitively. Unknown targets draw nothing, and "mix" draws nothing
    // while the Matrix scene is visible.
    std::string z = Lower(ziel);
    auto first = [&](size_t n) { return text.substr(0, std::min(n, text.size())); };
    if (z == "mix") {
        if (IsSceneVisible(p, kSceneMatrix)) return;
        writeText(p, 0, "weiss", T_MIX, first(27), Layout::Centred);
    } else if (z == "mixpos") {
        writeText(p, 0, "weiss", T_MIX, first(32), Layout::FixedStart);
    } else if (z == "effektsample") {
        // Texts over 40 characters give way to the folder name here, and writeText can do so again
        // when the result is still too wide.
        writeText(p, 4, "weiss", T_FXSAMPLE, text.size() > 40 ? FolderNameInDisplayName(text) : text, Layout::SampleName);
    } else if (z == "hypersample") {
        writeText(p, 4, "weiss", T_HYPSOUND, first(40), Layout::Centred);
    } else if (z == "timestretchorginal") {
        writeText(p, 9, "weiss", T_SOURCE, text, Layout::SourceTempo);
    } else if (z == "timestretchziel") {
        writeText(p, 9, "weiss", T_TARGET, text, Layout::Centred);
    }
}

void DrawRulerText(Program& p, int column, const std::string& label, std::string_view colour) {
    if (column < 1 || column > kVisibleBars) return;
    const auto& c = p.screen.Objects[S_RULER].Coords;
    int ppb = p.screen.PixelsPerBar;
    // Column n is offset by (n-1) times PixelsPerBar both on screen and in the picture. With 500
    // pixels per bar, column 3 starts 1000 to the right and is 498 wide.
    writeText(p, 1, colour, S_RULER, label, Layout::Centred, (column - 1) * ppb, c[0] + (column - 1) * ppb, ppb - 2);
}

void ShowInfoPicture(Program& p) {
    Screen& s = p.screen;
    WaitCursor(p);
    PictureRecord rec;
    rec.FileName = p.start.PictureDir + "nubo50" + p.start.PictureSetLetter;
    p.pictures.ALoad(rec);
    const Image* pic = p.pictures.PictureOf(rec.Handle);
    Image& win = p.platform.Picture();
    if (pic) {
        Rect r{(win.w - pic->w) / 2, (win.h - pic->h) / 2, pic->w, pic->h};
        // The window pixels under the picture are saved first, so HideInfoPicture can restore
        // them.
        s.InfoBackup = Image(r.w, r.h);
        Blit(s.InfoBackup, 0, 0, r.w, r.h, win, r.x, r.y);
        Blit(win, r.x, r.y, r.w, r.h, *pic, 0, 0);
        s.InfoPictureRect = r;
        const auto& c = s.Objects[T_INFO].Coords;
        Rect box{c[0] + p.start.OriginX, c[1] + p.start.OriginY, c[8], c[9]};
        FontSpec font = fontOf(p, 10);
        int lineHeight = 0;
        // The line height comes from measuring "Ag", and the lines are spaced that height plus 2.
        p.platform.MeasureText("Ag", font, &lineHeight);
        int y = box.y;
        for (const std::string& line : wrap(p, p.Text(M_INFO), font, box.w)) {
            int w = p.platform.MeasureText(line, font);
            p.platform.DrawText(win, box.x + (box.w - w) / 2, y, line, font, 0xFFFFFFFFu, &box);
            y += lineHeight + 2;
        }
        p.platform.Invalidate(r);
        s.InfoPictureShown = true;
    }
    // The picture handle is closed right after drawing, and only the saved backup remains.
    if (rec.Handle >= 0) p.pictures.AClose(rec.Handle);
    DefaultCursor(p);
}

void HideInfoPicture(Program& p) {
    Screen& s = p.screen;
    // The flag is cleared first, so a second call does nothing.
    if (!s.InfoPictureShown) return;
    s.InfoPictureShown = false;
    Rect r = s.InfoPictureRect;
    if (s.InfoBackup.valid()) Blit(p.platform.Picture(), r.x, r.y, r.w, r.h, s.InfoBackup, 0, 0);
    s.InfoBackup = Image();
    p.platform.Invalidate(r);
    BlendFertig(p);
    FadeOut(p, B_INFO);
    s.SetState(B_INFO, 0);
}

}  // namespace nubo
