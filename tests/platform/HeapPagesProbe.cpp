// Runs what a large scene does to the heap, with malloc tuned as the program tunes it at its
// start, and prints what stays resident: a process of its own, built without the sanitizers,
// so that glibc's allocator is the one measured whatever the build of the tests.
//   reserved <bytes marked by the reserve>
//   base <resident bytes before>
//   kept <resident bytes once 800 MB were allocated, touched and freed>
//   released <resident bytes after ReleaseFreedHeap>
//   marked <1 when memory taken after the release lies in a range marked for huge pages>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeapPages.h"

namespace {

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Whether the mapping that holds address is marked for huge pages ("hg" among its flags).
bool MarkedForHugePages(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = begin <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            std::istringstream flags(line.substr(8));
            std::string flag;
            while (flags >> flag) {
                if (flag == "hg") {
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

// Blocks of 64 kB, as the driver bins a frame, touched.
std::vector<void*> Take(size_t bytes) {
    std::vector<void*> blocks(bytes / (64 * 1024));
    for (void*& block : blocks) {
        block = std::malloc(64 * 1024);
        std::memset(block, 1, 64 * 1024);
    }
    return blocks;
}

void Give(std::vector<void*>& blocks) {
    for (void* block : blocks) {
        std::free(block);
    }
    blocks.clear();
}

}  // namespace

int main() {
    std::printf("reserved %zu\n", platform::ReserveHugePageHeap(size_t(1) << 30));
    std::printf("base %ld\n", ResidentBytes());
    std::vector<void*> blocks = Take(size_t(800) << 20);
    Give(blocks);
    std::printf("kept %ld\n", ResidentBytes());
    platform::ReleaseFreedHeap();
    std::printf("released %ld\n", ResidentBytes());
    blocks = Take(size_t(64) << 20);
    std::printf("marked %d\n", MarkedForHugePages(blocks.back()) ? 1 : 0);
    Give(blocks);
    return 0;
}
