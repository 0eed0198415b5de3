// Modal forms drawn in the window: the layout from twips, the drawing, and the modal loop with
// keyboard focus, text editing, the clipboard and the pointer.
#include <algorithm>
#include <cmath>

#include "engine/ui/window_dialogs.h"
#include "platform/session_end.h"
#include "platform/vkeys.h"

namespace nubo {

namespace {

const uint32_t kPanel = 0xFF23272Eu, kBorder = 0xFF4A90D9u, kTitleBar = 0xFF1A1D22u, kText = 0xFFE8EAEDu,
               kDim = 0xFF9AA3AEu, kField = 0xFF15181Cu, kFrame = 0xFF555D68u, kButton = 0xFF343A44u,
               kButtonHot = 0xFF3F6FA8u, kTextSel = 0xFF2F5C8Fu;

bool focusable(const FormItem& it) { return it.Kind != FormItemKind::Label; }

// FormView runs one modal form over the window picture. It holds the caller's Form by reference,
// so typed text, check states and focus changes land directly in that Form. rects_ and scroll_ run
// parallel to Items and are indexed by item number. layout() rebuilds both before anything is
// drawn or hit-tested.
class FormView {
public:
    FormView(Platform& pf, Form& form) : pf_(pf), f_(form) {}
    // Returns the index of the chosen button. On Escape, Close or the end of the session it
    // returns the cancel button's index, or -1 when the form has none.
    int Run();

private:
    void layout();
    void draw();
    void drawField(size_t i, const Rect& r);
    Rect rectOf(size_t i) const { return rects_[i]; }
    int hit(int x, int y) const;
    void moveFocus(int step);
    void focusOn(int i, bool selectText);
    size_t offsetAt(size_t i, int x);
    // -2 means "keep the form open". -1 cannot serve for this, because -1 already means "closed
    // with no cancel button".
    int keyDown(const InputEvent& e);  // the button pressed, or -2

