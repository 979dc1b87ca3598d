// The viewer's command line: options in "-" or "/" form, any letter case, compared as whole
// tokens. Window-free so that the rules can be checked without a display.
#pragma once

#include <string>
#include <vector>

struct CommandLineOptions {
    bool help = false;         // "-HELP": write and open the help pages, then end
    bool geForceMode = false;  // preset from the adapter test; "-GEFORCE" / "-QUADRO" override
    bool oculus = false;       // "-OCULUS"
    bool openVR = false;       // "-HTC"
    bool camera = false;       // "-CAMERA": OpenVR spectator pass
    std::wstring startupFile;  // "-OST <path>"
    int width = 960;           // "-WIDTH <n>": view width in OpenVR mode, Oculus mirror width
    int height = 540;          // "-HEIGHT <n>"
};

// Accepted range of "-WIDTH" and "-HEIGHT" values in pixels; others leave the value as it was.
constexpr int kMinWindowExtent = 1;
constexpr int kMaxWindowExtent = 16384;

// Longest token the scan takes; a longer (or an empty) token ends the scan, as the end of the
// line does.
constexpr std::size_t kMaxTokenLength = 9999;

// Integer value of a token the way the C runtime's _wtoi reads it: leading blanks, an optional
// sign, then digits; no digits give 0, and values beyond int saturate.
int WToI(const std::wstring& text);

// Whole-token comparison that folds ASCII letters only.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

// Applies tokens[1..] to options. tokens[0] is the program and is never examined. A token that
// follows "-OST", "-WIDTH" or "-HEIGHT" is taken as that option's value and then examined once
// more as an option of its own: "-OST -HELP" opens a file named "-HELP" and also asks for help.
void ApplyCommandLine(const std::vector<std::wstring>& tokens, CommandLineOptions& options);

// Whether the first argument calls for the warning that files are opened by a drop on the
// window, not by association or a drop on the program's icon: token 1 exists, is not empty
// and is none of the options.
bool NeedsFirstArgumentWarning(const std::vector<std::wstring>& tokens);
