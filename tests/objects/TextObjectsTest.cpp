// Screen texts, text labels and point markers: their records in both layouts, hostile
// records, and the arithmetic that decides what they draw (point sizes, coverage, grid cells).
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "CameraObjectsSupport.h"
#include "GLObjectGLDC.h"
#include "GLObjectPNT.h"
#include "GLObjectSTR.h"
#include "SceneRecordsGLDC.h"
#include "SceneRecordsPNT.h"
#include "SceneRecordsSTR.h"

using namespace fieldtest;

using scenewriter::CommonFields;
using scenewriter::LabelRecord;
using scenewriter::PointMarkerRecord;
using scenewriter::SceneWriter;
using scenewriter::ScreenTextRecord;

namespace {

// A writer for the layout and, in the tagged layout, the text encoding.
SceneWriter Writer(int version, int encoding = 0) {
    // Only a tagged writer, version 2 and up, is given an encoding, and an encoding of 0 leaves
    // the writer's own default untouched; a legacy writer is never given one.
    SceneWriter writer(version);
    if (version >= 2 && encoding != 0) {
        writer.Encoding(encoding);
    }
    return writer;
}

// Reads the first record of the tag into object with a view fake of the writer's layout.
template <class T>
void Read(const SceneWriter& writer, T& object, FakeChildView& view, const char* tag) {
    // The object reads with the view's layout version and text encoding, so both are copied from
    // the writer before ReadFirst runs; a view left at its defaults would not match a tagged or
    // UTF-16 scene.
    view.header.version = writer.Version();
    view.textEncoding = writer.Encoding();
    WrittenScene(writer).ReadFirst(object, tag);
}

ScreenTextRecord::Text Text(std::u16string text, float x, float y, float size, int32_t flags,
                            uint32_t color) {
    ScreenTextRecord::Text t;
    t.text = std::move(text);
    t.x = x;
    t.y = y;
    t.z = 0.25f;
    t.size = size;
    t.flags = flags;
    t.color = color;
    return t;
}

// The twelve extra bytes are filled with 1 to 12, so a test that checks extra[0] == 1 and
// extra[11] == 12 shows the whole block was carried in order.
LabelRecord::Label Label(std::u16string text, float x, float y, float z) {
    LabelRecord::Label label;
    label.text = std::move(text);
    label.pos = {x, y, z};
    for (int i = 0; i < 12; ++i) {
        label.extra[i] = static_cast<uint8_t>(i + 1);
    }
    return label;
}

}  // namespace

// ---- Screen texts

TEST(ScreenTextRecord, TextsAndTheirFieldsInBothLayoutsAndEncodings) {
    // The three cases are the legacy layout, the tagged layout with encoding 0, and the tagged
    // layout with encoding 1.
    struct Case {
        int version;
        int encoding;
    } cases[] = {{0, 0}, {2, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " encoding " << c.encoding);
        ScreenTextRecord record;
        // The é checks that a non-ASCII character survives each encoding, the empty text checks a
        // zero-length entry, and the distinct flags and colours show each field lands in its own
        // text.
        record.texts.push_back(Text(u"Title \u00e9", -0.9f, 0.8f, 1.5f, 0x20, 0x00336699));
        record.texts.push_back(Text(u"", 0.1f, -0.2f, 0.5f, 0x3, 0x00FFFFFF));
        record.texts.push_back(Text(u"Caption", 0.0f, 0.0f, 2.0f, 0, 0x000000FF));
        CommonFields common;
        common.layer = 2;  // the file's layer does not count
        SceneWriter writer = Writer(c.version, c.encoding);
        record.Write(writer, common);
        FakeChildView view;
        CGLObjectGLDC gldc(&view);
        Read(writer, gldc, view, "GLDC");

        // The layer of 2 written in the common fields is replaced by kLayerForeground when the
        // screen texts are read.
        EXPECT_EQ(gldc.layer, kLayerForeground);
        ASSERT_EQ(gldc.m_texts.size(), 3u);
        EXPECT_EQ(gldc.m_texts[0].text, L"Title \u00e9");
        EXPECT_EQ(gldc.m_texts[0].x, -0.9f);
        EXPECT_EQ(gldc.m_texts[0].y, 0.8f);
        EXPECT_EQ(gldc.m_texts[0].z, 0.25f);
        EXPECT_EQ(gldc.m_texts[0].size, 1.5f);
        EXPECT_EQ(gldc.m_texts[0].flags, 0x20);
        EXPECT_EQ(gldc.m_texts[0].color, 0x00336699u);
        EXPECT_EQ(gldc.m_texts[1].text, L"");
        EXPECT_EQ(gldc.m_texts[2].text, L"Caption");
        EXPECT_EQ(gldc.m_texts[2].color, 0x000000FFu);
        for (const auto& item : gldc.m_texts) {
            // No pixels before the view renders them.
            EXPECT_EQ(item.width, 0);
            EXPECT_EQ(item.height, 0);
            EXPECT_TRUE(item.alphaPixels.empty());
            EXPECT_TRUE(item.rgbaPixels.empty());
        }
    }
}

