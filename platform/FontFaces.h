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
// most 256; 12 for height 0), times the font scale.
QFont QFontFromGdi(const CFont& font);

// Device pixels per pixel of the screen the view is on (Qt's device pixel ratio: 2 with
// QT_SCALE_FACTOR=2). Texts are rasterised for OpenGL and device contexts, which count device
// pixels, so every font pixel size is multiplied by it to keep texts at their size on a
// scaled screen. 1 until the view sets it; values below 1/16 or not finite count as 1.
void SetFontScale(double scale);
double FontScale();
// pixels times the font scale, rounded, at least 1.
int ScaledFontPixels(int pixels);

}  // namespace platform
