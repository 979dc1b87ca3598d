/*
 * Decides the interface language once: GetUserDefaultLangID reads the messages locale,
 * DetectEnglishUIIn weighs it against marker files in the module folder, and InitUILanguage stores
 * the result in g_bEnglishUI and the app state, which IsEnglishUI and UIText then read.
 */
#include "UILanguage.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "AppState.h"
#include "ExePath.h"

int g_bEnglishUI = 1;

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

const char* MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable is skipped, so an empty LC_ALL does not hide LANG.
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return "";
}

}  // namespace

int GetUserDefaultLangID() {
    const char* locale = MessagesLocale();
    // The third character is read only after "ja" matched, so it exists: "ja_JP.UTF-8" and "ja"
    // count as Japanese, "jav" does not.
    const bool japanese = std::strncmp(locale, "ja", 2) == 0 &&
                          (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
    return japanese ? kLangJapanese : kLangEnglish;
}

bool DetectEnglishUIIn(const std::string& folder, int userLangId) {
    // Without a folder the markers would be looked for in the working directory: skip them.
    const bool haveFolder = !folder.empty();
    if (haveFolder && Exists(folder + "nimbrel_lang_jpn")) {
        return false;
    }
    // A Japanese user becomes English only when the English marker is actually found.
    if (userLangId == kLangJapanese && !(haveFolder && Exists(folder + "nimbrel_lang_eng"))) {
        return false;
    }
    return true;
}

bool DetectEnglishUI() {
    return DetectEnglishUIIn(GetModuleFolder(), GetUserDefaultLangID());
}

int InitUILanguage() {
    const bool english = DetectEnglishUI();
    g_bEnglishUI = english ? 1 : 0;
    GetAppState().englishUI = english;
    return english ? kLangEnglish : kLangJapanese;
}

int IsEnglishUI() {
    return g_bEnglishUI;
}
