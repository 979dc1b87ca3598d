// Services that the window-free core asks of the platform layer. The platform installs the
// real ones at start-up (code-page conversion over Qt, the application-wide key tracker);
// tests install their own. Until something is installed the defaults below answer.
#pragma once

#include <functional>
#include <string>

namespace host {

// Multibyte text in the ANSI code page to wide text. Default: Latin-1.
using DecodeMultibyteFn = std::function<std::wstring(const char* bytes, int count)>;
// Wide text to multibyte text in the ANSI code page. Default: Latin-1, '?' for the rest.
using EncodeMultibyteFn = std::function<std::string(const std::wstring& text)>;
// Whether the key with this virtual-key code is held now. Default: no key is held.
using KeyDownFn = std::function<bool(int virtualKey)>;

// The main window's title, read and replaced by the core around long OpenGL work (a surface
// compiling its display lists). Default: no window, an empty title, setting does nothing.
using GetWindowTitleFn = std::function<std::wstring()>;
using SetWindowTitleFn = std::function<void(const std::wstring& title)>;

void SetDecodeMultibyte(DecodeMultibyteFn fn);
void SetEncodeMultibyte(EncodeMultibyteFn fn);
void SetKeyDown(KeyDownFn fn);
void SetWindowTitleAccess(GetWindowTitleFn get, SetWindowTitleFn set);

std::wstring DecodeMultibyte(const char* bytes, int count);
std::string EncodeMultibyte(const std::wstring& text);
bool IsKeyDown(int virtualKey);
std::wstring GetWindowTitle();
void SetWindowTitle(const std::wstring& title);

// Counted text from a scene file: count UTF-16 code units when textEncoding is 1, else
// count bytes of multibyte text.
std::wstring DecodeSceneText(const void* bytes, int count, int textEncoding);

}  // namespace host
