// The particle records the writer makes, checked word by word against the record layouts:
// field order after the legacy common block, and the tagged item ids and widths.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "ParticleRecords.h"

using namespace scenewriter;

namespace {

// Copies the native-endian 32-bit word at a byte offset. Callers must keep at + 4 within the
// vector.
int32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// Float counterpart of WordAt, with the same bounds rule.
float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
    float value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The payload of the only record of a file written by the writer.
std::vector<uint8_t> Payload(const SceneWriter& writer) {
    const std::vector<uint8_t>& bytes = writer.Bytes();
    // A tagged file has 12 bytes before its first record, and each record has 8 more before its
    // payload. Both are skipped.
    const size_t start = writer.Tagged() ? 12 : 0;
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(start) + 8, bytes.end());
}

// Item id -> size of the class items of a tagged payload.
std::map<int32_t, int32_t> ItemSizes(const std::vector<uint8_t>& payload) {
    std::map<int32_t, int32_t> sizes;
    // Item ids and sizes are read only after the block whose length is the payload's second word.
    // Each item is then an id, a size and that many bytes; for example {506, 8} advances 16 bytes.
    // A tail shorter than 8 bytes ends the walk, and a repeated id keeps its last size.
    size_t at = 8 + static_cast<size_t>(WordAt(payload, 4));
    while (at + 8 <= payload.size()) {
        sizes[WordAt(payload, at)] = WordAt(payload, at + 4);
        at += 8 + static_cast<size_t>(WordAt(payload, at + 4));
    }
    return sizes;
}

// Bytes of the legacy common block at the head of every payload.
constexpr size_t kCommon = 144;

}  // namespace

TEST(ParticleWriter, LegacyFieldsFollowTheCommonBlockInOrder) {
    ParticleRecord ptcl;
    ptcl.Fill(2, 3, [](int i, int j) { return TrackPoint{i - j, 1.0f * i, 2.0f * j, 3.0f}; });
    ptcl.glyphSize = 4.5f;
    SceneWriter tagged(2);
    ptcl.Write(tagged, CommonFields{});
    const std::vector<uint8_t> p = Payload(tagged);
    // A 20-byte head, then 2 × 3 points of 16 bytes each.
    ASSERT_EQ(p.size(), kCommon + 20 + 6 * 16) << "the legacy layout in a tagged file too";
    EXPECT_EQ(WordAt(p, kCommon + 4), 2);
    EXPECT_EQ(WordAt(p, kCommon + 8), 3);
    EXPECT_EQ(FloatAt(p, kCommon + 12), 4.5f);
    // Particle 1, step 2: record 5.
    EXPECT_EQ(WordAt(p, kCommon + 20 + 5 * 16), -1);
    EXPECT_EQ(FloatAt(p, kCommon + 20 + 5 * 16 + 8), 4.0f);

    ParticleTrailRecord ptc2;
    ptc2.Fill(2, 3, [](int i, int j) { return TrackPoint{10 * i + j, 0, 0, 0}; });
    ptc2.colors = {0x111111, 0x222222};
    ptc2.translucent = 1;
    ptc2.glyphSize = 2.0f;
    ptc2.trailInterval = 7;
    SceneWriter legacy(0);
    ptc2.Write(legacy, CommonFields{});
    const std::vector<uint8_t> q = Payload(legacy);
    const std::vector<int32_t> head = {0, 1, 2, 3};
    for (size_t k = 0; k < head.size(); ++k) {
        EXPECT_EQ(WordAt(q, kCommon + 4 * k), head[k]) << k;
    }
    EXPECT_EQ(FloatAt(q, kCommon + 16), 2.0f);
    EXPECT_EQ(WordAt(q, kCommon + 20), 7);
    // Per particle: its colour, then its three records.
    const size_t particle1 = kCommon + 24 + 4 + 3 * 16;
    EXPECT_EQ(WordAt(q, particle1), 0x222222);
    // The first word of particle 1's second record is 10 × 1 + 1 = 11.
    EXPECT_EQ(WordAt(q, particle1 + 4 + 16), 11);
    EXPECT_EQ(q.size(), kCommon + 24 + 2 * (4 + 3 * 16));

    GlyphParticleRecord ptc3;
    ptc3.glyphType = 4;
    ptc3.trailStep = 9;
    ptc3.glyphSize = 1.5f;
    ptc3.steps = 2;
    ptc3.particles = 1;
    ptc3.Add(0xAA, 5, {1, 2, 3}, {4, 5, 6});
    ptc3.Add(0xBB, 6, {7, 8, 9}, {10, 11, 12});
    SceneWriter legacyGlyphs(0);
    ptc3.Write(legacyGlyphs, CommonFields{});
    const std::vector<uint8_t> g = Payload(legacyGlyphs);
    EXPECT_EQ(WordAt(g, kCommon + 8), 4);
    EXPECT_EQ(WordAt(g, kCommon + 16), 9);
    EXPECT_EQ(FloatAt(g, kCommon + 20), 1.5f);
    EXPECT_EQ(WordAt(g, kCommon + 24), 2) << "steps before particles";
    EXPECT_EQ(WordAt(g, kCommon + 28), 1);
    // The particle's two colours, two states, two positions, two directions.
    const size_t lists = kCommon + 32;
    EXPECT_EQ(WordAt(g, lists + 4), 0xBB);
    EXPECT_EQ(WordAt(g, lists + 8), 5);
    EXPECT_EQ(FloatAt(g, lists + 16 + 12), 7.0f);
    EXPECT_EQ(FloatAt(g, lists + 16 + 24 + 12), 10.0f);
    EXPECT_EQ(g.size(), lists + 16 + 24 + 24);
}

TEST(ParticleWriter, TaggedItemsHaveTheirIdsAndWidths) {
    ParticleTrailRecord ptc2;
    ptc2.Fill(2, 3, [](int, int) { return TrackPoint{}; });
    ptc2.colors = {1, 2};
    SceneWriter trails(2);
    ptc2.Write(trails, CommonFields{});
    // Widths for 2 particles × 3 steps. Item 506 holds the two colours (2 × 4), 507 holds 6 × 4
    // bytes, and 508 holds 6 × 12.
    EXPECT_EQ(
        ItemSizes(Payload(trails)),
        (std::map<int32_t, int32_t>{
            {500, 4}, {501, 4}, {502, 4}, {503, 4}, {504, 4}, {505, 4}, {506, 8}, {507, 24}, {508, 72}}));

    GlyphParticleRecord ptc3;
    ptc3.glyphType = 7;
    ptc3.steps = 2;
    ptc3.particles = 1;
    ptc3.Add(1, 0, {0, 0, 0});
    ptc3.Add(2, 0, {1, 0, 0});
    ptc3.meshVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ptc3.meshNormals = ptc3.meshVertices;
    SceneWriter glyphs(2);
    ptc3.Write(glyphs, CommonFields{});
    std::map<int32_t, int32_t> expected;
    for (int32_t id = 500; id <= 509; ++id) {
        expected[id] = 4;
    }
    // Items 510 and 511 take 2 × 4 bytes for the two particle-steps, 512 and 513 take 2 × 12, and
    // 514 and 515 take 3 × 12 for the mesh's three vertices and normals.
    expected[510] = 8;
    expected[511] = 8;
    expected[512] = expected[513] = 24;
    expected[514] = expected[515] = 36;
    EXPECT_EQ(ItemSizes(Payload(glyphs)), expected);
}