// Lengths of 999, 1000 and 5000 fall on both sides of 1000, so a text at or past that length must
// be read whole in the legacy layout, not cut.
TEST(ScreenTextRecord, LongLegacyTextsAreReadWhole) {
    for (size_t bytes : {999u, 1000u, 5000u}) {
        SCOPED_TRACE(bytes);
        ScreenTextRecord record;
        std::u16string text(bytes, u'x');
        // The final character is changed to '!' so the last element read back shows the text ended
        // where it should, not merely that it has the right size.
        text.back() = u'!';
        record.texts.push_back(Text(text, 0, 0, 1, 0, 0xFFFFFF));
        // A second text follows the long one; if the first were cut short, reading would resume
        // inside it and "after" would not come back intact.
        record.texts.push_back(Text(u"after", 0, 0, 1, 0, 0xFFFFFF));
        SceneWriter writer(0);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectGLDC gldc(&view);
        Read(writer, gldc, view, "GLDC");
        ASSERT_EQ(gldc.m_texts.size(), 2u);
        EXPECT_EQ(gldc.m_texts[0].text.size(), bytes);
        EXPECT_EQ(gldc.m_texts[0].text.back(), L'!');
        EXPECT_EQ(gldc.m_texts[1].text, L"after");
    }
}

// Each case checks how the tagged fixed item combines with the common fixed flag: an absent item
// keeps the common value, 0 clears it and any non-zero word sets it.
TEST(ScreenTextRecord, TaggedMatrixAndFixedItems) {
    struct Case {
        const char* name;
        bool commonFixed;
        std::optional<int32_t> fixedWord;
        bool expectFixed;
    } cases[] = {
        {"absent leaves the common value set", true, std::nullopt, true},
        {"absent leaves the common value clear", false, std::nullopt, false},
        {"0 clears", true, 0, false},
        {"non-zero sets", false, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenTextRecord record;
        record.texts.push_back(Text(u"a", 0, 0, 1, 0, 0));
        record.fixedWord = c.fixedWord;
        // The diagonal holds 2, 3 and 4 and the last row holds 5, 6 and 7, so any transposition or
        // reordering of the 16 doubles fails the element-by-element comparison.
        std::array<double, 16> matrix = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
        record.matrix = matrix;
        CommonFields common;
        common.fixed = c.commonFixed;
        SceneWriter writer(2);
        record.Write(writer, common);
        FakeChildView view;
        CGLObjectGLDC gldc(&view);
        Read(writer, gldc, view, "GLDC");
        EXPECT_EQ(gldc.fixed, c.expectFixed);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(gldc.objectMatrix[i], matrix[i]) << i;
        }
    }
}

