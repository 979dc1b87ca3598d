#pragma once

#include <cstddef>

namespace platform {

// Lets the memory that malloc hands out come in transparent huge pages where the system
// offers them on request (the "madvise" mode): the heap is reserved ahead, up to reserveBytes,
// and that range is marked for huge pages. Touching fresh memory then costs one fault per
// 2 MB instead of one per 4 kB, which on a virtual machine is much of the time the driver
// spends in a large first draw. Freeing never shrinks the heap out of the marked range: what
// was freed stays with the process until ReleaseFreedHeap gives it back. Returns the bytes
// marked: 0 when there are no huge pages to ask for (nothing changed), or when the heap did
// not grow (another allocator, as under the address sanitizer).
size_t ReserveHugePageHeap(size_t reserveBytes);

// Gives the pages of freed heap memory back to the system: the free blocks of every arena and
// the free top of the heap (malloc_trim). Worth its cost when much was freed at once, as when
// the objects of a large scene are deleted. After a reserve by ReserveHugePageHeap the heap
// is reserved and marked again, so that the next large scene comes in huge pages too. Returns
// the bytes marked anew (0 without a reserve). UI thread only.
size_t ReleaseFreedHeap();

}  // namespace platform
