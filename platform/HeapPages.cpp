#include "HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <string>

namespace platform {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// glibc's defaults: up to 65536 mapped blocks, 128 kB taken beyond each growth of the heap.
constexpr int kDefaultMmapMax = 65536;
constexpr int kDefaultTopPad = 128 * 1024;

// What ReserveHugePageHeap reserved; 0 while nothing was.
size_t g_reserveBytes = 0;

bool HugePagesOnRequest() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[madvise]") != std::string::npos || modes.find("[always]") != std::string::npos;
}

uintptr_t Break() {
    return reinterpret_cast<uintptr_t>(::sbrk(0));
}

int MalloptBytes(size_t bytes) {
    return static_cast<int>(std::min<size_t>(bytes, INT_MAX));
}

// Grows the break heap by about reserveBytes of address space (pages count once touched) and
// marks what it grew by for huge pages. A block larger than all the heap's free memory, its
// free top included, can only come from a growth of the heap, and the top pad makes that
// growth take the reserve besides; mapping is switched off meanwhile so that the block's size
// does not send it to a mapping of its own. Freed again, the block goes back to the free top,
// which the trim threshold keeps. Another allocator (the address sanitizer's) sees a small
// block. Returns the bytes marked; 0 when the heap did not grow.
size_t GrowAndMark(size_t reserveBytes) {
    const size_t request = ::mallinfo2().fordblks + 64 * 1024;
    const uintptr_t before = Break();
    ::mallopt(M_TOP_PAD, MalloptBytes(reserveBytes));
    ::mallopt(M_MMAP_MAX, 0);
    void* block = ::malloc(request);
    ::mallopt(M_MMAP_MAX, kDefaultMmapMax);
    ::mallopt(M_TOP_PAD, kDefaultTopPad);
    ::free(block);
    const uintptr_t after = Break();
    const uintptr_t begin = (before + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = after & ~(kHugePage - 1);
    if (block == nullptr || after <= before || end <= begin ||
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) {
        return 0;
    }
    return end - begin;
}

}  // namespace

size_t ReserveHugePageHeap(size_t reserveBytes) {
    if (reserveBytes < 2 * kHugePage || !HugePagesOnRequest()) {
        return 0;
    }
    // The heap is never trimmed back by a free, so that it stays inside the marked range.
    ::mallopt(M_TRIM_THRESHOLD, MalloptBytes(2 * reserveBytes));
    // Setting these options stops glibc from raising its mapping threshold as large blocks
    // are freed; blocks up to where it would end (32 MB) come from the heap as they would.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const size_t marked = GrowAndMark(reserveBytes);
    if (marked != 0) {
        g_reserveBytes = reserveBytes;
    }
    return marked;
}

size_t ReleaseFreedHeap() {
    // With the reserve, the trim takes the break down to the last block in use: the range
    // above it is no longer the heap's, and the heap's next growth would not be marked.
    ::malloc_trim(0);
    return g_reserveBytes != 0 ? GrowAndMark(g_reserveBytes) : 0;
}

}  // namespace platform
