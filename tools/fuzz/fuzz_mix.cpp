// libFuzzer target: any bytes as a mix file. The reader must neither crash nor read outside them.
#include <cstddef>
#include <cstdint>

#include "fuzz_program.h"
#include "mixfile/mix_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static nubo::fuzz::FuzzProgram f;
    nubo::ReadMixBytes(f.p, data, size, f.dir);
    f.ForgetUnpackedWaves();
    return 0;
}