    Platform& pf_;
    Form& f_;
    // Lies between 1 and 2 and grows with the picture's height, so forms get bigger on tall
    // windows.
    double scale_ = 1;
    FontSpec font_, bold_, small_;
    int lineH_ = 16;
    int titleH_ = 0;
    Rect box_;
    std::vector<Rect> rects_;
    std::vector<int> scroll_;  // text fields: pixels their text is scrolled left
    // Item indices, with -1 for none. hot_ is only ever a button under the pointer. pressed_ is
    // the button that took a left press.
    int focus_ = -1, hot_ = -1, pressed_ = -1;
    bool selecting_ = false;  // the pointer drags a selection in the focused field
};

void FormView::layout() {
    Image& pic = pf_.Picture();
    // For example, a picture 1080 high gives 1.5, and one 600 high is clamped up to 1.
    scale_ = std::clamp(pic.h / 720.0, 1.0, 2.0);
    // Twips to pixels: 15 twips make a pixel at scale 1, so 1500 twips at scale 1.5 become 150
    // pixels.
    auto px = [&](int twips) { return int(std::lround(twips / 15.0 * scale_)); };
    // Points to pixels at 96 dpi, times the scale, at least 10. For example, 8.25 points at scale
    // 1 gives lround(11.0), which is 11.
    int size = std::max(10, int(std::lround(f_.FontPoints * 96.0 / 72.0 * scale_)));
    font_ = {f_.FontName, size};
    bold_ = font_;
    bold_.bold = true;
    // Four fifths of the main size, but at least 9: size 11 gives 8, which becomes 9.
    small_ = {f_.FontName, std::max(9, size * 4 / 5)};
    // MeasureText writes the text's height into lineH_. The line is then made at least size+2 in
    // case the measured height is smaller.
    pf_.MeasureText("Ag", font_, &lineH_);
    lineH_ = std::max(lineH_, size + 2);
    titleH_ = f_.Caption.empty() ? 0 : lineH_ + 10;
    // The form's size, plus a 2-pixel border on each side, plus the title bar. It is capped at the
    // picture less 8 so at least 4 pixels stay around it, and then centred.
    int w = std::min(pic.w - 8, px(f_.W) + 4), h = std::min(pic.h - 8, px(f_.H) + titleH_ + 4);
    box_ = {(pic.w - w) / 2, (pic.h - h) / 2, w, h};
    // Item coordinates start inside the border and below the title bar.
    int ox = box_.x + 2, oy = box_.y + 2 + titleH_;
    rects_.clear();
    for (const FormItem& it : f_.Items) {
        const FontSpec& fnt = it.Small ? small_ : it.Bold ? bold_ : font_;
        int tw = pf_.MeasureText(it.Caption, fnt);
        // A width or height of 0 means "fit the caption": its measured width plus 2, or one line.
        int iw = it.W > 0 ? px(it.W) : tw + 2;
        int ih = it.H > 0 ? px(it.H) : lineH_;
        // Fields and buttons are at least lineH_+6 tall, so the frame, padding and caret fit
        // around a line of text.
        if (it.Kind == FormItemKind::TextField || it.Kind == FormItemKind::Button) ih = std::max(ih, lineH_ + 6);
        int ix = ox + px(it.X);
        // For a centred label with no width, X is the centre, so the rectangle moves left by half
        // the measured width.
        if (it.Centred && it.W == 0) ix = ox + px(it.X) - iw / 2;
        rects_.push_back({ix, oy + px(it.Y), iw, ih});
    }
    // Each layout starts every field unscrolled.
    scroll_.assign(f_.Items.size(), 0);
}

void FormView::drawField(size_t i, const Rect& r) {
    Image& pic = pf_.Picture();
    const FormItem& it = f_.Items[i];
    const FontSpec& fnt = it.Bold ? bold_ : font_;
    bool focused = int(i) == focus_;
    Fill(pic, r, focused ? kBorder : kFrame);
    Fill(pic, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kField);
    const std::string& t = it.Edit.Text();
    // The text is clipped 3 pixels inside the frame on the left and right, so long text never
    // draws over the border.
    Rect clip{r.x + 3, r.y + 1, r.w - 6, r.h - 2};
    // Caret() is used as a byte count into the UTF-8 text, and the caret's pixel x is the width of
    // that prefix.
    int caretX = pf_.MeasureText(t.substr(0, it.Edit.Caret()), fnt);
    // The text scrolls so that the caret stays in view.
    int& sc = scroll_[i];
    // For example, with clip.w 100 and caretX 120, sc becomes 24 and the caret shows at 96. If the
    // caret then moves back to 10, the next line sets sc to 10.
    if (caretX - sc > clip.w - 4) sc = caretX - clip.w + 4;
    if (caretX - sc < 0) sc = caretX;
    int tx = clip.x + 2 - sc, ty = r.y + (r.h - lineH_) / 2;
    // Only the focused field shows its selection. The highlight spans the pixel widths of the two
    // prefixes.
    if (focused && it.Edit.HasSelection()) {
        int a = pf_.MeasureText(t.substr(0, it.Edit.SelectionStart()), fnt);
        int b = pf_.MeasureText(t.substr(0, it.Edit.SelectionEnd()), fnt);
        Fill(pic, {tx + a, r.y + 3, b - a, r.h - 6}, kTextSel, &clip);
    }
    pf_.DrawText(pic, tx, ty, t, fnt, kText, &clip);
    if (focused) Fill(pic, {tx + caretX, r.y + 4, 1, r.h - 8}, kText, &clip);
}

void FormView::draw() {
    Image& pic = pf_.Picture();
    Fill(pic, box_, kBorder);
    Fill(pic, {box_.x + 2, box_.y + 2, box_.w - 4, box_.h - 4}, kPanel);
    if (titleH_) {
        Fill(pic, {box_.x + 2, box_.y + 2, box_.w - 4, titleH_}, kTitleBar);
        // The title is clipped to the box, so a long caption cannot spill outside the form.
        pf_.DrawText(pic, box_.x + 12, box_.y + 2 + (titleH_ - lineH_) / 2, f_.Caption, bold_, kText, &box_);
    }
    for (size_t i = 0; i < f_.Items.size(); ++i) {
        const FormItem& it = f_.Items[i];
        Rect r = rects_[i];
        bool focused = int(i) == focus_;
        switch (it.Kind) {
            case FormItemKind::Label: {
                const FontSpec& fnt = it.Small ? small_ : it.Bold ? bold_ : font_;
                std::vector<std::string> lines =
                    it.W > 0 ? WrapText(pf_, it.Caption, fnt, r.w) : std::vector<std::string>{it.Caption};
                int y = r.y;
                for (const std::string& l : lines) {
                    int lw = pf_.MeasureText(l, fnt);
                    int x = it.Centred ? r.x + (r.w - lw) / 2 : r.x;
                    // Small labels are drawn in the dim colour.
                    pf_.DrawText(pic, x, y, l, fnt, it.Small ? kDim : kText, &box_);
                    y += lineH_;
                }
                break;
            }
            case FormItemKind::TextField: drawField(i, r); break;
            case FormItemKind::CheckBox: {
                // The square is as tall as one line, or as the item if the item is shorter.
                int s = std::min(r.h, lineH_);
                Rect b{r.x, r.y + (r.h - s) / 2, s, s};
                Fill(pic, b, focused ? kBorder : kFrame);
                Fill(pic, {b.x + 1, b.y + 1, b.w - 2, b.h - 2}, kField);
                if (it.Checked) {  // a tick drawn from two strokes
                    // First stroke: s/2 dots of 2×2 pixels, stepping down and right at a slope of
                    // 2/3 from the left middle of the box.
                    for (int k = 0; k < s / 2; ++k) {
                        int x0 = b.x + 3 + k * 2 / 3, y0 = b.y + s / 2 + k * 2 / 3 - 1;
                        Fill(pic, {x0, y0, 2, 2}, kText);
                    }
                    // Second stroke: it starts where the first ended and climbs at 45 degrees
                    // until it is within 3 pixels of the right edge or 2 of the top.
                    int sx = b.x + 3 + (s / 2) * 2 / 3, sy = b.y + s / 2 + (s / 2) * 2 / 3 - 1;
                    for (int k = 0; sx + k < b.x + b.w - 3 && sy - k > b.y + 2; ++k) Fill(pic, {sx + k, sy - k, 2, 2}, kText);
                }
                pf_.DrawText(pic, b.x + s + 8, r.y + (r.h - lineH_) / 2, it.Caption, font_, kText, &box_);
                if (focused) {
                    int tw = pf_.MeasureText(it.Caption, font_);
                    Fill(pic, {b.x + s + 6, r.y + r.h - 1, tw + 4, 1}, kBorder);
                }
                break;
            }
            case FormItemKind::Button: {
                // The default button's bright frame shows only while no button has focus. In that
                // state Return presses the default button; otherwise it presses the focused one,
                // as in keyDown.
                bool def = it.Default && (focus_ < 0 || f_.Items[size_t(focus_)].Kind != FormItemKind::Button);
                Fill(pic, r, focused || def ? kBorder : kFrame);
                // A button that is both focused and default gets a 2-pixel frame.
                int inset = focused && def ? 2 : 1;
                Fill(pic, {r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset},
                     int(i) == hot_ || int(i) == pressed_ ? kButtonHot : kButton);
                const FontSpec& fnt = it.Bold ? bold_ : font_;
                int lw = pf_.MeasureText(it.Caption, fnt);
                pf_.DrawText(pic, r.x + (r.w - lw) / 2, r.y + (r.h - lineH_) / 2, it.Caption, fnt, kText, &r);
                break;
            }
        }
    }
    pf_.Invalidate(box_);
    pf_.Present();
}

int FormView::hit(int x, int y) const {
    for (size_t i = 0; i < rects_.size(); ++i) {
        if (!focusable(f_.Items[i])) continue;
        Rect r = rects_[i];
        // A check box's hit area is at least lineH_ wide, so the square itself always reacts even
        // when the item is narrower.
        if (f_.Items[i].Kind == FormItemKind::CheckBox) r.w = std::max(r.w, lineH_);
        if (r.contains(x, y)) return int(i);
    }
    return -1;
}

void FormView::focusOn(int i, bool selectText) {
    focus_ = i;
    // Text is selected only on request: Tab focus selects a field's whole text, a click does not.
    if (selectText && i >= 0 && f_.Items[size_t(i)].Kind == FormItemKind::TextField) f_.Items[size_t(i)].Edit.SelectAll();
}

void FormView::moveFocus(int step) {
    int n = int(f_.Items.size());
    for (int k = 1; k <= n; ++k) {
        // The double modulo keeps the index within 0..n-1 for negative steps. For example, with n
        // 4, focus 0 and step -1 the result is 3. With no focus, step 1 tries item 0 first. If no
        // item is focusable, focus stays as it was; with no items the loop never runs.
        int i = (((focus_ < 0 ? -1 : focus_) + step * k) % n + n) % n;
        if (focusable(f_.Items[size_t(i)])) {
            focusOn(i, true);
            return;
        }
    }
}

// The character boundary nearest to a window x in a text field.
size_t FormView::offsetAt(size_t i, int x) {
    const FormItem& it = f_.Items[i];
    const FontSpec& fnt = it.Bold ? bold_ : font_;
    const std::string& t = it.Edit.Text();
    // The pointer x relative to the text's origin. The +5 is the clip's 3 plus the 2 that
    // drawField adds before the text, and the scroll is subtracted as drawField does.
    int rel = x - (rects_[i].x + 5 - scroll_[i]);
    size_t best = 0;
    int bestD = std::abs(rel);
    for (size_t k = 1; k <= t.size(); ++k) {
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so the caret never lands inside a
        // character. The end of the text is always a candidate.
        if (k < t.size() && (static_cast<unsigned char>(t[k]) & 0xC0) == 0x80) continue;
        int d = std::abs(pf_.MeasureText(t.substr(0, k), fnt) - rel);
        // Strict < means a tie keeps the earlier boundary.
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    return best;
}

int FormView::keyDown(const InputEvent& e) {
    bool shift = e.shift & kShift, ctrl = e.shift & kCtrl;
    FormItem* it = focus_ >= 0 ? &f_.Items[size_t(focus_)] : nullptr;
    // Escape gives the cancel button, or -1 so the loop still ends.
    if (e.key == vk::Escape) return f_.CancelButton() >= 0 ? f_.CancelButton() : -1;
    if (e.key == vk::Return) {
        // Return answers with the focused button, else the first default button in item order. If
        // there is neither, the form stays open.
        if (it && it->Kind == FormItemKind::Button) return focus_;
        for (size_t i = 0; i < f_.Items.size(); ++i)
            if (f_.Items[i].Kind == FormItemKind::Button && f_.Items[i].Default) return int(i);
        return -2;
    }
    if (e.key == vk::Tab) {
        moveFocus(shift ? -1 : 1);
        return -2;
    }
    if (!it) return -2;
    // After toggling, Space falls through to the non-field branch and returns -2.
    if (it->Kind == FormItemKind::CheckBox && e.key == vk::Space) f_.Toggle(focus_);
    if (it->Kind == FormItemKind::Button && e.key == vk::Space) return focus_;
    if (it->Kind != FormItemKind::TextField) {
        // Outside text fields, the arrow keys move focus. Inside a field they move the caret.
        if (e.key == vk::Left || e.key == vk::Up) moveFocus(-1);
        if (e.key == vk::Right || e.key == vk::Down) moveFocus(1);
        return -2;
    }
    TextEdit& ed = it->Edit;
    switch (e.key) {
        case vk::Left: ed.Left(shift); break;
        case vk::Right: ed.Right(shift); break;
        case vk::Home: ed.Home(shift); break;
        case vk::End: ed.End(shift); break;
        case vk::Back: ed.Backspace(); break;
        case vk::Delete: ed.Delete(); break;
        default:
            // Ctrl shortcuts compare against upper-case key codes. Copy and cut act only when
            // there is a selection.
            if (ctrl && e.key == 'A') ed.SelectAll();
            else if (ctrl && (e.key == 'C' || e.key == 'X') && ed.HasSelection()) {
                pf_.SetClipboardText(ed.Selected());
                if (e.key == 'X') ed.Delete();
            } else if (ctrl && e.key == 'V') {
                // Paste inserts the clipboard text at the caret through the same Insert used for
                // typing.
                ed.Insert(pf_.ClipboardText());
            }
            break;
    }
    return -2;
}

int FormView::Run() {
    Image& pic = pf_.Picture();
    // Without a valid picture the form is never shown, and the answer is the same as Escape's.
    if (!pic.valid()) return f_.CancelButton();
    OverlayHold hold(pf_);
    layout();
    // The first focusable item starts with focus, with its text selected if it is a field.
    moveFocus(1);
    Image under(box_.w, box_.h);
    // The pixels under the box are saved here and put back when the form closes.
    Blit(under, 0, 0, box_.w, box_.h, pic, box_.x, box_.y);
    draw();
    int answer = -2;
    while (answer == -2) {
        // The wait has a timeout of 50, so SessionEnding is polled even when no input arrives.
        pf_.WaitForEvent(50);
        // The desktop session ends: the form goes as if Escape was pressed.
        if (SessionEnding()) answer = f_.CancelButton() >= 0 ? f_.CancelButton() : -1;
        InputEvent e;
        bool redraw = false;
        // Reading stops as soon as there is an answer, so any later events stay queued.
        while (answer == -2 && pf_.PollEvent(e)) {
            redraw = true;
            switch (e.kind) {
                case InputEvent::KeyDown: answer = keyDown(e); break;
                case InputEvent::KeyPress:
                    // Characters arrive as code points; control keys came with their key-down.
                    if (focus_ >= 0 && f_.Items[size_t(focus_)].Kind == FormItemKind::TextField && e.key >= 32 &&
                        e.key != 127 && !(e.shift & kCtrl))
                        f_.Items[size_t(focus_)].Edit.Insert(Utf8Of(uint32_t(e.key)));
                    break;
                case InputEvent::MouseDown: {
                    if (e.button != kLeftButton) break;
                    int i = hit(e.x, e.y);
                    if (i < 0) break;
                    FormItem& it = f_.Items[size_t(i)];
                    if (it.Kind == FormItemKind::TextField) {
                        focusOn(i, false);
                        // With Shift held, the click extends the selection from the old caret
                        // instead of moving it.
                        it.Edit.SetCaret(offsetAt(size_t(i), e.x), (e.shift & kShift) != 0);
                        // This lets MouseMove drag the caret while the left button stays down.
                        selecting_ = true;
                    } else if (it.Kind == FormItemKind::CheckBox) {
                        focusOn(i, false);
                        // A check box changes on the press. A button waits for the release.
                        f_.Toggle(i);
                    } else {
                        pressed_ = i;
                    }
                    break;
                }
                case InputEvent::DblClick: {
                    int i = hit(e.x, e.y);
                    if (i >= 0 && f_.Items[size_t(i)].Kind == FormItemKind::TextField) f_.Items[size_t(i)].Edit.SelectAll();
                    break;
                }
                case InputEvent::MouseMove:
                    if (selecting_ && (e.button & kLeftButton) && focus_ >= 0)
                        f_.Items[size_t(focus_)].Edit.SetCaret(offsetAt(size_t(focus_), e.x), true);
                    hot_ = hit(e.x, e.y);
                    // Only buttons light up under the pointer.
                    if (hot_ >= 0 && f_.Items[size_t(hot_)].Kind != FormItemKind::Button) hot_ = -1;
                    break;
                case InputEvent::MouseUp:
                    selecting_ = false;
                    // A button answers only when the release is over the same button. Releasing
                    // elsewhere drops the press.
                    if (pressed_ >= 0 && hit(e.x, e.y) == pressed_) answer = pressed_;
                    pressed_ = -1;
                    break;
                case InputEvent::Close: answer = f_.CancelButton() >= 0 ? f_.CancelButton() : -1; break;
                case InputEvent::Raise: pf_.RaiseWindow(); break;
                default: break;
            }
        }
        // No redraw happens once there is an answer, because the saved pixels go back right after
        // the loop.
        if (redraw && answer == -2) draw();
    }
    // The saved pixels are restored, then that area is repainted.
    Blit(pic, box_.x, box_.y, box_.w, box_.h, under, 0, 0);
    pf_.Invalidate(box_);
    pf_.Present();
    return answer;
}

}  // namespace

// Each call builds a new view, so layout, focus and scroll start fresh.
int WindowDialogs::ShowForm(Form& form) { return FormView(platform_, form).Run(); }

}  // namespace nubo
