#include <gtest/gtest.h>

#include <cstring>

#include "SceneWriter.h"

using namespace scenewriter;

namespace {
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
}  // namespace

// The writer's framing, checked against the container layout written out by hand.
TEST(SceneWriter, HeaderEncodingAndCycleFraming) {
    SceneWriter legacy(0);
    EXPECT_TRUE(legacy.Bytes().empty()) << "a legacy file has no header";

    SceneWriter w(2, 20120727);
    w.Encoding(1);
    w.BeginCycle();
    w.Record("ABCD", std::vector<uint8_t>{1, 2, 3});
    w.EndCycle();
    const auto& b = w.Bytes();
    ASSERT_EQ(b.size(), 12u + 20u + 12u + 11u);
    EXPECT_EQ(std::memcmp(b.data(), "OSFF", 4), 0);
    EXPECT_EQ(I32At(b, 4), 2);
    EXPECT_EQ(I32At(b, 8), 20120727);
    EXPECT_EQ(std::memcmp(b.data() + 12, "ENCD", 4), 0);
    EXPECT_EQ(I32At(b, 16), 12);
    EXPECT_EQ(I32At(b, 20), 500);
    EXPECT_EQ(I32At(b, 28), 1);
    EXPECT_EQ(std::memcmp(b.data() + 32, "CYC ", 4), 0);
    EXPECT_EQ(I32At(b, 40), 11) << "block size counts the inner records";
    EXPECT_EQ(std::memcmp(b.data() + 44, "ABCD", 4), 0);
}

TEST(SceneWriter, ObjectPayloadsInBothLayouts) {
    CommonFields common;
    common.id = 3;
    ItemBlock items;
    items.Value<int32_t>(500, 9);
    ByteSink legacyFields;
    legacyFields.I32(9);
    const ByteSink tagged = SceneWriter::TaggedPayload(common, items);
    EXPECT_EQ(I32At(tagged.Bytes(), 0), 0);
    EXPECT_EQ(I32At(tagged.Bytes(), 4), 214) << "all eight common items";
    EXPECT_EQ(tagged.Size(), 8u + 214u + 12u);
    const ByteSink legacy = SceneWriter::LegacyPayload(common, legacyFields);
    EXPECT_EQ(legacy.Size(), 144u + 4u);
    EXPECT_EQ(I32At(legacy.Bytes(), 0), 3);
}
