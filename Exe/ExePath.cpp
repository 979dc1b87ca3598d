/*
 * Finds the running executable by reading the /proc/self/exe link, then splits a path at its last
 * '/' into a folder and a base name without extension. GetModuleFolder and GetExeBaseName chain
 * the two steps.
 */
#include "ExePath.h"

#include <unistd.h>

#include <vector>

std::string GetModuleFileName() {
    // /proc/self/exe names the binary even when it was started through a link or a relative path.
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink writes no terminator and silently truncates, so a result that fills the whole
        // buffer may be cut short; the buffer then doubles (4096, 8192, …) and the read repeats.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return {};
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // Keeps the slash: "/opt/app/viewer" gives "/opt/app/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last dot goes: "a.b.c" gives "a.b", and ".hidden" gives an empty name.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

std::string GetModuleFolder() {
    return FolderOf(GetModuleFileName());
}

std::string GetExeBaseName() {
    return BaseNameOf(GetModuleFileName());
}
