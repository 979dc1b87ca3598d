#include "ViewpointFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "NativePath.h"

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

// Reads the start of a regular file. A FIFO or a device is no viewpoint file: it is opened
// without blocking (a FIFO would otherwise wait for a writer) and refused.
bool ReadFileHead(const std::filesystem::path& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    text.resize(static_cast<size_t>(kMaxReadBytes));
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(done);
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// A new file beside target with a short name of its own (the target's name may already be as
// long as names get), created exclusively so that nothing already there (a file, a symbolic
// link) is written through. -1 on failure.
int CreateSibling(const std::filesystem::path& target, std::filesystem::path& created) {
    static unsigned counter = 0;
    const std::filesystem::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path name =
            ".viewpoint." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
        created = folder.empty() ? name : folder / name;
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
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
    // The text goes into a new file that then takes the old one's name in one step: a failed
    // write leaves the old file as it was, and a symbolic link in the file's place is replaced
    // rather than followed.
    const std::filesystem::path target = BesidePath(scenePath);
    std::filesystem::path temporary;
    const int fd = CreateSibling(target, temporary);
    if (fd < 0) {
        return false;
    }
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);  // the replacement keeps the old file's permissions
    }
    const bool written = WriteAll(fd, ToText());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::filesystem::path ViewpointFile::NativePath(const std::wstring& path) {
    std::string bytes;
    nativepath::ToBytes(path, bytes);  // empty for text no file name has: nothing is opened
    return std::filesystem::path(bytes);
}
