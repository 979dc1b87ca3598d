/*
 * Converts file-name bytes to wide text with one code point per character, and back. DecodeOne
 * accepts only shortest-form UTF-8 without surrogates, and FromBytes escapes each byte it rejects.
 * ToBytes restores the escapes and re-encodes the rest with AppendUtf8, so non-empty bytes without
 * a NUL come back unchanged.
 */
#include "NativePath.h"

namespace nativepath {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;  // + byte 0x80..0xFF
constexpr char32_t kReplacement = 0xFFFD;

// Only U+DC80..U+DCFF are escapes. U+DC00..U+DC7F could only come from bytes below 0x80, which
// always decode, so ToBytes rejects those as stray surrogates.
bool IsEscapedByte(char32_t c) {
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at bytes[i] and its code point; 0 when the bytes there
// are no valid sequence (overlong forms, encoded surrogates, above U+10FFFF, cut short).
size_t DecodeOne(const std::string& bytes, size_t i, char32_t& cp) {
    // Bytes are read as unsigned so that leads of 0x80 and above compare correctly where char is
    // signed.
    const auto at = [&bytes](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    const size_t left = bytes.size() - i;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    size_t length = 0;
    char32_t min = 0;
    // C0 and C1 could only start overlong two-byte forms, and F5..FF could only start code points
    // above U+10FFFF. These leads and lone continuation bytes give 0 at once.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < length) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if (!IsContinuation(at(i + k))) {
            return 0;
        }
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800; ED A0 80 decodes to the surrogate U+D800; F4 90 80 80
    // decodes to 0x110000. Each is rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
        return 0;
    }
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::wstring FromBytes(const std::string& bytes) {
    static_assert(sizeof(wchar_t) == 4, "paths keep one code point per wide character");
    std::wstring out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        const size_t length = DecodeOne(bytes, i, cp);
        // Only the failing byte is escaped and decoding resumes at the next one, so in "caf\xe9"
        // the cut-short E9 becomes U+DCE9.
        if (length == 0) {
            out.push_back(static_cast<wchar_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(cp));
            i += length;
        }
    }
    return out;
}

bool ToBytes(const std::wstring& path, std::string& out) {
    out.clear();
    for (wchar_t w : path) {
        const auto c = static_cast<char32_t>(w);
        // Escapes are tested before the surrogate rule, which would otherwise reject them.
        if (IsEscapedByte(c)) {
            out.push_back(static_cast<char>(c - kEscapeBase));
            continue;
        }
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out.clear();
            return false;
        }
        AppendUtf8(out, c);
    }
    return !out.empty();
}

std::wstring ForDisplay(const std::wstring& path) {
    std::wstring out = path;
    for (wchar_t& w : out) {
        const auto c = static_cast<char32_t>(w);
        // Any surrogate, escaped or not, and any value above U+10FFFF is replaced; every other
        // character is kept.
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            w = static_cast<wchar_t>(kReplacement);
        }
    }
    return out;
}

}  // namespace nativepath
