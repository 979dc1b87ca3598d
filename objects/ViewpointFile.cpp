#include "ViewpointFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

// Only the first three lines matter; a file larger than this is not read further.
constexpr std::streamsize kMaxReadBytes = 64 * 1024;

// %e and %g of the C locale, whatever the process locale says.
std::string FormatNumber(double value, std::chars_format format) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, format, 6);
    return std::string(buffer, result.ptr);
}

std::string Exp(double value) {
    return FormatNumber(value, std::chars_format::scientific);
}
std::string General(double value) {
    return FormatNumber(value, std::chars_format::general);
}

// Blank- or tab-separated tokens; a double quote toggles grouping and is dropped.
std::vector<std::string> SplitTokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::string token;
    bool inToken = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inToken = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inToken) {
                tokens.push_back(token);
                token.clear();
                inToken = false;
            }
            continue;
        }
        token.push_back(c);
        inToken = true;
    }
    if (inToken) {
        tokens.push_back(token);
    }
    return tokens;
}

// A token that is wholly one finite number in C notation (an optional sign, digits, point,
// exponent).
std::optional<double> ParseNumber(const std::string& token) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+')) {
            return std::nullopt;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    // Like the C library's conversion, the longest number at the start of the token counts
    // ("6x" reads 6, "1,5" reads 1); a token that starts with no number, or one out of range,
    // makes the file unusable rather than a camera at the origin.
    if (result.ec != std::errc() || result.ptr == first || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool ReadFileHead(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.resize(static_cast<size_t>(kMaxReadBytes));
    in.read(text.data(), kMaxReadBytes);
    text.resize(static_cast<size_t>(in.gcount()));
    return true;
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

std::string ViewpointFile::ToText() const {
    const double* e = camera.eye;
    const double* c = camera.center;
    const double* u = camera.up;
    const double diff[3] = {c[0] - e[0], c[1] - e[1], c[2] - e[2]};
    // Eye equal to centre gives d = 0: the direction line then holds the results of dividing
    // by zero, as a comment nobody reads back.
    const double d = std::sqrt(diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2]);
    auto triple = [](const double* v, std::string (*fmt)(double), const char* sep) {
        return fmt(v[0]) + sep + fmt(v[1]) + sep + fmt(v[2]);
    };
    const double direction[3] = {diff[0] / d, diff[1] / d, diff[2] / d};
    std::string text;
    text += triple(e, Exp, " ") + " \r\n";
    text += triple(c, Exp, " ") + " \r\n";
    text += triple(u, Exp, " ") + " \r\n";
    text += "\r\n";
    text += "#from     : " + triple(e, General, " , ") + " \r\n";
    text += "#to       : " + triple(c, General, " , ") + " \r\n";
    text += "#ref      : " + triple(u, General, " , ") + " \r\n";
    text += "#direction: " + triple(direction, General, " , ") + " \r\n";
    text += "#zoom     : " + General(d) + " \r\n";
    text += "#polygon  : " + std::to_string(polygonCount) + " \r\n";
    return text;
}

std::optional<LookAtCamera> ViewpointFile::ParseCamera(const std::string& text) {
    double values[3][3];
    size_t lineStart = 0;
    for (int line = 0; line < 3; ++line) {
        if (lineStart >= text.size()) {
            return std::nullopt;
        }
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = text.size();
        }
        std::string lineText = text.substr(lineStart, lineEnd - lineStart);
        if (!lineText.empty() && lineText.back() == '\r') {
            lineText.pop_back();
        }
        const std::vector<std::string> tokens = SplitTokens(lineText);
        if (tokens.size() < 3) {
            return std::nullopt;
        }
        for (int i = 0; i < 3; ++i) {
            const std::optional<double> value = ParseNumber(tokens[static_cast<size_t>(i)]);
            if (!value) {
                return std::nullopt;
            }
            values[line][i] = *value;
        }
        lineStart = lineEnd + 1;
    }
    LookAtCamera camera;
    for (int i = 0; i < 3; ++i) {
        camera.eye[i] = values[0][i];
        camera.center[i] = values[1][i];
        camera.up[i] = values[2][i];
    }
    return camera;
}

std::filesystem::path ViewpointFile::BesidePath(const std::filesystem::path& scenePath) {
    std::filesystem::path path = scenePath;
    path += "_opt";
    return path;
}

std::filesystem::path ViewpointFile::OptFolderPath(const std::filesystem::path& scenePath) {
    std::filesystem::path name = scenePath.filename();
    name += "_opt";
    return scenePath.parent_path() / "OPT" / name;
}

std::optional<LookAtCamera> ViewpointFile::ReadCamera(const std::filesystem::path& scenePath) {
    if (scenePath.empty() || !scenePath.has_filename()) {
        return std::nullopt;
    }
    std::string text;
    if (!ReadFileHead(BesidePath(scenePath), text) && !ReadFileHead(OptFolderPath(scenePath), text)) {
        return std::nullopt;
    }
    return ParseCamera(text);
}

bool ViewpointFile::Write(const std::filesystem::path& scenePath) const {
    if (scenePath.empty() || !scenePath.has_filename()) {
        return false;
    }
    std::ofstream out(BesidePath(scenePath), std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    const std::string text = ToText();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

std::filesystem::path ViewpointFile::NativePath(const std::wstring& path) {
    std::string utf8;
    utf8.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char32_t c = static_cast<char32_t>(path[i]);
        // A wide string of 2-byte units carries characters above U+FFFF as surrogate pairs.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < path.size()) {
            const char32_t low = static_cast<char32_t>(path[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            c = 0xFFFD;
        }
        AppendUtf8(utf8, c);
    }
    return std::filesystem::path(utf8);
}
