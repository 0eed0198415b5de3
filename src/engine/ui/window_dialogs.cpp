/*
 * Shows a modal message box drawn straight into the window's picture and waits in its own event
 * loop for the answer. WrapText supplies its lines. ShowMsgBox sizes the box from the wrapped
 * lines, the title, the icon and the buttons, then saves the pixels under the box and draws it. It
 * then polls events and redraws only after focus, hover or exposure changes. A key, a click, a
 * close or the end of the session gives the answer, and the saved pixels are copied back.
 * OverlayHold keeps the overlay off until the function returns.
 */
#include "engine/ui/window_dialogs.h"

#include <algorithm>
#include <cstdlib>

#include "platform/session_end.h"
#include "platform/vkeys.h"

namespace nubo {

namespace {

const uint32_t kPanel = 0xFF23272Eu, kBorder = 0xFF4A90D9u, kTitleBar = 0xFF1A1D22u,
               kText = 0xFFE8EAEDu, kButton = 0xFF343A44u, kButtonHot = 0xFF3F6FA8u,
               kWarn = 0xFFE0A030u, kInfo = 0xFF4A90D9u;

// One button on screen: its rectangle, its label and the answer it returns.
struct Button {
    Rect r;
    std::string label;
    int answer;
};

// Labels and answers in left-to-right order. A value not listed gets a single OK button.
std::vector<std::pair<std::string, int>> buttonsFor(MsgButtons b) {
    switch (b) {
        case MsgButtons::Ok: return {{"OK", IdOk}};
        case MsgButtons::YesNo: return {{"Yes", IdYes}, {"No", IdNo}};
        case MsgButtons::YesNoCancel: return {{"Yes", IdYes}, {"No", IdNo}, {"Cancel", IdCancel}};
        case MsgButtons::OkCancel: return {{"OK", IdOk}, {"Cancel", IdCancel}};
    }
    return {{"OK", IdOk}};
}

// The answer given by Escape, the close box and the end of the session. This is OK for a lone OK
// button, No for Yes/No, and Cancel for both kinds that have a Cancel button.
int escapeAnswer(MsgButtons b) {
    switch (b) {
        case MsgButtons::Ok: return IdOk;
        case MsgButtons::YesNo: return IdNo;
        default: return IdCancel;
    }
}

}  // namespace

std::vector<std::string> WrapText(Platform& platform, const std::string& text, const FontSpec& font,
                                  int maxWidth) {
    std::vector<std::string> lines;
    std::string para;
    auto flushPara = [&](const std::string& p) {
        std::string line, word;
        size_t i = 0;
        // An empty paragraph, such as the middle of "a\n\nb", still adds one empty line, so blank
        // lines stay visible.
        if (p.empty()) {
            lines.emplace_back();
            return;
        }
        // Running up to i == p.size() takes the word after the last space. A trailing space yields
        // an empty last word.
        while (i <= p.size()) {
            size_t sp = p.find(' ', i);
            if (sp == std::string::npos) sp = p.size();
            word = p.substr(i, sp - i);
            std::string trial = line.empty() ? word : line + " " + word;
            // Only a line that is not empty is broken. A word wider than maxWidth therefore stands
            // alone on its line and is never split.
            if (!line.empty() && platform.MeasureText(trial, font) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = trial;
            }
            i = sp + 1;
        }
        lines.push_back(line);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            // CR LF counts as one break, and a lone CR also breaks.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            flushPara(para);
            para.clear();
        } else if (c == '\n') {
            flushPara(para);
            para.clear();
        } else {
            para += c;
        }
    }
    // The final flush always runs, so even empty text returns one empty line.
    flushPara(para);
    return lines;
}

