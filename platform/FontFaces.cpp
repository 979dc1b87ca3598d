/*
 * Turns GDI font descriptions into Qt fonts: face names go through a fixed table to installed
 * families, and pixel heights are defaulted, capped and multiplied by one process-wide scale.
 * SetFontScale sets the scale that ScaledFontPixels, and so QFontFromGdi, applies to every font
 * built afterwards.
 */
#include "FontFaces.h"

#include <cmath>

#include "DeviceContext.h"

namespace platform {

namespace {
// Multiplier for every ScaledFontPixels call; 1.0 until SetFontScale changes it.
double g_fontScale = 1.0;
}  // namespace

void SetFontScale(double scale) {
    // A NaN, infinite, zero, negative or below-1/16 scale falls back to 1.0; for example, 0.05
    // gives 1.0.
    g_fontScale = std::isfinite(scale) && scale >= 1.0 / 16 ? scale : 1.0;
}

double FontScale() {
    return g_fontScale;
}

int ScaledFontPixels(int pixels) {
    // Rounded to nearest, and a result of 0 or less becomes 1; for example, 1 pixel at scale 0.25
    // gives lround(0.25) = 0, then 1.
    const long scaled = std::lround(pixels * g_fontScale);
    return scaled > 0 ? static_cast<int>(scaled) : 1;
}

QString MapFaceName(const std::wstring& face) {
    struct Mapping {
        const char16_t* face;
        const char* family;
    };
    // Face names are compared case-insensitively, as GDI does.
    static const Mapping kMappings[] = {
        {u"Arial", "Liberation Sans"},
        {u"Helvetica", "Liberation Sans"},
        {u"MS Sans Serif", "Liberation Sans"},
        {u"Microsoft Sans Serif", "Liberation Sans"},
        {u"Segoe UI", "Liberation Sans"},
        {u"Tahoma", "Liberation Sans"},
        {u"Verdana", "Liberation Sans"},
        {u"System", "Liberation Sans"},
        {u"Times New Roman", "Liberation Serif"},
        {u"Times", "Liberation Serif"},
        {u"Courier New", "Liberation Mono"},
        {u"Courier", "Liberation Mono"},
        {u"Consolas", "Liberation Mono"},
        {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", "IPAPGothic"},  // MS P Gothic, full-width letters
        {u"MS PGothic", "IPAPGothic"},
        {u"MS UI Gothic", "IPAPGothic"},
        {u"Meiryo", "IPAPGothic"},
        {u"Meiryo UI", "IPAPGothic"},
        {u"\u30E1\u30A4\u30EA\u30AA", "IPAPGothic"},              // Meiryo in katakana
        {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", "IPAGothic"},  // MS Gothic
        {u"MS Gothic", "IPAGothic"},
    };
    const QString name = QString::fromStdWString(face);
    // The first match wins. A name not in the table goes to Qt unchanged, and Qt's own matching
    // picks the family.
    for (const Mapping& m : kMappings) {
        if (name.compare(QString::fromUtf16(m.face), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(m.family);
        }
    }
    return name;
}

QFont QFontFromGdi(const CFont& font) {
    QFont qfont(MapFaceName(font.faceName));
    // Height 0 asks for the default size. The cap keeps a hostile size in a scene file from
    // asking for glyph images of gigabytes.
    constexpr int kDefaultPixelHeight = 12;
    constexpr int kMaxPixelHeight = 256;
    // A height of 0 or less becomes 12, and 300 becomes 256. The cap is applied before scaling, so
    // 300 at scale 2 gives 512.
    int pixels = font.pixelHeight > 0 ? font.pixelHeight : kDefaultPixelHeight;
    qfont.setPixelSize(ScaledFontPixels(pixels < kMaxPixelHeight ? pixels : kMaxPixelHeight));
    return qfont;
}

}  // namespace platform
