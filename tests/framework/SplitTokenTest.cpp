#include <gtest/gtest.h>

#include <string>

#include "SplitToken.h"

namespace {

constexpr int kNullOut = -100;  // outCap value meaning "pass a null out"

struct Case {
    const wchar_t* text;
    int n;
    int outCap;
    int expected;
    const wchar_t* expectedOut;  // null: out must be left untouched
};

const Case kCases[] = {
    {L"a \"b c\" d", -1, 16, 3, nullptr},
    {L"a \"b c\" d", 0, 16, 0, L"a"},
    {L"a \"b c\" d", 1, 16, 2, L"b c"},  // index of the opening quote
    {L"a \"b c\" d", 2, 16, 8, L"d"},
    {L"a \"b c\" d", 3, 16, -1, nullptr},
    {L"ab\"c d\"e f", 0, 16, 0, L"abc de"},
    {L"ab\"c d\"e f", 1, 16, 9, L"f"},
    {L"abcdef", 0, 7, 0, L"abcdef"},
    {L"abcdef", 0, 6, -1, L"abcde"},  // the sixth character would take the terminator's place
    {L"abcdef", 0, 1, -1, L""},
    {L"abcdef", 0, 0, -1, nullptr},  // no room even for the terminator: nothing written
    {L"abcdef", 0, -5, -1, nullptr},
    {L"a \"b c\" d", 1, kNullOut, 3, nullptr},  // length without the quotes
    {L"  x\ty  ", -1, 16, 2, nullptr},
    {L"  x\ty  ", 1, 16, 4, L"y"},
    {L"  x\ty  ", 2, 16, -1, nullptr},
    {L"x \"\" y", -1, 16, 3, nullptr},  // an empty pair of quotes is a token
    {L"x \"\" y", 1, 16, -1, L""},      // with no characters to copy
    {L"x \"\" y", 1, kNullOut, 0, nullptr},
    {L"a \"b c", 1, 16, 2, L"b c"},  // an unclosed quote runs to the end
    {L"", -1, 16, 0, nullptr},
    {L" \t ", 0, 16, -1, nullptr},
    {nullptr, -1, 16, 0, nullptr},
    {nullptr, 0, 16, -1, nullptr},
};

TEST(SplitTokenTest, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text \"" << (c.text ? std::wstring(c.text) : L"(null)").c_str()
                                        << "\" n " << c.n << " outCap " << c.outCap);
        wchar_t out[32];
        std::fill(std::begin(out), std::end(out), L'#');
        const int result = SplitToken(c.text, c.n, c.outCap == kNullOut ? nullptr : out, c.outCap);
        EXPECT_EQ(result, c.expected);
        if (c.expectedOut) {
            EXPECT_EQ(std::wstring(out), std::wstring(c.expectedOut));
        } else {
            EXPECT_EQ(out[0], L'#');
        }
        // Nothing is written at or beyond outCap.
        for (int i = c.outCap > 0 ? c.outCap : 0; i < 32; ++i) {
            ASSERT_EQ(out[i], L'#') << "write at " << i;
        }
    }
}

}  // namespace
