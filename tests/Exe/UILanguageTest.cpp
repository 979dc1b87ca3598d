// The interface language from marker files beside the executable and the user's locale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppState.h"
#include "ExePath.h"
#include "UILanguage.h"

namespace {

namespace fs = std::filesystem;

// Creates a unique temporary folder with mkdtemp, which fills in the XXXXXX of the pattern in
// place, so it is given the string's writable buffer; the destructor removes the folder and its
// contents, and errors are ignored so cleanup never throws.
class MarkerFolder {
public:
    MarkerFolder() {
        std::string pattern = (fs::temp_directory_path() / "orbiscope-lang-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~MarkerFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // The temporary stream creates the file and closes it at the end of the statement, leaving an
    // empty file.
    void Add(const char* name) {
        std::ofstream(m_path + "/" + name).flush();
    }  // empty, as content never counts
    // Returns the path with a trailing slash, the same form as GetModuleFolder, to which a file
    // name is appended directly.
    std::string Folder() const { return m_path + "/"; }

private:
    std::string m_path;
};

// The table shows the Japanese marker winning over the English one, and either marker winning over
// the user's language; with no markers, only kLangJapanese gives Japanese and any other id, such
// as 1031, gives English.
TEST(UILanguage, MarkerFilesAndUserLanguage) {
    const struct {
        bool jpnMarker;
        bool engMarker;
        int userLang;
        bool english;
    } cases[] = {
        {true, true, kLangEnglish, false},   // both markers: Japanese
        {true, false, kLangEnglish, false},  // the Japanese marker wins over an English user
        {false, true, kLangJapanese, true},  // the English marker turns a Japanese user's program English
        {false, false, kLangJapanese, false}, {false, false, 1031, true},  // German: English
        {false, false, kLangEnglish, true},
    };
    for (const auto& c : cases) {
        MarkerFolder folder;
        if (c.jpnMarker) {
            folder.Add("nimbrel_lang_jpn");
        }
        if (c.engMarker) {
            folder.Add("nimbrel_lang_eng");
        }
        // Bools print as 1 or 0, so the first row reports as "11" followed by the user language.
        EXPECT_EQ(DetectEnglishUIIn(folder.Folder(), c.userLang), c.english)
            << c.jpnMarker << c.engMarker << " " << c.userLang;
    }
}

// With an empty folder, a Japanese marker in the working directory must not count, so the user's
// language alone decides; the working directory is restored afterwards.
TEST(UILanguage, UnknownFolderLooksForNoMarkerInTheWorkingDirectory) {
    MarkerFolder folder;
    folder.Add("nimbrel_lang_jpn");
    const fs::path before = fs::current_path();
    fs::current_path(folder.Folder());
    EXPECT_TRUE(DetectEnglishUIIn("", kLangEnglish));
    EXPECT_FALSE(DetectEnglishUIIn("", kLangJapanese));
    fs::current_path(before);
}

// Sets a variable, or removes it when the value is null, for the scope, and restores the earlier
// value or its absence on destruction; the old value is copied because later setenv calls may
// invalidate getenv's pointer.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = ::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_had) {
            ::setenv(m_name, m_old.c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// A set, non-empty LC_ALL wins; an empty one falls through to LC_MESSAGES, so the fourth row is
// Japanese despite an English LANG; "jam" shows that the code must match the whole language code,
// not just a leading "ja".
TEST(UILanguage, UserLanguageFromTheMessagesLocale) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int id;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", kLangJapanese},  {nullptr, nullptr, "ja", kLangJapanese},
        {"C", nullptr, "ja_JP.UTF-8", kLangEnglish},  // LC_ALL overrides LANG
        {"", "ja_JP.eucJP", "en_US.UTF-8", kLangJapanese}, {nullptr, nullptr, "de_DE.UTF-8", kLangEnglish},
        {nullptr, nullptr, "jam_JM", kLangEnglish},  // another language that merely starts with "ja"
        {nullptr, nullptr, nullptr, kLangEnglish},
    };
    for (const auto& c : cases) {
        ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << (c.lang ? c.lang : "(none)");
    }
}

// The nested LC_ALL is destroyed first, restoring Japanese, and then the outer one restores the
// original value.
TEST(UILanguage, InitStoresTheChoiceForEveryReader) {
    ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
    // The test program's folder has no marker files.
    ASSERT_FALSE(fs::exists(GetModuleFolder() + "nimbrel_lang_eng"));
    EXPECT_EQ(InitUILanguage(), kLangJapanese);
    EXPECT_EQ(IsEnglishUI(), 0);
    EXPECT_FALSE(GetAppState().englishUI);
    EXPECT_EQ(std::string(UIText<std::string>("Option", "オプション")), "オプション");

    ScopedEnv english("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(InitUILanguage(), kLangEnglish);
    EXPECT_EQ(IsEnglishUI(), 1);
    EXPECT_TRUE(GetAppState().englishUI);
}

}  // namespace
