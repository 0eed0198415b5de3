#pragma once
// A pop-up menu as a tree: items with a caption, a check mark, enabled or greyed, and a submenu
// when they have children. A choice is the path of indexes from the top level down.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace nubo {

struct MenuItem {
    std::string Caption;
    bool Enabled = true;   // a greyed item cannot be chosen (nor its submenu opened)
    bool Checked = false;
    std::vector<MenuItem> Children;  // a submenu when not empty

    MenuItem() = default;
    explicit MenuItem(std::string caption, bool enabled = true, bool checked = false, std::vector<MenuItem> children = {})
        : Caption(std::move(caption)), Enabled(enabled), Checked(checked), Children(std::move(children)) {}
};

// A chosen path: {2} the third item of the top level, {0, 3, 1} an item two submenus down;
// empty when nothing was chosen. Converts from an index, so that a flat menu's answer is one.
struct MenuPath {
    std::vector<int> Indexes;
    MenuPath() = default;
    MenuPath(int index) : Indexes{index} {}  // implicit: a flat menu's answer is its index
    MenuPath(std::initializer_list<int> path) : Indexes(path) {}
    bool Chosen() const { return !Indexes.empty() && Indexes.front() >= 0; }
};

// The flat menu's items: captions only, one of them checked (or none).
std::vector<MenuItem> FlatMenu(const std::vector<std::string>& captions, int checked = -1);

}  // namespace nubo
