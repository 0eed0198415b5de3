#pragma once
// Float output to 16-bit PCM: round half to even, clamp. The one conversion used by the devices,
// the export and the tests, so all three agree sample for sample.
#include <cstddef>
#include <cstdint>

namespace nubo {

void ToPcm16(const float* in, int16_t* out, size_t samples);

}  // namespace nubo
