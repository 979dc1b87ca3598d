/*
 * Checks conversion between file name bytes and wide text. FromBytes decodes valid UTF-8 and turns
 * each byte that is not part of a valid sequence into the low surrogate 0xDC00 plus that byte.
 * ToBytes reverses this and refuses any text that no byte string produces. ForDisplay shows each
 * escape as U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>

#include "NativePath.h"

namespace {

// Every byte string comes back byte for byte; valid UTF-8 reads as its characters, any other
// byte as its escape, so the two can never be confused.
TEST(NativePath, FileNameBytesComeBackExactly) {
    const struct {
        const char* name;
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"ASCII", "/data/run 1/pump.Orbiscope", L"/data/run 1/pump.Orbiscope"},
        {"UTF-8 of every length", "/\xc3\xa9\xe6\xb8\xac\xf0\x9f\x8c\x80", L"/\u00e9\u6e2c\U0001F300"},
        {"Latin-1 byte", "caf\xe9.x", std::wstring(L"caf") + wchar_t(0xDCE9) + L".x"},
        {"lead byte cut short at the end", "a\xc3", std::wstring(L"a") + wchar_t(0xDCC3)},
        {"lead byte before ASCII",
         "\xe6\xb8"
         "a",
         std::wstring() + wchar_t(0xDCE6) + wchar_t(0xDCB8) + L"a"},
        {"stray continuation bytes", "\x80\xbf", std::wstring() + wchar_t(0xDC80) + wchar_t(0xDCBF)},
        {"overlong slash", "\xc0\xaf", std::wstring() + wchar_t(0xDCC0) + wchar_t(0xDCAF)},
        {"encoded surrogate", "\xed\xb2\x80",
         std::wstring() + wchar_t(0xDCED) + wchar_t(0xDCB2) + wchar_t(0xDC80)},
        {"above U+10FFFF", "\xf4\x90\x80\x80",
         std::wstring() + wchar_t(0xDCF4) + wchar_t(0xDC90) + wchar_t(0xDC80) + wchar_t(0xDC80)},
        {"bytes 0xF5 to 0xFF", "\xf5\xfe\xff",
         std::wstring() + wchar_t(0xDCF5) + wchar_t(0xDCFE) + wchar_t(0xDCFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overlong forms, encoded surrogates, code points above U+10FFFF and lead bytes missing
        // their continuation are each escaped byte by byte, as the expected strings show.
        const std::wstring wide = nativepath::FromBytes(c.bytes);
        EXPECT_TRUE(wide == c.wide);
        std::string back;
        // The round trip returns exactly the original bytes, escapes included.
        ASSERT_TRUE(nativepath::ToBytes(wide, back));
        EXPECT_EQ(back, c.bytes);
    }
}

// Text that no file name has gives no bytes at all rather than the name of another file.
TEST(NativePath, TextThatNamesNoFileHasNoBytes) {
    const struct {
        const char* name;
        std::wstring wide;
    } cases[] = {
        {"empty", L""},
        {"lone high surrogate", std::wstring(L"a") + wchar_t(0xD800)},
        {"low surrogate that is no escaped byte", std::wstring(L"a") + wchar_t(0xDC7F)},
        {"beyond Unicode", std::wstring(L"a") + wchar_t(0x110000)},
        {"NUL inside", std::wstring(L"a\0b", 3)},
    };
    // 0xDC7F would stand for byte 0x7F, which always decodes as itself, so it is no escape. An
    // empty name, an unpaired surrogate, a value beyond Unicode and an embedded NUL likewise name
    // no file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty to show that a refusal clears the output.
        std::string bytes = "stale";
        EXPECT_FALSE(nativepath::ToBytes(c.wide, bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(NativePath, DisplayTextMarksEscapedBytes) {
    // The escaped 0xE9 is shown as U+FFFD, while the valid é is shown as itself.
    const std::wstring shown = nativepath::ForDisplay(nativepath::FromBytes("caf\xe9 \xc3\xa9"));
    EXPECT_TRUE(shown == L"caf\uFFFD \u00e9");
}

}  // namespace
