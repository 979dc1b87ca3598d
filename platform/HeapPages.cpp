#include "HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

bool HugePagesOnRequest() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[madvise]") != std::string::npos || modes.find("[always]") != std::string::npos;
}

int MalloptBytes(size_t bytes) {
    return static_cast<int>(std::min<size_t>(bytes, INT_MAX));
}

}  // namespace

size_t ReserveHugePageHeap(size_t reserveBytes) {
    if (reserveBytes < 2 * kHugePage || !HugePagesOnRequest()) {
        return 0;
    }
    const uintptr_t before = reinterpret_cast<uintptr_t>(::sbrk(0));
    // The next growth of the break heap takes the whole reserve (address space only: pages
    // count once touched), and the heap is never trimmed back below it, so that it stays
    // inside the marked range.
    ::mallopt(M_TRIM_THRESHOLD, MalloptBytes(2 * reserveBytes));
    ::mallopt(M_TOP_PAD, MalloptBytes(reserveBytes));
    std::vector<void*> blocks;
    for (int i = 0; i < 64 && reinterpret_cast<uintptr_t>(::sbrk(0)) == before; ++i) {
        blocks.push_back(::malloc(64 * 1024));
    }
    for (void* block : blocks) {
        ::free(block);
    }
    ::mallopt(M_TOP_PAD, 128 * 1024);  // glibc's default
    // Setting these options stops glibc from raising its mapping threshold as large blocks
    // are freed; blocks up to where it would end (32 MB) come from the heap as they would.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const uintptr_t after = reinterpret_cast<uintptr_t>(::sbrk(0));
    const uintptr_t begin = (before + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = after & ~(kHugePage - 1);
    if (after == before || end <= begin ||
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) {
        return 0;
    }
    return end - begin;
}

}  // namespace platform
