/*
 * Turns captions into a one-level menu, checking only the item at the given index.
 */
#include "engine/ui/menu.h"

namespace nubo {

std::vector<MenuItem> FlatMenu(const std::vector<std::string>& captions, int checked) {
    std::vector<MenuItem> items(captions.size());
    for (size_t i = 0; i < captions.size(); ++i) {
        items[i].Caption = captions[i];
        // Any negative or too-large index checks nothing.
        items[i].Checked = int(i) == checked;
    }
    return items;
}

}  // namespace nubo
