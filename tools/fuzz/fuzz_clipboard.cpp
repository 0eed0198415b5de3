// libFuzzer target: any bytes as the clipboard file "seltemp".
#include <cstddef>
#include <cstdint>

#include "arrangement/editing.h"
#include "arrangement/tracks.h"
#include "fuzz_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static nubo::fuzz::FuzzProgram f;
    nubo::ClearArrangement(f.p);
    nubo::PasteClipboardBytes(f.p, data, size, 3, 1280);
    return 0;
}
