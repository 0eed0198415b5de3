// libFuzzer target: any bytes as the library file; the loaded records are then sorted and sized
// as start-up does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_program.h"
#include "library/library_file.h"
#include "library/sorting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static nubo::fuzz::FuzzProgram f;
    nubo::ReadLibraryText(f.p, std::string_view(reinterpret_cast<const char*>(data), size));
    nubo::RebuildImportOrder(f.p);
    nubo::sorting(f.p, false);
    nubo::SetPixelWidths(f.p);
    return 0;
}