// The three texts share one pool, "abcdef", and each length word takes its units from where the
// previous text stopped. For example, with lengths -5, 2 and 1 the first text reads as empty and
// takes nothing, the second takes "ab" and the third takes "c".
TEST(ScreenTextRecord, TaggedLengthsStayInsideTheTextPool) {
    struct Case {
        const char* name;
        int encoding;
        std::vector<std::optional<int32_t>> lengthWords;  // per text; the texts are "abc", "de", "f"
        std::string poolTail;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"exact", 0, {std::nullopt, std::nullopt, std::nullopt}, "", {L"abc", L"de", L"f"}},
        {"negative reads as empty and takes nothing",
         0,
         {-5, std::nullopt, std::nullopt},
         "",
         {L"", L"ab", L"c"}},
        {"past the pool stops at its end", 0, {std::nullopt, 1000000, 4}, "", {L"abc", L"def", L""}},
        {"INT_MAX units of UTF-16", 1, {std::nullopt, INT32_MAX, std::nullopt}, "", {L"abc", L"def", L""}},
        {"odd byte at the end of a UTF-16 pool",
         1,
         {std::nullopt, std::nullopt, 2},
         "z",
         {L"abc", L"de", L"f"}},
        {"spare pool bytes are left",
         0,
         {std::nullopt, std::nullopt, std::nullopt},
         "zzz",
         {L"abc", L"de", L"f"}},
    };
    // In the "past the pool" case the second length of 1000000 takes all of "def" that is left, so
    // the third length of 4 finds nothing and reads as empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenTextRecord record;
        const char16_t* texts[] = {u"abc", u"de", u"f"};
        for (int i = 0; i < 3; ++i) {
            auto t = Text(texts[i], 0, 0, 1, 0, 0);
            // An empty length word keeps the text's own length; a set one replaces only the number
            // written, never the characters in the pool.
            t.lengthWord = c.lengthWords[i];
            record.texts.push_back(t);
        }
        // The extra bytes go after the texts in the pool. With encoding 1 the single "z" leaves an
        // odd byte, so the third text's length of 2 units can only yield "f". With encoding 0,
        // "zzz" stays unread.
        record.poolTail = c.poolTail;
        SceneWriter writer = Writer(2, c.encoding);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectGLDC gldc(&view);
        Read(writer, gldc, view, "GLDC");
        ASSERT_EQ(gldc.m_texts.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(gldc.m_texts[i].text, c.expected[i]) << i;
        }
    }
}

// Each case writes only the bytes after the common fields. For each text the order is: count, then
// x, y, z and size as floats, flags, colour, the length word and the text bytes. Each case breaks
// one of these.
TEST(ScreenTextRecord, HostileLegacyRecordsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(scenewriter::ByteSink&)> fields;
    } cases[] = {
        {"negative count", [](auto& f) { f.I32(-1); }},
        {"count beyond the record",
         [](auto& f) { f.I32(0x7FFFFFFF).F32(0).F32(0).F32(0).F32(1).I32(0).U32(0).I32(0); }},
        {"negative length", [](auto& f) { f.I32(1).F32(0).F32(0).F32(0).F32(1).I32(0).U32(0).I32(-3); }},
        {"length past the record",
         [](auto& f) { f.I32(1).F32(0).F32(0).F32(0).F32(1).I32(0).U32(0).I32(50).Raw("ab", 2); }},
        {"text fields cut short", [](auto& f) { f.I32(1).F32(0).F32(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenewriter::ByteSink fields;
        c.fields(fields);
        SceneWriter writer(0);
        // LegacyPayload joins the default common fields with the hand-built bytes under the "GLDC"
        // tag, so the reader sees the malformed list exactly as written.
        writer.Record("GLDC", SceneWriter::LegacyPayload(CommonFields(), fields));
        FakeChildView view;
        CGLObjectGLDC gldc(&view);
        // Every case must end in SceneFormatError rather than a partial object, including the
        // count of 0x7FFFFFFF that comes with only one text's worth of fields.
        EXPECT_THROW(WrittenScene(writer).ReadFirst(gldc, "GLDC"), SceneFormatError);
    }
}

TEST(ScreenTextSizes, PointSizeFollowsTheWindowHeightAndStaysBounded) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int height;
        float size;
        int tenths;
    } cases[] = {
        {640, 1.0f, 90},
        {1280, 1.0f, 180},
        {320, 1.0f, 45},
        {640, 1.5f, 135},
        {600, 1.5f, 126},
        {641, 1.0f, 90},  // 90.14 truncates
        {640, 0.0f, 0},
        {0, 3.0f, 0},
        {640, -1.0f, -90},
        {640, nan, 0},
        {640, inf, CGLObjectGLDC::kMaxPointSize},
        {640, -inf, -CGLObjectGLDC::kMaxPointSize},
        {640, 1e30f, CGLObjectGLDC::kMaxPointSize},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CGLObjectGLDC::PointSizeTenths(c.height, c.size), c.tenths) << c.height << " " << c.size;
    }
}

