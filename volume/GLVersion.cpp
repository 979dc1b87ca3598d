#include "GLVersion.h"

#include <cctype>
#include <climits>

namespace {

// A decimal integer at text[pos] with an optional sign, as a stream reads one after skipping
// blanks; false (pos unchanged) when there is none. Saturates instead of overflowing.
bool ReadInt(const std::string& text, size_t& pos, int& value) {
    size_t p = pos;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) {
        ++p;
    }
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) {
        return false;
    }
    long long v = 0;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
        v = v * 10 + (text[p] - '0');
        if (v > INT_MAX) {
            v = INT_MAX;
        }
        ++p;
    }
    value = static_cast<int>(negative ? -v : v);
    pos = p;
    return true;
}

}  // namespace

GLVersionNumber ParseGLVersion(const std::string& text) {
    GLVersionNumber version;
    size_t pos = 0;
    if (!ReadInt(text, pos, version.major)) {
        return version;
    }
    if (pos >= text.size()) {
        return version;
    }
    ++pos;  // the separator, whatever it is
    ReadInt(text, pos, version.minor);
    return version;
}

bool GLVersionTextAtLeast(const std::string& current, const std::string& required) {
    size_t pos = 0;
    int probe = 0;
    if (current.empty() || !ReadInt(current, pos, probe)) {
        return false;
    }
    const GLVersionNumber have = ParseGLVersion(current);
    const GLVersionNumber need = ParseGLVersion(required);
    if (have.major != need.major) {
        return have.major > need.major;
    }
    return have.minor >= need.minor;
}
