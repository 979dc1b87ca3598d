// The interface language: English or Japanese, chosen once before any window exists and never
// changed while the program runs. Marker files beside the executable override the user's
// language: "nimbrel_lang_jpn" makes it Japanese whatever else holds, "nimbrel_lang_eng" makes a
// Japanese user's program English. Only the files' existence counts.
#pragma once

#include <string>

// Language ids of the two interface languages.
constexpr int kLangEnglish = 1033;
constexpr int kLangJapanese = 1041;

// 1 English, 0 Japanese; written once by InitUILanguage.
extern int g_bEnglishUI;

// The user's language: kLangJapanese when the locale that governs messages (LC_ALL, else
// LC_MESSAGES, else LANG) is Japanese ("ja", "ja_JP.UTF-8", ...), kLangEnglish otherwise.
int GetUserDefaultLangID();

// The decision for an executable in folder (ending in "/") and a user language id. An empty
// folder (the executable's place unknown) leaves the user's language to decide.
bool DetectEnglishUIIn(const std::string& folder, int userLangId);

// The decision for the running executable and the current user.
bool DetectEnglishUI();

// Decides, stores g_bEnglishUI (and the process-wide copy the other modules read) and returns
// the language id now in force.
int InitUILanguage();

// 1 when the interface is English, 0 when Japanese.
int IsEnglishUI();

// The text of the interface language from an English/Japanese pair.
template <typename T>
const T& UIText(const T& english, const T& japanese) {
    return IsEnglishUI() ? english : japanese;
}