int WindowDialogs::ShowMsgBox(const std::string& text, const std::string& title, MsgButtons buttons,
                              MsgIcon icon) {
    Image& pic = platform_.Picture();
    // With no valid picture nothing can be shown, and the call answers as Escape would.
    if (!pic.valid()) return escapeAnswer(buttons);
    OverlayHold hold(platform_);
    // For example, a picture 1080 pixels high gives size 18, and anything under 720 gives 12.
    const FontSpec font{"Liberation Sans", std::max(12, pic.h / 60)};
    const FontSpec bold{"Liberation Sans", font.size, true};
    int lineH = 0;
    platform_.MeasureText("Ag", font, &lineH);
    // The measured height is raised to at least size + 4, so lines do not touch.
    lineH = std::max(lineH, font.size + 4);

    int maxText = std::min(560, pic.w - 80);
    std::vector<std::string> lines = WrapText(platform_, text, font, maxText);
    int textW = platform_.MeasureText(title, bold) + 40;
    for (auto& l : lines) textW = std::max(textW, platform_.MeasureText(l, font));
    auto spec = buttonsFor(buttons);
    int bw = std::max(90, font.size * 6), bh = lineH + 12, gap = 12;
    // For example, three buttons at size 18 give bw = max(90, 108) = 108 and buttonsW = 3·108 +
    // 2·12 = 348.
    int buttonsW = int(spec.size()) * bw + int(spec.size() - 1) * gap;
    int iconW = icon == MsgIcon::None ? 0 : lineH * 2 + 16;
    // Width and height are capped at the picture size less 20, so the box stays inside the
    // picture. Lines past the height are clipped by textClip.
    int w = std::min(pic.w - 20, std::max(buttonsW, textW + iconW) + 48);
    int titleH = lineH + 12;
    int h = titleH + 24 + int(lines.size()) * lineH + 24 + bh + 20;
    h = std::min(h, pic.h - 20);
    Rect box{(pic.w - w) / 2, (pic.h - h) / 2, w, h};

    // Keep what lies under the box, to put it back when the box closes.
    Image under(box.w, box.h);
    // The pixels under the box are copied before any drawing, and they are put back after the
    // loop.
    Blit(under, 0, 0, box.w, box.h, pic, box.x, box.y);

    std::vector<Button> bts;
    // The button row is centred, with its bottom 16 pixels above the box's lower edge.
    int bx = box.x + (box.w - buttonsW) / 2, by = box.y + box.h - bh - 16;
    for (auto& [label, answer] : spec) {
        bts.push_back({{bx, by, bw, bh}, label, answer});
        bx += bw + gap;
    }
    // Focus starts on the first button, so Return picks it. hot -1 means the pointer is over no
    // button.
    int focus = 0;
    int hot = -1;

    auto draw = [&] {
        Fill(pic, box, kBorder);
        Fill(pic, {box.x + 2, box.y + 2, box.w - 4, box.h - 4}, kPanel);
        Fill(pic, {box.x + 2, box.y + 2, box.w - 4, titleH}, kTitleBar);
        platform_.DrawText(pic, box.x + 14, box.y + 2 + (titleH - lineH) / 2, title, bold, kText, &box);
        int tx = box.x + 24;
        int ty = box.y + titleH + 20;
        if (icon != MsgIcon::None) {
            uint32_t c = icon == MsgIcon::Warning ? kWarn : kInfo;
            int d = lineH * 2;
            // Draws a filled circle of diameter d. Coordinates are doubled about the pixel
            // centres, so dx and dy run from -d+1 to d-1, and the test dx²+dy² ≤ d² stays in
            // integers.
            for (int yy = 0; yy < d; ++yy)
                for (int xx = 0; xx < d; ++xx) {
                    int dx = 2 * xx - d + 1, dy = 2 * yy - d + 1;
                    if (dx * dx + dy * dy <= d * d) SetPixel(pic, tx + xx, ty + yy, c);
                }
            FontSpec sign{"Liberation Sans", lineH + 2, true};
            std::string mark = icon == MsgIcon::Warning ? "!" : "i";
            int mw = platform_.MeasureText(mark, sign);
            platform_.DrawText(pic, tx + (d - mw) / 2, ty + d / 2 - (lineH + 2) / 2 - 2, mark, sign, kPanel);
            tx += iconW;
        }
        // Text is clipped 4 pixels above the buttons, so a long message is cut off instead of
        // covering them.
        Rect textClip{box.x, box.y, box.w, by - box.y - 4};
        for (auto& l : lines) {
            platform_.DrawText(pic, tx, ty, l, font, kText, &textClip);
            ty += lineH;
        }
        for (size_t i = 0; i < bts.size(); ++i) {
            const Button& b = bts[i];
            // The focused button gets a frame in the border colour, and the button under the
            // pointer gets the hot fill.
            Fill(pic, b.r, int(i) == focus ? kBorder : 0xFF555D68u);
            Fill(pic, {b.r.x + 1, b.r.y + 1, b.r.w - 2, b.r.h - 2}, int(i) == hot ? kButtonHot : kButton);
            int lw = platform_.MeasureText(b.label, font);
            platform_.DrawText(pic, b.r.x + (b.r.w - lw) / 2, b.r.y + (b.r.h - lineH) / 2, b.label, font, kText);
        }
        // Only the box is invalidated before presenting.
        platform_.Invalidate(box);
        platform_.Present();
    };

    draw();
    int answer = 0;
    int pressed = -1;
    while (answer == 0) {
        // Returns at least every 50 units even with no event, so the end of the session is seen
        // while nothing happens.
        platform_.WaitForEvent(50);
        // The desktop session ends: the box goes as if Escape was pressed, the program saves and ends.
        if (SessionEnding()) answer = escapeAnswer(buttons);
        InputEvent e;
        bool redraw = false;
        // Every queued event is handled before one redraw. The loop stops as soon as an answer is
        // set, and any later events stay queued.
        while (answer == 0 && platform_.PollEvent(e)) {
            auto hit = [&](int x, int y) {
                for (size_t i = 0; i < bts.size(); ++i)
                    if (bts[i].r.contains(x, y)) return int(i);
                return -1;
            };
            switch (e.kind) {
                case InputEvent::KeyDown:
                    if (e.key == vk::Return) answer = bts[size_t(focus)].answer;
                    else if (e.key == vk::Escape) answer = escapeAnswer(buttons);
                    else if (e.key == vk::Left || (e.key == vk::Tab && (e.shift & kShift))) {
                        // Steps back with wrap-around. For example, focus 0 of three buttons gives
                        // (0 + 3 - 1) % 3 = 2.
                        focus = (focus + int(bts.size()) - 1) % int(bts.size());
                        redraw = true;
                    } else if (e.key == vk::Right || e.key == vk::Tab) {
                        focus = (focus + 1) % int(bts.size());
                        redraw = true;
                    } else if (e.key == 'Y' && (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel)) {
                        answer = IdYes;
                    } else if (e.key == 'N' && (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel)) {
                        answer = IdNo;
                    }
                    break;
                case InputEvent::MouseDown:
                    // Only a left press is remembered, as the button under the pointer or -1.
                    if (e.button == kLeftButton) pressed = hit(e.x, e.y);
                    break;
                case InputEvent::MouseUp:
                    // A click answers only when the release lands on the same button that was
                    // pressed. Releasing elsewhere cancels the press.
                    if (pressed >= 0 && hit(e.x, e.y) == pressed) answer = bts[size_t(pressed)].answer;
                    pressed = -1;
                    break;
                case InputEvent::MouseMove: {
                    int h2 = hit(e.x, e.y);
                    if (h2 != hot) {
                        hot = h2;
                        redraw = true;
                    }
                    break;
                }
                case InputEvent::Close: answer = escapeAnswer(buttons); break;
                // An exposure redraws the box, since other drawing may have covered it.
                case InputEvent::Exposed: redraw = true; break;
                case InputEvent::Raise: platform_.RaiseWindow(); break;
                default: break;
            }
        }
        if (redraw && answer == 0) draw();
    }
    // Puts back the pixels saved before the box was drawn, then shows that area.
    Blit(pic, box.x, box.y, box.w, box.h, under, 0, 0);
    platform_.Invalidate(box);
    platform_.Present();
    return answer;
}

}  // namespace nubo