// Every case's alpha equals 255 minus (white − black), clamped to 0..255. For example, 128 on
// black and 255 on white gives 255 − 127 = 128, and the inconsistent pair (255, 0) gives 510,
// clamped to 255. The colour values are those stated in the table.
TEST(ScreenTextSizes, CoverageAndColourFromTheRendersOnBlackAndWhite) {
    struct Case {
        const char* name;
        uint8_t black[3];  // R, G, B of the render on black
        uint8_t white[3];  // on white
        uint8_t alpha;
        uint8_t rgb[3];
    } cases[] = {
        {"untouched", {0, 0, 0}, {255, 255, 255}, 0, {0, 0, 0}},
        {"white text, full coverage: 254, not 255", {255, 255, 255}, {255, 255, 255}, 255, {254, 254, 254}},
        {"coloured text, full coverage", {200, 100, 50}, {200, 100, 50}, 255, {199, 99, 49}},
        {"white text, half coverage", {128, 128, 128}, {255, 255, 255}, 128, {95, 95, 95}},
        {"black text, full coverage", {0, 0, 0}, {0, 0, 0}, 255, {0, 0, 0}},
        {"inconsistent renders are clamped", {255, 255, 255}, {0, 0, 0}, 255, {254, 254, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGLObjectGLDC::TextItem item;
        item.width = 1;
        item.height = 1;
        // The renders are given in blue, green, red, pad order, and the derived colour is checked
        // in red, green, blue, 0 order, so the channel swap is part of what is tested.
        item.blackPixels = {c.black[2], c.black[1], c.black[0], 0};
        item.whitePixels = {c.white[2], c.white[1], c.white[0], 0};
        CGLObjectGLDC::DeriveAlphaAndColour(item);
        ASSERT_EQ(item.alphaPixels.size(), 1u);
        ASSERT_EQ(item.rgbaPixels.size(), 4u);
        EXPECT_EQ(item.alphaPixels[0], c.alpha);
        EXPECT_EQ(item.rgbaPixels[0], c.rgb[0]);
        EXPECT_EQ(item.rgbaPixels[1], c.rgb[1]);
        EXPECT_EQ(item.rgbaPixels[2], c.rgb[2]);
        EXPECT_EQ(item.rgbaPixels[3], 0);
    }
}

TEST(ScreenTextSizes, WithoutADeviceContextTextsKeepNoPixels) {
    FakeChildView view;  // no device context, no window
    CGLObjectGLDC gldc(&view);
    gldc.m_texts.resize(1);
    gldc.m_texts[0].text = L"Title";
    gldc.m_texts[0].size = 1.0f;
    // With no device context, rendering must leave width and height at 0 rather than fail, so a
    // text that was never drawn keeps no size.
    gldc.RenderTextBitmaps();
    EXPECT_EQ(gldc.m_texts[0].width, 0);
    EXPECT_EQ(gldc.m_texts[0].height, 0);
}

// ---- Text labels

TEST(LabelRecord, LabelsInBothLayoutsAndEncodings) {
    // The same cases as the screen-text test, one legacy and two tagged encodings, are used for
    // text labels.
    struct Case {
        int version;
        int encoding;
    } cases[] = {{0, 0}, {2, 0}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " encoding " << c.encoding);
        LabelRecord record;
        // The colour word 0x00112233 is read back a byte at a time, lowest first, so color[0] is
        // 0x33 and color[2] is 0x11.
        record.flags = 0x80000;
        record.color = 0x00112233;
        record.labels.push_back(Label(u"p = 1.5 \u00e9", 1.0f, 2.0f, 3.0f));
        record.labels.push_back(Label(u"", -1.0f, -2.0f, -3.0f));
        record.labels.push_back(Label(u"last", 0.5f, 0.25f, 0.125f));
        SceneWriter writer = Writer(c.version, c.encoding);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectSTR str(&view);
        Read(writer, str, view, "STR ");
        EXPECT_EQ(str.flags, 0x80000);
        EXPECT_EQ(str.color[0], 0x33);
        EXPECT_EQ(str.color[1], 0x22);
        EXPECT_EQ(str.color[2], 0x11);
        ASSERT_EQ(str.labels.GetSize(), 3);
        // The text in the code page (Latin-1 without an installed code page).
        EXPECT_STREQ(str.labels[0].text, "p = 1.5 \xe9");
        EXPECT_EQ(str.labels[0].pos[0], 1.0f);
        EXPECT_EQ(str.labels[0].pos[2], 3.0f);
        EXPECT_EQ(str.labels[0].extra[0], 1);
        EXPECT_EQ(str.labels[0].extra[11], 12);
        EXPECT_STREQ(str.labels[1].text, "");
        EXPECT_EQ(str.labels[1].pos[1], -2.0f);
        EXPECT_STREQ(str.labels[2].text, "last");
    }
}

// Whatever the layout or encoding, a label keeps at most 99 characters. The cases cover 99, which
// stays whole, and 100, 150 and 4000, which are cut to 99.
TEST(LabelRecord, TextsLongerThanTheFieldAreCut) {
    struct Case {
        int version;
        int encoding;
        size_t length;
    } cases[] = {{0, 0, 99}, {0, 0, 100}, {0, 0, 4000}, {2, 0, 100}, {2, 0, 4000}, {2, 1, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "version " << c.version << " encoding " << c.encoding << " length " << c.length);
        LabelRecord record;
        record.labels.push_back(Label(std::u16string(c.length, u'x'), 0, 0, 0));
        record.labels.push_back(Label(u"next", 1, 1, 1));
        SceneWriter writer = Writer(c.version, c.encoding);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectSTR str(&view);
        Read(writer, str, view, "STR ");
        ASSERT_EQ(str.labels.GetSize(), 2);
        // min(length, 99) is the expected length: 99 stays 99, while 100, 150 and 4000 all become
        // 99.
        EXPECT_EQ(std::strlen(str.labels[0].text), std::min<size_t>(c.length, 99));
        // Cutting must skip the rest of the long text. Position 0 of the first label and position
        // 1 of the next show that the reader picks up at the right place after the cut.
        EXPECT_EQ(str.labels[0].pos[0], 0.0f);  // the field after the text is untouched
        EXPECT_STREQ(str.labels[1].text, "next");
        EXPECT_EQ(str.labels[1].pos[0], 1.0f);
    }
}

// In the tagged part the pool is "onetwosix". A length of -7 yields an empty first label that
// takes nothing, the second label's own length of 3 takes "one", and 0x7FFFFFFF stops at the
// pool's end with "twosix".
TEST(LabelRecord, HostileRecords) {
    // Tagged: lengths stay inside the pool.
    {
        LabelRecord record;
        for (const char16_t* t : {u"one", u"two", u"six"}) {
            record.labels.push_back(Label(t, 0, 0, 0));
        }
        record.labels[0].lengthWord = -7;
        record.labels[2].lengthWord = 0x7FFFFFFF;
        SceneWriter writer(2);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectSTR str(&view);
        Read(writer, str, view, "STR ");
        ASSERT_EQ(str.labels.GetSize(), 3);
        EXPECT_STREQ(str.labels[0].text, "");
        EXPECT_STREQ(str.labels[1].text, "one");
        EXPECT_STREQ(str.labels[2].text, "twosix");
    }
    // Legacy: counts and lengths that do not fit the record are refused.
    struct Case {
        const char* name;
        // An unset count or length word keeps the true value, and a set one is written in its
        // place; in the legacy layout any count or length that does not fit the record must be
        // refused.
        std::optional<int32_t> count;
        std::optional<int32_t> length;
    } cases[] = {
        {"negative count", -1, std::nullopt},
        {"count beyond the record", 1000000, std::nullopt},
        {"negative length", std::nullopt, -1},
        {"length past the record", std::nullopt, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelRecord record;
        record.labels.push_back(Label(u"abc", 0, 0, 0));
        record.countWord = c.count;
        record.labels[0].lengthWord = c.length;
        SceneWriter writer(0);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectSTR str(&view);
        EXPECT_THROW(WrittenScene(writer).ReadFirst(str, "STR "), SceneFormatError);
    }
}

// The pairs are level and expected grid size: 10 and above give 8, then 9→14, 8→20, 7→27 and 6→33,
// and 5 and below give 40. INT32_MIN and INT32_MAX must fall into the end ranges without overflow.
TEST(LabelGrid, GridSizeFollowsTheDeclutterLevel) {
    const std::pair<int, int> cases[] = {{10, 8},   {9, 14},         {8, 20},       {7, 27},    {6, 33},
                                         {5, 40},   {4, 40},         {0, 40},       {-100, 40}, {11, 8},
                                         {1000, 8}, {INT32_MIN, 40}, {INT32_MAX, 8}};
    for (const auto& [level, size] : cases) {
        EXPECT_EQ(CGLObjectSTR::GridSize(level), size) << level;
    }
}

// With half 1 and 8 cells and no perspective, the cases lay the cells 0.05 wide from -0.2. For
// example, 0 is 4 cells in, 0.199 is 7.98 cells in (cell 7) and -0.205 is -0.1 (still cell 0 after
// the cut). -0.26 is -1.2, and 0.2 reaches 8, so both are outside.
TEST(LabelGrid, CellsAreDecidedInFloatingPointBeforeTheyAreCut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double e;
        double ez;
        double half;
        int perspective;
        int cell;
    } cases[] = {
        {"centre", 0.0, 0.0, 1.0, 0, 4},
        {"left edge", -0.2, 0.0, 1.0, 0, 0},
        {"just below 0 truncates to 0", -0.2 - 0.1 / 20.0, 0.0, 1.0, 0, 0},
        {"-1 and below is outside", -0.26, 0.0, 1.0, 0, -1},
        {"right edge is outside", 0.2, 0.0, 1.0, 0, -1},
        {"just inside the right edge", 0.199, 0.0, 1.0, 0, 7},
        {"not a number", nan, 0.0, 1.0, 0, -1},
        {"infinite", inf, 0.0, 1.0, 0, -1},
        {"minus infinity", -inf, 0.0, 1.0, 0, -1},
        {"huge", 1e300, 0.0, 1.0, 0, -1},
        {"huge negative", -3e38, 0.0, 1.0, 0, -1},
        {"zero projection window", 0.1, 0.0, 0.0, 0, -1},
        {"perspective: divided by 5 - ez", 2.0, 0.0, 1.0, 1, 5},     // (0.4 + 1) * 4 = 5.6
        {"perspective: nearer labels spread", 2.0, 2.5, 1.0, 1, 7},  // (0.8 + 1) * 4 = 7.2
        {"perspective: ez of 5", 1.0, 5.0, 1.0, 1, -1},
        {"perspective: not a number", 1.0, nan, 1.0, 1, -1},
    };
    for (const Case& c : cases) {
        // GridCell returns -1 for anything outside, and that includes NaN, infinities, a zero
        // projection window and, with perspective, an ez of 5, where 5 − ez is zero.
        EXPECT_EQ(CGLObjectSTR::GridCell(c.e, c.ez, c.half, 8, c.perspective), c.cell) << c.name;
    }
}

// ---- Point markers

TEST(PointMarkerRecord, TaggedItems) {
    PointMarkerRecord record;
    // Each colour word is read back lowest byte first, so 0x00010203 gives color[0] = 3,
    // edgeColor[1] = 5 and textColor[2] = 7.
    record.flags = 0x2C6;
    record.color = 0x00010203;
    record.edgeColor = 0x00040506;
    record.textColor = 0x00070809;
    record.markerSize = 250;
    record.points = {{1, 2, 3}, {-4, 5, -6}};
    record.pointColors = {0x0000FF, 0x00FF00};
    record.numbers = {17, -3};
    // There are three labels but only two points, so the label list is read with its own count,
    // not the number of points.
    record.labels = {{u"inlet \u00e9", {0.5f, 0.5f, 0.5f}}, {u"", {1, 1, 1}}, {u"\u5727\u529b", {2, 2, 2}}};
    record.fontFace = u"Courier New";
    record.fontSize = 120;
    for (int encoding : {0, 1}) {  // labels are UTF-16 in either encoding
        SCOPED_TRACE(encoding);
        SceneWriter writer = Writer(2, encoding);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectPNT pnt(&view);
        Read(writer, pnt, view, "PNT ");
        // The record is written under "PNT " with a trailing space, while the object's tag reads
        // back as "PNT" without it.
        EXPECT_EQ(pnt.tag, L"PNT");
        EXPECT_EQ(pnt.flags, 0x2C6);
        EXPECT_EQ(pnt.color[0], 3);
        EXPECT_EQ(pnt.edgeColor[1], 5);
        EXPECT_EQ(pnt.textColor[2], 7);
        EXPECT_EQ(pnt.markerSize, 250);
        ASSERT_EQ(pnt.points.size(), 2u);
        EXPECT_EQ(pnt.points[1].z, -6.0f);
        EXPECT_EQ(pnt.pointColors, (std::vector<uint32_t>{0x0000FF, 0x00FF00}));
        EXPECT_EQ(pnt.numbers, (std::vector<int32_t>{17, -3}));
        ASSERT_EQ(pnt.pointLabels.size(), 3u);
        EXPECT_EQ(pnt.pointLabels[0].text, L"inlet \u00e9");
        EXPECT_EQ(pnt.pointLabels[0].y, 0.5f);
        EXPECT_EQ(pnt.pointLabels[1].text, L"");
        EXPECT_EQ(pnt.pointLabels[2].text, L"\u5727\u529b");
        EXPECT_EQ(pnt.pointLabels[2].x, 2.0f);
        EXPECT_EQ(pnt.fontFace, L"Courier New");
        EXPECT_EQ(pnt.fontSize, 120);
        EXPECT_EQ(pnt.bbox[0], FLT_MAX);  // the tagged layout leaves the box empty
        EXPECT_EQ(pnt.bbox[1], -FLT_MAX);
    }
}

TEST(PointMarkerRecord, DefaultsWhenItemsAreAbsent) {
    SceneWriter writer(2);
    // With an empty item block and an empty pool, every field must come from the object's defaults
    // listed below, and no font or display list may be created.
    writer.Object("PNT ", CommonFields(), scenewriter::ItemBlock(), scenewriter::ByteSink());
    FakeChildView view;
    CGLObjectPNT pnt(&view);
    Read(writer, pnt, view, "PNT ");
    EXPECT_EQ(pnt.flags, 0);
    EXPECT_EQ(pnt.markerSize, 3);
    EXPECT_EQ(pnt.fontFace, L"Microsoft Sans Serif");
    EXPECT_EQ(pnt.fontSize, 90);
    EXPECT_TRUE(pnt.points.empty());
    EXPECT_FALSE(pnt.fontCreated);
    EXPECT_EQ(pnt.pointList, -1);
}

// Per the cases, flag bit 0x80 brings the colour list and 0x40 the number list. 0x881 holds 0x80
// but not 0x40, so it brings colours only, and its other bits add no list.
TEST(PointMarkerRecord, LegacyListsFollowTheFlagsAndTheBoxHoldsThePoints) {
    struct Case {
        int32_t flags;
        size_t colours;
        size_t numbers;
    } cases[] = {{0x0, 0, 0}, {0x80, 3, 0}, {0x40, 0, 3}, {0xC0, 3, 3}, {0x881, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        PointMarkerRecord record;
        record.flags = c.flags;
        record.markerSize = 7;
        record.points = {{1, -2, 3}, {-1, 5, 0}, {0.5f, 0, -8}};
        record.pointColors = {1, 2, 3};
        record.numbers = {10, 20, 30};
        SceneWriter writer(0);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectPNT pnt(&view);
        const int64 start = WrittenScene(writer).ReadFirst(pnt, "PNT ");
        (void)start;
        EXPECT_EQ(pnt.markerSize, 7);
        EXPECT_EQ(pnt.points.size(), 3u);
        EXPECT_EQ(pnt.pointColors.size(), c.colours);
        EXPECT_EQ(pnt.numbers.size(), c.numbers);
        // The box is min x, max x, min y, max y, min z, max z over the three points: x of 1, -1
        // and 0.5 gives -1 and 1, y gives -2 and 5, and z gives -8 and 3.
        const float box[6] = {-1, 1, -2, 5, -8, 3};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(pnt.bbox[i], box[i]) << i;
        }
    }
    // No points: an empty set and an empty box.
    PointMarkerRecord empty;
    // With no points the box stays at its start values, minimums of FLT_MAX and maximums of
    // -FLT_MAX, rather than taking zeros.
    SceneWriter writer(0);
    empty.Write(writer, CommonFields());
    FakeChildView view;
    CGLObjectPNT pnt(&view);
    WrittenScene(writer).ReadFirst(pnt, "PNT ");
    EXPECT_TRUE(pnt.points.empty());
    EXPECT_EQ(pnt.bbox[0], FLT_MAX);
    EXPECT_EQ(pnt.bbox[5], -FLT_MAX);
}

// Two labels put "abcd" in the pool, with four length words and three positions overriding them.
// Only three labels are read: -2 gives an empty label, 3 gives "abc" and 100 stops at the end with
// "d", which takes position x = 3.
TEST(PointMarkerRecord, HostileRecords) {
    // Tagged: label items that disagree are read only as far as they go.
    {
        PointMarkerRecord record;
        record.labels = {{u"ab", {1, 0, 0}}, {u"cd", {2, 0, 0}}};
        record.labelLengths = std::vector<int32_t>{-2, 3, 100, 1};
        record.labelPositions = std::vector<PointMarkerRecord::Point>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
        SceneWriter writer(2);
        record.Write(writer, CommonFields());
        FakeChildView view;
        CGLObjectPNT pnt(&view);
        Read(writer, pnt, view, "PNT ");
        ASSERT_EQ(pnt.pointLabels.size(), 3u);  // the fourth length has no position
        EXPECT_EQ(pnt.pointLabels[0].text, L"");
        EXPECT_EQ(pnt.pointLabels[1].text, L"abc");
        EXPECT_EQ(pnt.pointLabels[2].text, L"d");
        EXPECT_EQ(pnt.pointLabels[2].x, 3.0f);
    }
    // Legacy: counts that do not fit the record are refused.
    struct Case {
        const char* name;
        int32_t flags;
        int32_t count;
    } cases[] = {
        {"negative count", 0, -1},    {"count beyond the points", 0, 1000}, {"colours missing", 0x80, 2},
        {"numbers missing", 0x40, 2}, {"huge count", 0xC0, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointMarkerRecord record;
        // With the list bits cleared, the writer leaves out the colour and number lists while the
        // flags written still match what it wrote.
        record.flags = c.flags & ~0xC0;  // the lists themselves are not written
        record.points = {{0, 0, 0}, {1, 1, 1}};
        record.countWord = c.count;
        SceneWriter writer(0);
        record.Write(writer, CommonFields());
        // Patch the flags word so the reader expects lists the record does not hold.
        std::vector<uint8_t> bytes = writer.Bytes();
        // Writing the case's full flags word back at that offset makes the reader look for colour
        // and number lists after the points that are not in the bytes.
        std::memcpy(bytes.data() + 8 + 144, &c.flags, 4);
        FakeChildView view;
        CGLObjectPNT pnt(&view);
        WrittenScene scene(writer);
        // The scene is pointed at the patched copy so the read sees the changed flags rather than
        // the writer's own bytes.
        scene.bytes = bytes;
        EXPECT_THROW(scene.ReadFirst(pnt, "PNT "), SceneFormatError);
    }
}
