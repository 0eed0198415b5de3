#pragma once
// An allocator for large pixel buffers. Fresh memory costs a page fault per 4 KiB page, and this
// adds up: the first visit to a studio fills about 15 MB of pictures. Buffers of a few MB come from
// their own mapping, aligned so that the kernel can back it with 2 MiB pages where it allows
// (transparent huge pages in "madvise" mode), which makes filling them several times cheaper.
// Small buffers come from the ordinary heap.
#include <cstddef>
#include <new>

namespace nubo {

void* AllocateBig(size_t bytes);
void FreeBig(void* p, size_t bytes);

template <class T>
struct BigBufferAllocator {
    using value_type = T;
    BigBufferAllocator() = default;
    template <class U>
    BigBufferAllocator(const BigBufferAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBig(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) { FreeBig(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BigBufferAllocator<U>&) const { return true; }
};

}  // namespace nubo
