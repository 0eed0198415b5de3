// The pop-up menu drawn in the window: a column of items per open level, submenus opening beside
// their item on hover or the right arrow, closed level by level with the left arrow or Escape.
#include <algorithm>
#include <cstdlib>

#include "engine/ui/window_dialogs.h"
#include "platform/session_end.h"
#include "platform/vkeys.h"

namespace nubo {

namespace {

const uint32_t kPanel = 0xFF23272Eu, kBorder = 0xFF4A90D9u, kText = 0xFFE8EAEDu, kGrey = 0xFF6E7580u,
               kHot = 0xFF3F6FA8u;

struct Level {
    const std::vector<MenuItem>* items = nullptr;
    Rect box;
    int hot = -1;
    Image under;  // what the level covers, put back when it closes
};

struct Metrics {
    FontSpec font;
    int lineH = 0, rowH = 0;
};

bool choosable(const MenuItem& item) { return item.Enabled; }

// The next enabled item from `from` in direction `step` (wrapping), or -1 when none is.
int nextEnabled(const std::vector<MenuItem>& items, int from, int step) {
    const int n = int(items.size());
    for (int k = 1; k <= n; ++k) {
        int i = ((from + step * k) % n + n) % n;
        if (choosable(items[size_t(i)])) return i;
    }
    return -1;
}

}  // namespace

MenuPath WindowDialogs::ShowPopupMenu(const std::vector<MenuItem>& tree, int x, int y) {
    Image& pic = platform_.Picture();
    if (!pic.valid() || tree.empty()) return {};
    OverlayHold hold(platform_);
    Metrics m;
    m.font = FontSpec{"Liberation Sans", std::max(12, pic.h / 62)};
    platform_.MeasureText("Ag", m.font, &m.lineH);
    m.rowH = std::max(m.lineH, m.font.size + 3) + 8;
    const int checkW = 16, arrowW = 18;

    std::vector<Level> levels;
    auto draw = [&](Level& l) {
        Fill(pic, l.box, kBorder);
        Fill(pic, {l.box.x + 1, l.box.y + 1, l.box.w - 2, l.box.h - 2}, kPanel);
        for (size_t i = 0; i < l.items->size(); ++i) {
            const MenuItem& item = (*l.items)[i];
            Rect r{l.box.x + 2, l.box.y + 2 + int(i) * m.rowH, l.box.w - 4, m.rowH};
            if (int(i) == l.hot && item.Enabled) Fill(pic, r, kHot);
            uint32_t colour = item.Enabled ? kText : kGrey;
            if (item.Checked) {  // the check mark: a short and a long stroke
                int s = std::max(5, m.rowH / 4), x0 = r.x + 2, y0 = r.y + m.rowH / 2;
                for (int k = 0; k < s / 2; ++k) Fill(pic, {x0 + k, y0 + k - 1, 2, 2}, colour);
                for (int k = 0; k < s; ++k) Fill(pic, {x0 + s / 2 + k, y0 + s / 2 - k - 2, 2, 2}, colour);
            }
            platform_.DrawText(pic, r.x + checkW, r.y + 4, item.Caption, m.font, colour, &r);
            if (!item.Children.empty()) {  // a small triangle pointing right
                int h = std::max(4, m.rowH / 5), ax = r.x + r.w - arrowW + 4, ay = r.y + m.rowH / 2;
                for (int k = 0; k < h; ++k) Fill(pic, {ax + k, ay - (h - k), 1, 2 * (h - k)}, colour);
            }
        }
        platform_.Invalidate(l.box);
    };
    auto open = [&](const std::vector<MenuItem>* items, int px, int py, int leftEdge) {
        Level l;
        l.items = items;
        int w = 0;
        for (const MenuItem& item : *items) w = std::max(w, platform_.MeasureText(item.Caption, m.font));
        w += checkW + arrowW + 8;
        int h = int(items->size()) * m.rowH + 4;
        // A submenu that does not fit on the right opens to the left of its parent.
        if (px + w > pic.w && leftEdge >= 0) px = leftEdge - w;
        l.box = {std::clamp(px, 0, std::max(0, pic.w - w)), std::clamp(py, 0, std::max(0, pic.h - h)), w, h};
        l.under = Image(l.box.w, l.box.h);
        Blit(l.under, 0, 0, l.box.w, l.box.h, pic, l.box.x, l.box.y);
        levels.push_back(std::move(l));
        draw(levels.back());
    };
    auto closeTo = [&](size_t depth) {  // keep the first `depth` levels open
        while (levels.size() > depth) {
            Level& l = levels.back();
            Blit(pic, l.box.x, l.box.y, l.box.w, l.box.h, l.under, 0, 0);
            platform_.Invalidate(l.box);
            levels.pop_back();
        }
    };
    auto openSubmenu = [&](size_t depth) {  // the hot item's submenu of levels[depth], if it has one
        Level& l = levels[depth];
        if (l.hot < 0) return false;
        const MenuItem& item = (*l.items)[size_t(l.hot)];
        if (!item.Enabled || item.Children.empty()) return false;
        Rect row{l.box.x, l.box.y + 2 + l.hot * m.rowH - 2, l.box.w, m.rowH};
        open(&item.Children, row.x + row.w, row.y, row.x);
        return true;
    };
    auto path = [&](size_t depth, int row) {
        MenuPath chosen;
        for (size_t i = 0; i < depth; ++i) chosen.Indexes.push_back(levels[i].hot);
        chosen.Indexes.push_back(row);
        return chosen;
    };
    auto hit = [&](int px, int py, size_t& depth, int& row) {  // the deepest level wins
        for (size_t i = levels.size(); i-- > 0;) {
            const Level& l = levels[i];
            if (!l.box.contains(px, py)) continue;
            depth = i;
            row = std::clamp((py - l.box.y - 2) / m.rowH, 0, int(l.items->size()) - 1);
            return true;
        }
        return false;
    };
    // Hovering an item makes it the level's hot item and opens its submenu in place of another.
    auto hover = [&](size_t depth, int row) {
        Level& l = levels[depth];
        if (l.hot == row && (levels.size() > depth + 1 || (*l.items)[size_t(row)].Children.empty())) return;
        closeTo(depth + 1);
        levels[depth].hot = row;
        draw(levels[depth]);
        openSubmenu(depth);
    };

    open(&tree, x, y, -1);
    platform_.Present();
    MenuPath answer;
    bool done = false, pressedInside = false;
    // The release of the press that opened the menu lands where it opened, on its first item:
    // it chooses nothing until the pointer has moved.
    bool moved = false;
    while (!done) {
        platform_.WaitForEvent(50);
        if (SessionEnding()) done = true;
        InputEvent e;
        while (!done && platform_.PollEvent(e)) {
            size_t depth = 0;
            int row = -1;
            switch (e.kind) {
                case InputEvent::MouseMove:
                    if (std::abs(e.x - x) > 2 || std::abs(e.y - y) > 2) moved = true;
                    if (hit(e.x, e.y, depth, row)) hover(depth, row);
                    break;
                case InputEvent::MouseDown:
                    pressedInside = hit(e.x, e.y, depth, row);
                    if (!pressedInside) done = true;
                    break;
                case InputEvent::MouseUp:
                    // The menu opened by a press: its release on an item chooses it, as does a click.
                    if (!moved && !pressedInside) break;
                    if (hit(e.x, e.y, depth, row)) {
                        const MenuItem& item = (*levels[depth].items)[size_t(row)];
                        if (item.Enabled && item.Children.empty()) {
                            answer = path(depth, row);
                            done = true;
                        } else {
                            hover(depth, row);
                        }
                    } else if (pressedInside) {
                        done = true;
                    }
                    break;
                case InputEvent::KeyDown: {
                    Level& deepest = levels.back();
                    if (e.key == vk::Escape) {
                        if (levels.size() > 1) closeTo(levels.size() - 1);
                        else done = true;
                    } else if (e.key == vk::Left) {
                        if (levels.size() > 1) closeTo(levels.size() - 1);
                    } else if (e.key == vk::Down || e.key == vk::Up) {
                        int next = nextEnabled(*deepest.items, deepest.hot < 0 && e.key == vk::Down ? -1 : deepest.hot,
                                               e.key == vk::Down ? 1 : -1);
                        if (next >= 0) {
                            deepest.hot = next;
                            draw(deepest);
                        }
                    } else if (e.key == vk::Right || e.key == vk::Return) {
                        if (openSubmenu(levels.size() - 1)) {
                            Level& sub = levels.back();
                            sub.hot = nextEnabled(*sub.items, -1, 1);
                            draw(sub);
                        } else if (e.key == vk::Return && deepest.hot >= 0 &&
                                   (*deepest.items)[size_t(deepest.hot)].Enabled) {
                            answer = path(levels.size() - 1, deepest.hot);
                            done = true;
                        }
                    }
                    break;
                }
                case InputEvent::Wheel:
                    // Over a column, the wheel moves its lit item as the arrow keys do.
                    if (e.wheelY != 0 && hit(e.x, e.y, depth, row)) {
                        Level& l = levels[depth];
                        int next = l.hot < 0 ? row : l.hot;
                        for (int n = 0; n < std::abs(e.wheelY); ++n) {
                            int step = nextEnabled(*l.items, next, e.wheelY > 0 ? -1 : 1);
                            if (step >= 0) next = step;
                        }
                        if (next >= 0 && next != l.hot) hover(depth, next);
                    }
                    break;
                case InputEvent::Close: done = true; break;
                default: break;
            }
        }
        platform_.Present();
    }
    closeTo(0);
    platform_.Present();
    return answer;
}

}  // namespace nubo
