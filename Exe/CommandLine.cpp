/*
 * Turns command-line tokens into CommandLineOptions using one table of option words, each in a
 * dash and a slash form, compared whole with ASCII-only case folding. ApplyCommandLine walks
 * tokens from index 1 and keeps a pending option name, so the token after "-OST", "-WIDTH" or
 * "-HEIGHT" is read as a value (through WToI for the numbers) before it is matched as an option.
 * IsOption and NeedsFirstArgumentWarning use the same table to judge whether the first argument is
 * an option.
 */
#include "CommandLine.h"

#include <climits>

namespace {

// Ost, Width and Height only arm a pending value; the rest set or clear a flag at once.
enum class Effect { Help, Oculus, Htc, Camera, Ost, Width, Height, GeForce, Quadro };

struct OptionWord {
    const wchar_t* dashForm;
    const wchar_t* slashForm;
    Effect effect;
};

// Table order is the order of comparison; every match applies.
const OptionWord kOptions[] = {
    {L"-HELP", L"/HELP", Effect::Help},       {L"-OCULUS", L"/OCULUS", Effect::Oculus},
    {L"-HTC", L"/HTC", Effect::Htc},          {L"-CAMERA", L"/CAMERA", Effect::Camera},
    {L"-OST", L"/OST", Effect::Ost},          {L"-WIDTH", L"/WIDTH", Effect::Width},
    {L"-HEIGHT", L"/HEIGHT", Effect::Height}, {L"-GEFORCE", L"/GEFORCE", Effect::GeForce},
    {L"-QUADRO", L"/QUADRO", Effect::Quadro},
};

// Only a to z fold; any other character, including non-ASCII letters, must match exactly.
wchar_t FoldAscii(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool IsOption(const std::wstring& token) {
    for (const OptionWord& option : kOptions) {
        if (EqualsNoCase(token, option.dashForm) || EqualsNoCase(token, option.slashForm)) {
            return true;
        }
    }
    return false;
}

// Inclusive range: "-WIDTH 0" or "-WIDTH 20000" leaves the width at its default 960.
bool InExtentRange(int value) {
    return value >= kMinWindowExtent && value <= kMaxWindowExtent;
}

}  // namespace

// Blanks are the space and the characters from tab through carriage return. Example: "  -42px"
// skips two blanks, takes the sign, reads 42, stops at 'p' and returns -42.
int WToI(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Capping at INT_MAX + 1 keeps the sum from overflowing and lets a minus sign reach
        // INT_MIN; without a sign the result is clamped to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // saturated; more digits change nothing
        }
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Example: "-WIDTH -HEIGHT 500" offers "-HEIGHT" as the width, which reads as 0 and is rejected,
// then matches "-HEIGHT" itself, so 500 becomes the height and the width stays 960.
void ApplyCommandLine(const std::vector<std::wstring>& tokens, CommandLineOptions& options) {
    std::wstring pending;  // the option whose value the next token is
    std::size_t i = 1;
    while (i < tokens.size()) {
        const std::wstring& token = tokens[i];
        // The scan stops here, so every later token is ignored, pending value included.
        if (token.empty() || token.size() > kMaxTokenLength) {
            break;
        }
        // A value is consumed without advancing: the same token is examined again below.
        if (pending == L"WIDTH") {
            // A non-numeric value reads as 0, which is out of range, so the option keeps its old
            // value.
            const int value = WToI(token);
            if (InExtentRange(value)) {
                options.width = value;
            }
            pending.clear();
            continue;
        }
        if (pending == L"HEIGHT") {
            const int value = WToI(token);
            if (InExtentRange(value)) {
                options.height = value;
            }
            pending.clear();
            continue;
        }
        if (pending == L"OST") {
            // Taken as written, even when it looks like an option word.
            options.startupFile = token;
            pending.clear();
            continue;
        }
        // Every matching entry applies, in table order.
        for (const OptionWord& option : kOptions) {
            if (!EqualsNoCase(token, option.dashForm) && !EqualsNoCase(token, option.slashForm)) {
                continue;
            }
            switch (option.effect) {
                case Effect::Help:
                    options.help = true;
                    break;
                case Effect::Oculus:
                    options.oculus = true;
                    break;
                case Effect::Htc:
                    options.openVR = true;
                    break;
                case Effect::Camera:
                    options.camera = true;
                    break;
                case Effect::Ost:
                    pending = L"OST";
                    break;
                case Effect::Width:
                    pending = L"WIDTH";
                    break;
                case Effect::Height:
                    pending = L"HEIGHT";
                    break;
                case Effect::GeForce:
                    options.geForceMode = true;
                    break;
                case Effect::Quadro:
                    // Tokens are applied left to right, so whichever of "-GEFORCE" and "-QUADRO"
                    // comes last wins.
                    options.geForceMode = false;
                    break;
            }
        }
        // Advances only after an option check; value tokens reach this point on their second pass.
        ++i;
    }
}

bool NeedsFirstArgumentWarning(const std::vector<std::wstring>& tokens) {
    // Example: {program, "scene.dat"} gives true, while {program, "/help"} gives false because the
    // comparison ignores case.
    return tokens.size() > 1 && !tokens[1].empty() && !IsOption(tokens[1]);
}
