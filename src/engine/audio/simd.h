#pragma once
// Hot loops get an AVX2 clone that the loader picks on machines that have it. ThreadSanitizer's
// runtime is not up yet when the loader picks, so its builds keep the plain version only.
#if defined(__SANITIZE_THREAD__)
#define NUBO_SIMD_CLONES
#else
#define NUBO_SIMD_CLONES __attribute__((target_clones("arch=haswell", "default")))
#endif
