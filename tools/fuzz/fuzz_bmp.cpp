// libFuzzer target: any bytes as a BMP picture.
#include <cstddef>
#include <cstdint>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nubo::Image img = nubo::DecodeBmp(data, size);
    (void)img;
    return 0;
}
