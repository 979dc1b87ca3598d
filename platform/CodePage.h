// The program's multibyte code page (the "ANSI code page" of texts in scene files and of the
// 8-bit texts drawn with bitmap fonts): windows-1252, or CP932 under the Japanese interface.
#pragma once

#include <QByteArray>
#include <string>

namespace platform {

// Sets the code page by a name Qt's converters know ("windows-1252", "CP932"). A name Qt does
// not know leaves the code page as it was and returns false.
bool SetAnsiCodePage(const QByteArray& name);
QByteArray GetAnsiCodePage();
// CP932 for the Japanese interface, windows-1252 for the English one.
void SetAnsiCodePageForLanguage(bool englishUI);

// count bytes to wide text (nothing for a null pointer or a count below 1). A byte sequence
// the code page cannot read, a lead byte cut off at the end included, becomes the converter's
// substitute character (U+001A or U+FFFD).
std::wstring DecodeAnsi(const char* bytes, int count);
// Wide text to bytes; characters the code page cannot hold become '?'.
std::string EncodeAnsi(const std::wstring& text);

// Routes host::DecodeMultibyte and host::EncodeMultibyte through the functions above.
void InstallCodePageServices();

}  // namespace platform
