/*
 * Checks ItemReader, which walks a run of items, each with an 8-byte header of id and byte size
 * followed by that many bytes, and copies each item into the destination registered for its id.
 * Plain registrations copy raw bytes into a fixed-size variable. Container registrations resize a
 * std::vector or CArray to the whole elements that fit, optionally widening each element. Unknown
 * ids and trailing padding are skipped, and a size reaching outside the run or the image throws
 * SceneFormatError. The bounded ReadArray of legacy records is checked at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ItemReader.h"
#include "SceneWriter.h"
#include "Vector3.h"

using scenewriter::ByteSink;
using scenewriter::ItemBlock;

namespace {

FileImage ImageOf(const std::vector<uint8_t>& bytes) {
    return FileImage{bytes.data(), static_cast<int64>(bytes.size())};
}

// Runs reader over the whole of bytes and returns where the cursor stopped.
int64 ReadAll(ItemReader& reader, const std::vector<uint8_t>& bytes) {
    // The cursor starts at 0 and the run spans the whole buffer.
    ByteCursor cursor(ImageOf(bytes), 0);
    reader.ReadItems(cursor, static_cast<int>(bytes.size()));
    return cursor.pos();
}

}  // namespace

TEST(ItemReader, EmptyRunReadsNothingAndLeavesCursor) {
    std::vector<uint8_t> bytes = {1, 2, 3};
    int value = 7;
    ItemReader reader;
    reader.AddPlain(1, value);
    ByteCursor cursor(ImageOf(bytes), 1);
    // A run of zero bytes reads no header at all.
    reader.ReadItems(cursor, 0);
    EXPECT_EQ(cursor.pos(), 1);
    EXPECT_EQ(value, 7);
}

TEST(ItemReader, PlainItemsUnknownIdsAndRepeats) {
    ItemBlock block;
    // Item 99 has no registration and is skipped by its size; id 1 appears twice.
    block.Value<int32_t>(1, 11).Value<float>(99, 3.5f).Value<int32_t>(2, 22).Value<int32_t>(1, 33);
    int first = 0, second = 0;
    ItemReader reader;
    reader.AddPlain(1, first);
    reader.AddPlain(2, second);
    EXPECT_EQ(ReadAll(reader, block.Sink().Bytes()), static_cast<int64>(block.Size()));
    EXPECT_EQ(first, 33) << "the later of two items with one id stands";
    EXPECT_EQ(second, 22) << "an unknown item before it is skipped";
}

TEST(ItemReader, FirstRegistrationServesAndPlainWinsOverContainer) {
    ItemBlock block;
    block.Value<int32_t>(5, 42);
    int plainFirst = 0, plainSecond = 0;
    std::vector<int> container;
    ItemReader reader;
    // The container is registered first, yet the plain registrations take the item, and of those
    // only the first registered is filled.
    reader.AddItem(ImportOrbiscopeClass::VectorItem<int>(5, container));
    reader.AddPlain(5, plainFirst);
    reader.AddPlain(5, plainSecond);
    ReadAll(reader, block.Sink().Bytes());
    EXPECT_EQ(plainFirst, 42);
    EXPECT_EQ(plainSecond, 0);
    EXPECT_TRUE(container.empty());
}

TEST(ItemReader, PlainItemOfOtherSizeNeverOverrunsItsDestination) {
    struct Case {
        std::vector<uint8_t> data;
        int32_t expected;
    };
    // The destination is an int32 followed by a guard; the item is shorter, then longer.
    const Case cases[] = {{{0x01, 0x02}, 0x55550201}, {{1, 0, 0, 0, 9, 9, 9, 9}, 1}};
    for (const Case& c : cases) {
        ItemBlock block;
        block.Item(1, c.data.data(), c.data.size()).Value<int32_t>(2, 77);
        struct {
            int32_t value = 0x55555555;
            int32_t guard = -1;
        } dest;
        int after = 0;
        ItemReader reader;
        reader.AddPlain(1, dest.value);
        reader.AddPlain(2, after);
        ReadAll(reader, block.Sink().Bytes());
        EXPECT_EQ(dest.value, c.expected);
        EXPECT_EQ(dest.guard, -1);
        EXPECT_EQ(after, 77) << "the next item is found after the odd-sized one";
    }
}

TEST(ItemReader, ContainersResizeCopyAndSkipPartialElements) {
    // 10 bytes for an int vector: two elements, and the cursor moves the full 10.
    std::vector<uint8_t> ten = {1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB};
    ItemBlock block;
    block.Item(7, ten.data(), ten.size()).Value<int32_t>(8, 5);
    std::vector<int> ints = {9, 9, 9, 9, 9};
    int next = 0;
    ItemReader reader;
    reader.AddItem(ImportOrbiscopeClass::VectorItem<int>(7, ints));
    reader.AddPlain(8, next);
    ReadAll(reader, block.Sink().Bytes());
    // The five earlier elements are replaced rather than appended to, and the 2 spare bytes are
    // dropped.
    EXPECT_EQ(ints, (std::vector<int>{1, 2}));
    EXPECT_EQ(next, 5);
}

TEST(ItemReader, EmptyContainerItemEmptiesDestination) {
    ItemBlock block;
    // A zero-size item still counts as an item: the destination is emptied rather than left alone.
    block.Item(7, nullptr, 0);
    CArray<int> values;
    values.Add(3);
    ItemReader reader;
    reader.AddItem(ImportOrbiscopeClass::CArrayItem<int>(7, values));
    ReadAll(reader, block.Sink().Bytes());
    EXPECT_EQ(values.GetSize(), 0);
}

TEST(ItemReader, WideningContainersZeroExtend) {
    ItemBlock block;
    block.Array<uint16_t>(1, {0xFFFF, 1, 2}).Array<uint8_t>(2, {255, 0, 7});
    CArray<int> shorts, bytes;
    ItemReader reader;
    // The second template argument is the element type stored in the file; each element is
    // zero-extended, so 0xFFFF reads as 65535, not -1.
    reader.AddItem(ImportOrbiscopeClass::CArrayItem<int, unsigned short>(1, shorts));
    reader.AddItem(ImportOrbiscopeClass::CArrayItem<int, unsigned char>(2, bytes));
    ReadAll(reader, block.Sink().Bytes());
    ASSERT_EQ(shorts.GetSize(), 3);
    EXPECT_EQ(shorts[0], 65535);
    EXPECT_EQ(shorts[2], 2);
    ASSERT_EQ(bytes.GetSize(), 3);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[2], 7);
}

TEST(ItemReader, StructElementsAtOddOffsets) {
    using V = VGTL::Math::Vector3_T<float>;
    ItemBlock block;
    block.Value<uint8_t>(1, 1);  // puts the next item at an odd offset
    // The 1-byte item ends at offset 9, so this item's data starts at 17 and its elements must be
    // copied without assuming alignment.
    block.Array<V>(2, {V(1, 2, 3), V(-4, 5, 6)});
    uint8_t flag = 0;
    std::vector<V> points;
    ItemReader reader;
    reader.AddPlain(1, flag);
    reader.AddItem(ImportOrbiscopeClass::VectorItem<V>(2, points));
    ReadAll(reader, block.Sink().Bytes());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], V(-4, 5, 6));
}

TEST(ItemReader, TrailingBytesShorterThanAnItemHeaderArePadding) {
    ItemBlock block;
    block.Value<int32_t>(1, 3);
    std::vector<uint8_t> bytes = block.Sink().Bytes();
    // Three bytes cannot hold an item header, so they end the run without an error and the cursor
    // still reaches the end.
    bytes.insert(bytes.end(), {0, 0, 0});
    int value = 0;
    ItemReader reader;
    reader.AddPlain(1, value);
    EXPECT_EQ(ReadAll(reader, bytes), static_cast<int64>(bytes.size()));
    EXPECT_EQ(value, 3);
}

// Hostile runs: each is refused with the typed error, and nothing is read outside the image.
TEST(ItemReader, MalformedRunsAreRefused) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int totalBytes;  // -1: the byte count
    };
    // Writes a header whose size field is set independently of the data bytes, so the stated size
    // can disagree with them.
    auto raw = [](int32_t id, int32_t size, std::vector<uint8_t> data) {
        ItemBlock b;
        b.RawItem(id, size, data.data(), data.size());
        return b.Sink().Bytes();
    };
    // Sizes of -8, 64 and 1 << 30 overstate or contradict the data. Run totals of 64 and 100
    // exceed the 12-byte and 6-byte buffers, and -4 is a negative run.
    const Case cases[] = {
        {"negative item size", raw(1, -8, {}), -1},
        {"item past its run", raw(7, 64, {1, 2, 3, 4}), -1},
        {"container item past its run", raw(9, 1 << 30, {1, 2, 3, 4}), -1},
        {"run past the image", raw(1, 4, {1, 2, 3, 4}), 64},
        {"negative run length", raw(1, 4, {1, 2, 3, 4}), -4},
        {"header cut short", {1, 0, 0, 0, 4, 0}, 100},
    };
    for (const Case& c : cases) {
        int value = 0;
        std::vector<int> container;
        ItemReader reader;
        reader.AddPlain(1, value);
        reader.AddItem(ImportOrbiscopeClass::VectorItem<int>(9, container));
        ByteCursor cursor(ImageOf(c.bytes), 0);
        // A total of -1 in the table stands for the buffer's own size.
        const int total = c.totalBytes == -1 ? static_cast<int>(c.bytes.size()) : c.totalBytes;
        try {
            reader.ReadItems(cursor, total);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SceneFormatError& e) {
            // Every refusal carries the same message, whatever the cause.
            EXPECT_STREQ(e.what(), "File format is invalid!") << c.name;
        }
    }
}

// The bounded array reader of the legacy records: a count from the file is checked against
// the bytes that remain (and against overflowing when counted in bytes) before anything is
// copied; a refused read leaves the destination and the offset as they were. The values
// start at an odd offset, as records do.
TEST(ReadArray, CopiesWhatFitsAndRefusesTheRest) {
    ByteSink sink;
    sink.U8(0xEE).Array(std::vector<int32_t>{10, -20, 30});
    const std::vector<uint8_t> bytes = sink.Bytes();
    const FileImage image = ImageOf(bytes);
    // The 12 bytes after offset 1 hold three int32s. 0x4000000000000001 × 4 wraps to 4 in 64 bits,
    // which would appear to fit, and INT64_MAX × 4 overflows as well; both must be refused.
    const struct {
        int64 count;
        bool fits;
    } cases[] = {{3, true},         {0, true},   {2, true},
                 {4, false},        {-1, false}, {INT64_C(0x4000000000000001), false},
                 {INT64_MAX, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<int32_t> values = {7};
        int64 offset = 1;
        if (c.fits) {
            ReadArray(values, c.count, offset, image, "values");
            // On success the offset moves past exactly count elements of 4 bytes each.
            EXPECT_EQ(offset, 1 + 4 * c.count);
            const std::vector<int32_t> all = {10, -20, 30};
            EXPECT_EQ(values, std::vector<int32_t>(all.begin(), all.begin() + c.count));
        } else {
            EXPECT_THROW(ReadArray(values, c.count, offset, image, "values"), SceneFormatError);
            EXPECT_EQ(offset, 1);
            EXPECT_EQ(values, std::vector<int32_t>{7});
            // The raw-array form is held to the same checks; a count of 4 matches the array's
            // length but not the 12 bytes that remain.
            int32_t raw[4] = {7, 7, 7, 7};
            EXPECT_THROW(ReadArray(raw, c.count, offset, image, "values"), SceneFormatError);
            EXPECT_EQ(raw[0], 7);
        }
    }
}
