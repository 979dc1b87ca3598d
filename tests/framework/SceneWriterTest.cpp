/*
 * Checks the bytes a SceneWriter produces against offsets worked out by hand: the header and
 * encoding block, the size framing of a cycle block, object payloads in the tagged and legacy
 * layouts, each common item's id and width, and one tree node in both name encodings. Integers are
 * read back with I32At in the host's byte order, so every expected value assumes the writer uses
 * that same order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SceneWriter.h"

using namespace scenewriter;

namespace {
// Copies four bytes into an int32_t instead of casting the pointer, so unaligned offsets are fine;
// there is no bounds check, so at + 4 must not exceed the vector's size.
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

    // A version above 0 gets a 12-byte header: the magic at 0, the version at 4 and the
    // constructor's second argument at 8.
    SceneWriter w(2, 20120727);
    w.Encoding(1);
    w.BeginCycle();
    w.Record("ABCD", std::vector<uint8_t>{1, 2, 3});
    w.EndCycle();
    const auto& b = w.Bytes();
    // 55 bytes: 12 of header, 20 of encoding block (8 of tag and size plus a 12-byte body), 12 of
    // cycle block header and 11 of record (tag, four more bytes, 3 data bytes).
    ASSERT_EQ(b.size(), 12u + 20u + 12u + 11u);
    EXPECT_EQ(std::memcmp(b.data(), "OSFF", 4), 0);
    EXPECT_EQ(I32At(b, 4), 2);
    EXPECT_EQ(I32At(b, 8), 20120727);
    EXPECT_EQ(std::memcmp(b.data() + 12, "ENCD", 4), 0);
    EXPECT_EQ(I32At(b, 16), 12);
    // The encoding body is shaped like one tagged item: 500 at 20 and the encoding 1 at 28; the
    // word at 24 is not checked.
    EXPECT_EQ(I32At(b, 20), 500);
    EXPECT_EQ(I32At(b, 28), 1);
    // The word at 36 is not checked; the size at 40 counts only the enclosed record, 4 + 4 + 3 =
    // 11, not the cycle block's own 12 bytes.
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
    // 214 is eight 8-byte item headers plus 150 data bytes (the widths listed in the next test);
    // the last 12 are the extra item's 8-byte header and its 4-byte value 9.
    EXPECT_EQ(tagged.Size(), 8u + 214u + 12u);
    const ByteSink legacy = SceneWriter::LegacyPayload(common, legacyFields);
    // The legacy common block is a fixed 144 bytes (id 4, matrix 128, scale 4, alpha 4, flags 4),
    // followed by the 4 bytes of legacyFields.
    EXPECT_EQ(legacy.Size(), 144u + 4u);
    EXPECT_EQ(I32At(legacy.Bytes(), 0), 3);
}

// The common items go out with their own ids and widths, in id order, and the legacy block
// holds the same values at fixed offsets; the reader's tests use this writer, so a wrong id
// or width here would be mirrored there.
TEST(SceneWriter, CommonItemIdsWidthsAndLegacyOffsets) {
    CommonFields common;
    common.id = 21;
    common.fieldId = 4;
    common.matrix[13] = -2.5;
    common.scale = 0.5f;
    common.alpha = 0.75f;
    common.fixed = true;
    common.layer = 2;
    common.textured = true;
    const std::vector<uint8_t> items = common.TaggedItems().Sink().Bytes();
    // Data widths by item id, matching the values set above: ids 1 and 2 carry the two int32 ids,
    // 3 the sixteen doubles of the matrix, 4 and 5 the floats, 6 and 8 one-byte flags, 7 the
    // layer.
    const int32_t widths[8] = {4, 4, 128, 4, 4, 1, 4, 1};
    size_t at = 0;
    std::vector<size_t> dataAt;
    for (int32_t id = 1; id <= 8; ++id) {
        ASSERT_LE(at + 8, items.size());
        EXPECT_EQ(I32At(items, at), id);
        EXPECT_EQ(I32At(items, at + 4), widths[id - 1]) << id;
        dataAt.push_back(at + 8);
        at += 8 + static_cast<size_t>(widths[id - 1]);
    }
    EXPECT_EQ(at, items.size());
    auto f32At = [](const std::vector<uint8_t>& b, size_t pos) {
        float v;
        std::memcpy(&v, b.data() + pos, 4);
        return v;
    };
    double m13;
    std::memcpy(&m13, items.data() + dataAt[2] + 13 * 8, 8);
    EXPECT_EQ(I32At(items, dataAt[0]), 21);
    EXPECT_EQ(I32At(items, dataAt[1]), 4);
    EXPECT_EQ(m13, -2.5);
    EXPECT_EQ(f32At(items, dataAt[3]), 0.5f);
    EXPECT_EQ(f32At(items, dataAt[4]), 0.75f);
    EXPECT_EQ(items[dataAt[5]], 1);
    EXPECT_EQ(I32At(items, dataAt[6]), 2);
    EXPECT_EQ(items[dataAt[7]], 1);

    const std::vector<uint8_t> legacy = SceneWriter::LegacyPayload(common, ByteSink{}).Bytes();
    ASSERT_EQ(legacy.size(), 144u);
    std::memcpy(&m13, legacy.data() + 4 + 13 * 8, 8);
    EXPECT_EQ(I32At(legacy, 0), 21);
    EXPECT_EQ(m13, -2.5);
    EXPECT_EQ(f32At(legacy, 132), 0.5f);
    EXPECT_EQ(f32At(legacy, 136), 0.75f);
    EXPECT_EQ(I32At(legacy, 140), 1 | 4) << "fixed, and bit 2 for layer 2 and textured";
}

// A tree node is name length, name, data, id, parent, icon; names are UTF-16 code units in a
// UTF-16 file and one byte per character otherwise.
TEST(SceneWriter, TreeNodeLayout) {
    for (int32_t encoding : {0, 1}) {
        SceneWriter w(2);
        if (encoding == 1) {
            w.Encoding(1);
        }
        const size_t treeAt = w.Bytes().size();
        w.Tree({TreeNode{u"ab", 2, 4, -1, 1, {}}});
        const auto& b = w.Bytes();
        const size_t nameBytes = encoding == 1 ? 4 : 2;
        EXPECT_EQ(std::memcmp(b.data() + treeAt, "TREE", 4), 0);
        // Node count 4 + name length 4 + the name (2 or 4 bytes) + four int32 fields 16, so 26
        // bytes in the one-byte encoding and 28 in UTF-16.
        EXPECT_EQ(I32At(b, treeAt + 4), static_cast<int32_t>(4 + 4 + nameBytes + 16));
        EXPECT_EQ(I32At(b, treeAt + 8), 1) << "node count";
        EXPECT_EQ(I32At(b, treeAt + 12), 2) << "name length in characters";
        EXPECT_EQ(b[treeAt + 16], 'a');
        EXPECT_EQ(b[treeAt + 16 + (encoding == 1 ? 2 : 1)], 'b');
        const size_t fieldsAt = treeAt + 16 + nameBytes;
        EXPECT_EQ(I32At(b, fieldsAt), 2);
        EXPECT_EQ(I32At(b, fieldsAt + 4), 4);
        EXPECT_EQ(I32At(b, fieldsAt + 8), -1);
        EXPECT_EQ(I32At(b, fieldsAt + 12), 1);
        EXPECT_EQ(b.size(), fieldsAt + 16);
    }
}
