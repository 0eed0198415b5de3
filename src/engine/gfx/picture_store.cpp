/*
 * Keeps decoded pictures in slots whose index is the handle. ALoad and Add fill the lowest free
 * slot, AClose empties one and PictureOf reads one, so a closed handle's number is given out
 * again.
 */
#include "engine/gfx/picture_store.h"

#include "engine/gfx/picture_file.h"
#include "platform/files.h"

namespace nubo {

bool PictureStore::ALoad(PictureRecord& rec) {
    std::string name = ToNativePath(rec.FileName);
    Image img = ReadPicture(name);
    if (!img.valid()) {
        // The trailing dot goes, so that "name." tries "name.png" and not "name..png".
        if (!name.empty() && name.back() == '.') name.pop_back();
        for (const char* ext : {kPackedExtension, ".png", ".bmp"})
            if (!img.valid()) img = ReadPicture(name + ext);
    }
    if (!img.valid()) return false;
    rec.Width = img.w;
    rec.Height = img.h;
    rec.Handle = Add(std::move(img));
    return true;
}

int PictureStore::Add(Image img) {
    size_t slot = 0;
    while (slot < pictures_.size() && pictures_[slot]) ++slot;
    if (slot == pictures_.size()) pictures_.emplace_back();
    pictures_[slot] = std::make_unique<Image>(std::move(img));
    return int(slot);
}

void PictureStore::AClose(int handle) {
    if (handle >= 0 && size_t(handle) < pictures_.size()) pictures_[size_t(handle)].reset();
}

const Image* PictureStore::PictureOf(int handle) const {
    if (handle < 0 || size_t(handle) >= pictures_.size()) return nullptr;
    return pictures_[size_t(handle)].get();
}

}  // namespace nubo
