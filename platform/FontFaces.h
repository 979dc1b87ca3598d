// The GDI face names the program asks for, mapped to the fonts installed here: Liberation
// (metric-compatible with the Latin faces) and IPA Gothic (the Japanese ones).
#pragma once

#include <QFont>
#include <QString>
#include <string>

class CFont;

namespace platform {

// The installed family standing in for a GDI face name; names without a counterpart pass
// through unchanged (the font system then picks its own substitute).
QString MapFaceName(const std::wstring& face);

// The QFont for a GDI point font: the mapped family at the font's em height in pixels (at
// most 256; 12 for height 0).
QFont QFontFromGdi(const CFont& font);

}  // namespace platform
