/*
 * Keeps the replaceable platform hooks for text conversion, key state and the window title, each
 * in a function-local static so a default exists before anything is installed. It also decodes
 * counted scene text, either from UTF-16 or through the installed multibyte decoder.
 */
#include "HostServices.h"

#include <cstring>

#include "SceneTypes.h"

namespace host {
namespace {

std::wstring Latin1Decode(const char* bytes, int count) {
    std::wstring out;
    out.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i) {
        // Casting through unsigned char keeps bytes 0x80 to 0xFF as code points 128 to 255 instead
        // of sign-extending them.
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])));
    }
    return out;
}

std::string Latin1Encode(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // Code points of 256 and above become '?'.
        out.push_back(static_cast<unsigned>(c) < 256 ? static_cast<char>(c) : '?');
    }
    return out;
}

DecodeMultibyteFn& Decoder() {
    static DecodeMultibyteFn fn = Latin1Decode;
    return fn;
}
EncodeMultibyteFn& Encoder() {
    static EncodeMultibyteFn fn = Latin1Encode;
    return fn;
}
KeyDownFn& KeyDown() {
    static KeyDownFn fn = [](int) { return false; };
    return fn;
}

GetWindowTitleFn& TitleGetter() {
    // Left empty: until SetWindowTitleAccess installs a pair, GetWindowTitle returns an empty
    // string and SetWindowTitle does nothing.
    static GetWindowTitleFn fn;
    return fn;
}
SetWindowTitleFn& TitleSetter() {
    static SetWindowTitleFn fn;
    return fn;
}

}  // namespace

void SetWindowTitleAccess(GetWindowTitleFn get, SetWindowTitleFn set) {
    TitleGetter() = std::move(get);
    TitleSetter() = std::move(set);
}
std::wstring GetWindowTitle() { return TitleGetter() ? TitleGetter()() : std::wstring(); }
void SetWindowTitle(const std::wstring& title) {
    if (TitleSetter()) {
        TitleSetter()(title);
    }
}

// An empty function restores the default, so Decoder, Encoder and KeyDown always hold a callable
// and the calls below need no check.
void SetDecodeMultibyte(DecodeMultibyteFn fn) { Decoder() = fn ? std::move(fn) : Latin1Decode; }
void SetEncodeMultibyte(EncodeMultibyteFn fn) { Encoder() = fn ? std::move(fn) : Latin1Encode; }
void SetKeyDown(KeyDownFn fn) {
    KeyDown() = fn ? std::move(fn) : [](int) { return false; };
}

// A count of 0 or less never reaches the installed decoder.
std::wstring DecodeMultibyte(const char* bytes, int count) { return count > 0 ? Decoder()(bytes, count) : std::wstring(); }
std::string EncodeMultibyte(const std::wstring& text) { return Encoder()(text); }
bool IsKeyDown(int virtualKey) { return KeyDown()(virtualKey); }

std::wstring DecodeSceneText(const void* bytes, int count, int textEncoding) {
    if (count <= 0) {
        return std::wstring();
    }
    if (textEncoding == kTextEncodingUtf16) {
        // UTF-16 code units to wchar_t (4 bytes here), joining surrogate pairs.
        std::wstring out;
        // count is in code units, so 2 * count bytes are read. Reserving count is enough because
        // joined pairs only shrink the result.
        out.reserve(static_cast<size_t>(count));
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (int i = 0; i < count; ++i) {
            char16_t unit;
            // memcpy reads each unit in native byte order without needing the bytes to be aligned.
            std::memcpy(&unit, p + 2 * i, 2);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
                char16_t low;
                std::memcpy(&low, p + 2 * (i + 1), 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600. A high surrogate without a following low one, or a lone low one, is
                    // stored as its own unit.
                    out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                    ++i;
                    continue;
                }
            }
            out.push_back(static_cast<wchar_t>(unit));
        }
        return out;
    }
    return DecodeMultibyte(static_cast<const char*>(bytes), count);
}

}  // namespace host
