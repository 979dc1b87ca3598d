#pragma once

#include <cstddef>

namespace platform {

// Lets the memory that malloc hands out come in transparent huge pages where the system
// offers them on request (the "madvise" mode): the heap is reserved ahead, up to reserveBytes,
// and that range is marked for huge pages. Touching fresh memory then costs one fault per
// 2 MB instead of one per 4 kB, which on a virtual machine is much of the time the driver
// spends in a large first draw. The heap then keeps what it has grown to. Returns the bytes
// marked: 0 when there are no huge pages to ask for (nothing changed), or when the heap did
// not grow (another allocator, as under the address sanitizer).
size_t ReserveHugePageHeap(size_t reserveBytes);

}  // namespace platform
