// File paths between the wide text the view keeps and the bytes the file system names files
// by. File names here are byte strings that are usually, but not always, UTF-8: a name written
// by a program in another locale (Latin-1 "caf\xe9.Orbiscope") is still a file that can be
// opened. Such a name is carried losslessly: every byte that is not part of a valid UTF-8
// sequence becomes the lone low surrogate U+DC00 + byte (0x80..0xFF gives U+DC80..U+DCFF),
// which valid UTF-8 never decodes to, and turns back into that byte on the way out.
#pragma once

#include <string>

namespace nativepath {

// The wide text of a file name's bytes: valid UTF-8 decoded, every other byte escaped.
std::wstring FromBytes(const std::string& bytes);

// The bytes of a wide path: UTF-8, escaped bytes restored. False (and out empty) for an empty
// path and for text no file name has: a surrogate other than an escaped byte, a code point
// above U+10FFFF, or a NUL byte.
bool ToBytes(const std::wstring& path, std::string& out);

// For showing a path: every escaped byte becomes U+FFFD, the usual mark of an undecodable
// byte, so that the text is valid Unicode.
std::wstring ForDisplay(const std::wstring& path);

}  // namespace nativepath
