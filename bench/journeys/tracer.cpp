// Records the entries of instrumented functions between JourneyStart and JourneyStop: the address
// as an offset into its own file (addr2line reads those for a PIE) and the call depth.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#define NOTRACE __attribute__((no_instrument_function))

namespace {
struct Entry { uintptr_t offset; int depth; };
bool recording = false;
int depth = 0;
std::vector<Entry>* entries = nullptr;
}  // namespace

extern "C" {
NOTRACE void __cyg_profile_func_enter(void* fn, void*) {
    if (!recording) return;
    recording = false;  // dladdr and the vector are not instrumented, but stay safe
    Dl_info info{};
    uintptr_t base = dladdr(fn, &info) ? uintptr_t(info.dli_fbase) : 0;
    entries->push_back({uintptr_t(fn) - base, depth});
    ++depth;
    recording = true;
}
NOTRACE void __cyg_profile_func_exit(void*, void*) {
    if (recording) --depth;
}
}

NOTRACE void JourneyStart() {
    if (!entries) entries = new std::vector<Entry>;
    entries->clear();
    entries->reserve(1 << 20);
    depth = 0;
    recording = true;
}

NOTRACE void JourneyStop(const char* path) {
    recording = false;
    FILE* f = std::fopen(path, "w");
    if (!f) return;
    for (const Entry& e : *entries) std::fprintf(f, "%#lx %d\n", static_cast<unsigned long>(e.offset), e.depth);
    std::fclose(f);
}
