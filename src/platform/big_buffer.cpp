#include "platform/big_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace nubo {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kBigFrom = 2 * kHugePage;  // below this the heap serves

size_t roundUp(size_t n) { return (n + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* AllocateBig(size_t bytes) {
    if (bytes < kBigFrom) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // Map one huge page more than needed and trim both ends to a 2 MiB boundary.
    const size_t size = roundUp(bytes);
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto base = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (base + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > base) munmap(raw, aligned - base);
    size_t tail = base + size + kHugePage - (aligned + size);
    if (tail) munmap(reinterpret_cast<void*>(aligned + size), tail);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint: fine if refused
    return reinterpret_cast<void*>(aligned);
}

void FreeBig(void* p, size_t bytes) {
    if (!p) return;
    if (bytes < kBigFrom) {
        std::free(p);
        return;
    }
    munmap(p, roundUp(bytes));
}

}  // namespace nubo
