#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The probe's figures by name (HeapPagesProbe.cpp).
std::map<std::string, long> RunProbe() {
    std::map<std::string, long> figures;
    FILE* out = ::popen(HEAP_PAGES_PROBE, "r");
    if (out == nullptr) {
        return figures;
    }
    char name[32];
    long value = 0;
    while (std::fscanf(out, "%31s %ld", name, &value) == 2) {
        figures[name] = value;
    }
    EXPECT_EQ(::pclose(out), 0);
    return figures;
}

}  // namespace

// 800 MB freed at once, as when a large scene goes: with the heap reserved ahead and never
// trimmed by a free, it all stays resident until the release gives it back; memory taken
// afterwards still comes from a range marked for huge pages.
TEST(HeapPages, FreedMemoryGoesBackAndTheHeapStaysMarked) {
    const std::map<std::string, long> figures = RunProbe();
    ASSERT_EQ(figures.size(), 5u);
    const long base = figures.at("base");
    constexpr long kMB = 1 << 20;
    EXPECT_LT(figures.at("released"), base + 64 * kMB)
        << "resident after the release: " << figures.at("released") / kMB << " MB, before " << base / kMB;
    if (figures.at("reserved") == 0) {
        // No huge pages on request here: malloc kept glibc's own tuning.
        return;
    }
    EXPECT_GT(figures.at("kept"), base + 600 * kMB) << "the reserve no longer keeps what is freed";
    EXPECT_EQ(figures.at("marked"), 1);
}
