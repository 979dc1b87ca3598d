#pragma once

#include <cstddef>

namespace platform {

// Lets the memory that malloc hands out come in transparent huge pages where the system
// offers them on request (the "madvise" mode): the heap is reserved ahead, up to reserveBytes,
// and that range is marked for huge pages. Touching fresh memory then costs one fault per
// 2 MB instead of one per 4 kB, which on a virtual machine is most of the time the driver
// spends in a large first draw. Returns the bytes marked; 0 when nothing could be (another
// allocator, no break heap, or no huge pages), and then nothing has changed.
size_t ReserveHugePageHeap(size_t reserveBytes);

}  // namespace platform
