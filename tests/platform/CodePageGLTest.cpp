/*
 * Tests the platform code-page layer, which converts between ANSI bytes and wide text in
 * windows-1252 and CP932. They cover round trips, replacement of unencodable characters, how the
 * language picks the page, and installing the conversions into the host services. TearDown puts
 * back windows-1252 and clears both host multibyte hooks, so every test starts from the same page
 * and no hooks.
 */
#include <gtest/gtest.h>

#include "CodePage.h"
#include "HostServices.h"

namespace {

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::SetAnsiCodePage("windows-1252");
        host::SetDecodeMultibyte(nullptr);
        host::SetEncodeMultibyte(nullptr);
    }
};

TEST_F(CodePageTest, DecodesAndEncodesInTheChosenCodePage) {
    struct Case {
        const char* codePage;
        std::string bytes;
        std::wstring text;
    };
    // Each case round-trips in both directions: single bytes with the euro sign at 0x80 in
    // windows-1252, and two-byte sequences in CP932.
    const Case cases[] = {
        {"windows-1252", "caf\xE9 \x80", L"caf\u00E9 \u20AC"},
        {"CP932", "a\x82\xA0\x88\x9F", L"a\u3042\u4E9C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        ASSERT_TRUE(platform::SetAnsiCodePage(c.codePage));
        EXPECT_EQ(platform::DecodeAnsi(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text);
        EXPECT_EQ(platform::EncodeAnsi(c.text), c.bytes);
    }
}

TEST_F(CodePageTest, WhatTheCodePageCannotHoldBecomesOneQuestionMarkEach) {
    platform::SetAnsiCodePage("windows-1252");
    // A character outside the page gives one '?', even when it takes a surrogate pair in the wide
    // string.
    EXPECT_EQ(platform::EncodeAnsi(L"a\u3042b\U0001F600c"), "a?b?c");
    platform::SetAnsiCodePage("CP932");
    EXPECT_EQ(platform::EncodeAnsi(L"\u3042\u20AC"), "\x82\xA0?");
    // A lead byte cut off at the end is not silently dropped.
    const std::wstring cut = platform::DecodeAnsi("a\x82", 2);
    ASSERT_EQ(cut.size(), 2u);
    // Either U+FFFD or U+001A is accepted for the cut-off lead byte.
    EXPECT_TRUE(cut[1] == L'\uFFFD' || cut[1] == L'\x1A');
    EXPECT_EQ(platform::DecodeAnsi("abc", 0), L"");
    // A null pointer yields empty text whatever length is passed.
    EXPECT_EQ(platform::DecodeAnsi(nullptr, 3), L"");
}

TEST_F(CodePageTest, LanguageChoosesTheCodePageAndUnknownNamesAreRefused) {
    platform::SetAnsiCodePageForLanguage(false);
    EXPECT_EQ(platform::GetAnsiCodePage(), QByteArray("CP932"));
    // A refused name leaves the previous page in effect.
    EXPECT_FALSE(platform::SetAnsiCodePage("no-such-code-page"));
    EXPECT_EQ(platform::GetAnsiCodePage(), QByteArray("CP932"));
    platform::SetAnsiCodePageForLanguage(true);
    EXPECT_EQ(platform::GetAnsiCodePage(), QByteArray("windows-1252"));
}

TEST_F(CodePageTest, InstalledIntoTheHostServices) {
    platform::SetAnsiCodePage("CP932");
    // The page is set before the install, so the host hooks decode and encode in CP932.
    platform::InstallCodePageServices();
    EXPECT_EQ(host::DecodeMultibyte("\x82\xA0", 2), L"\u3042");
    EXPECT_EQ(host::EncodeMultibyte(L"\u3042"), "\x82\xA0");
    EXPECT_EQ(host::DecodeSceneText("\x82\xA0", 2, 0), L"\u3042");
}

}  // namespace
