// libFuzzer target: any bytes as the installer's copy list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_program.h"
#include "library/copy_cache.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static nubo::fuzz::FuzzProgram f;
    std::string path = f.dir + "copylist";
    if (!nubo::fuzz::WriteScratch(path, data, size)) return 0;
    nubo::ReadCopyList(f.p, path);
    return 0;
}
