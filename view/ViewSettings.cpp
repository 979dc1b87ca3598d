/*
 * Converts between the stored text and the numbers of the settings record, whatever the process
 * locale, and reads and writes the five preferences under the current user's settings key. Load
 * changes a field only when its text is present, while Save writes all five every time. The
 * parsers see only the leading ASCII token, so anything after a blank or a non-ASCII character is
 * ignored.
 */
#include "ViewSettings.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "RegistryStore.h"

namespace viewsettings {
namespace {

bool IsSpace(wchar_t c) {
    // Space, plus tab, newline, vertical tab, form feed and carriage return (codes 9 to 13).
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// The leading part of text that can be part of a number, as ASCII; stored numbers are ASCII.
std::string NumberPrefix(const wchar_t* text) {
    std::string ascii;
    if (!text) {
        return ascii;
    }
    while (IsSpace(*text)) {
        ++text;
    }
    // The token stops at the first blank or non-ASCII character, so " 12 ab" gives "12".
    // Characters such as letters stay in the token and are left for the parser to stop at.
    for (; *text != L'\0' && *text < 0x80 && !IsSpace(*text); ++text) {
        ascii.push_back(static_cast<char>(*text));
    }
    return ascii;
}

locale_t CLocale() {
    // The locale is made once and kept for the process, because strtod_l takes a locale object,
    // not a name.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

int ParseInt(const wchar_t* text) {
    const std::string ascii = NumberPrefix(text);
    const char* begin = ascii.c_str();
    // A lone '+' is skipped so that "+7" gives 7. "+-5" keeps its '+', which from_chars rejects,
    // so the result is 0.
    if (begin[0] == '+' && begin[1] != '-') {
        ++begin;  // from_chars takes no plus sign; "+-5" has no number at all
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(begin, ascii.c_str() + ascii.size(), value);
    (void)end;
    // The digits overflow long long here, and the sign picks the clamp: "-99999999999999999999"
    // gives INT_MIN.
    if (error == std::errc::result_out_of_range) {
        return *begin == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    // A token with no leading number, such as "abc" or an empty one, gives 0.
    if (error != std::errc()) {
        return 0;
    }
    // A value that fits long long but not int is clamped: "3000000000" gives 2147483647.
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

float ParseFloat(const wchar_t* text) {
    const std::string ascii = NumberPrefix(text);
    // strtod in the "C" locale: the decimal point is '.' even where LC_NUMERIC says ','.
    const double value = strtod_l(ascii.c_str(), nullptr, CLocale());
    // A finite double beyond the float range, such as 1e39, becomes an infinity of its sign. NaN
    // and infinities go through the cast unchanged.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

std::wstring FormatInt(int value) {
    return std::to_wstring(value);
}

std::wstring FormatFloat(float value) {
    // Up to 39 integer digits for a float, the sign, the point and six decimals.
    char buffer[64];
    // Fixed notation with six decimals: 0.0001f widened to double prints as "0.000100".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                            std::chars_format::fixed, 6);
    if (error != std::errc()) {
        return L"0.000000";
    }
    // The characters are ASCII, so widening each char gives the same text.
    return std::wstring(buffer, end);
}

}  // namespace viewsettings

namespace {

constexpr wchar_t kMouseOperation[] = L"MOUSE_OPERATION";
// Spelled so (L and B swapped) in every store written so far.
constexpr wchar_t kNearClipEnabled[] = L"VOLR_NEAR_CLIP_ENALBED";
constexpr wchar_t kNearClipPosition[] = L"VOLR_NEAR_CLIP_POSITION";
constexpr wchar_t kVrNearPlane[] = L"VOLR_VR_NEAR_PLANE";
constexpr wchar_t kVrFarPlane[] = L"VOLR_VR_FAR_PLANE";

}  // namespace

ViewSettings& GetViewSettings() {
    static ViewSettings settings;
    return settings;
}

void ViewSettings::Load() {
    const std::wstring subKey = GetRegistrySubKey();
    // A null text leaves the field as it is, so a missing value keeps the default or the earlier
    // value.
    if (const wchar_t* text = ReadRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kMouseOperation)) {
        mouseOperation = viewsettings::ParseInt(text);
    }
    if (const wchar_t* text = ReadRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kNearClipEnabled)) {
        // This is read as any integer, not only 0 or 1.
        nearClipEnabled = viewsettings::ParseInt(text);
    }
    if (const wchar_t* text = ReadRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kNearClipPosition)) {
        nearClipPosition = viewsettings::ParseFloat(text);
    }
    if (const wchar_t* text = ReadRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kVrNearPlane)) {
        vrNearPlane = viewsettings::ParseFloat(text);
    }
    if (const wchar_t* text = ReadRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kVrFarPlane)) {
        vrFarPlane = viewsettings::ParseFloat(text);
    }
}

void ViewSettings::Save() const {
    const std::wstring subKey = GetRegistrySubKey();
    // Integers round-trip exactly, but floats are rounded to six decimals, so 0.0000004 is saved
    // as "0.000000" and loads back as 0.
    WriteRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kMouseOperation,
                        viewsettings::FormatInt(mouseOperation));
    WriteRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kNearClipEnabled,
                        viewsettings::FormatInt(nearClipEnabled));
    WriteRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kNearClipPosition,
                        viewsettings::FormatFloat(nearClipPosition));
    WriteRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kVrNearPlane,
                        viewsettings::FormatFloat(vrNearPlane));
    WriteRegistryString(HKEY_CURRENT_USER, subKey.c_str(), kVrFarPlane,
                        viewsettings::FormatFloat(vrFarPlane));
}
