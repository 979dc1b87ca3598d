// The settings store: text values under the program's key "Software\Nimbrel\" + sub-key of
// the current user. Here the store is one settings file per executable base name in the
// user's configuration folder (<folder>/Nimbrel/<base name>.ini, the key levels below
// "Nimbrel" as groups); on Windows the same key path in the registry.
//
// Reads share one buffer (UI thread only): the text returned stays valid until the next read.
#pragma once

#include <QString>
#include <string>

enum class RegistryRoot { CurrentUser };
constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;

// Characters of the shared read buffer, its terminator included: a value of up to 259
// characters (UTF-16 units) can be read.
constexpr int kRegistryReadBufferLength = 260;

// Results of WriteRegistryString besides 0 (success).
constexpr int kRegistryKeyNotCreated = 1;
constexpr int kRegistryAccessDenied = 5;
constexpr int kRegistryInvalidData = 13;

// "Tools\" + the running executable's file name without folder and extension.
std::wstring GetRegistrySubKey();

// The text of valueName under subKey (levels separated by '\'), or null when the key or the
// value is missing, the value is not text, or it does not fit the read buffer with its
// terminator. Creates nothing.
const wchar_t* ReadRegistryString(RegistryRoot root, const wchar_t* subKey, const wchar_t* valueName);
const wchar_t* ReadRegistryString(const wchar_t* subKey, const wchar_t* valueName);

// Stores value as the text of valueName under subKey, creating the key levels. Returns 0 on
// success, kRegistryKeyNotCreated when a key level cannot be created (or a name is unusable),
// kRegistryAccessDenied or kRegistryInvalidData when the store cannot be written.
int WriteRegistryString(RegistryRoot root, const wchar_t* subKey, const wchar_t* valueName,
                        const std::wstring& value);
int WriteRegistryString(const wchar_t* subKey, const wchar_t* valueName, const std::wstring& value);

namespace platform {

// The folder holding the "Nimbrel" settings folder; empty restores the user's configuration
// folder. Tests point it at a temporary folder.
void SetRegistryFolder(const QString& folder);
// The settings file in use.
QString RegistryFilePath();

}  // namespace platform
