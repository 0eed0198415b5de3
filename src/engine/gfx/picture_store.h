#pragma once
// The program's pictures by handle: each file is decoded once when loaded and kept until closed.
// The picture sets are packed pictures (engine/gfx/picture_file.h); PNG and BMP files are read too.
#include <memory>
#include <vector>

#include "platform/image.h"

namespace nubo {

class PictureStore {
public:
    // Loads rec.FileName (named without extension in the page files: ".npix", ".png", then ".bmp"
    // is tried beside it) into a free handle and fills rec's handle and size. False, rec untouched, when
    // there is no readable picture.
    bool ALoad(PictureRecord& rec);
    void AClose(int handle);
    const Image* PictureOf(int handle) const;  // the pixels behind a handle, or null
    // Keeps a picture made in memory; its handle.
    int Add(Image img);

private:
    std::vector<std::unique_ptr<Image>> pictures_;  // index = handle; null = free slot
};

}  // namespace nubo
