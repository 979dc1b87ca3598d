/*
 * Helpers for the camera-object tests. WrittenScene walks the bytes a SceneWriter produced, finds
 * the first record with a four-character tag and hands that payload to an object's ReadData. The
 * other classes are guards that change the process locale, a temporary folder or the host's key
 * state, and each undoes its change in its destructor.
 */
#include "CameraObjectsSupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>

#include "HostServices.h"
#include "VirtualKeys.h"

namespace fieldtest {

// Each record is a four-byte tag, a four-byte length in host byte order and the payload. The walk
// starts after a 12-byte header when the bytes begin with OSFF, else at 0. Example: a record at 12
// with length 20 has its payload at 20, and the next record starts at 40.
int64 WrittenScene::FindPayload(const char* tag, int& length) const {
    const bool hasHeader = bytes.size() >= 4 && std::memcmp(bytes.data(), "OSFF", 4) == 0;
    size_t pos = hasHeader ? 12 : 0;
    while (pos + 8 <= bytes.size()) {
        int32_t recordLength = 0;
        std::memcpy(&recordLength, bytes.data() + pos + 4, 4);
        if (std::memcmp(bytes.data() + pos, tag, 4) == 0) {
            length = recordLength;
            return static_cast<int64>(pos + 8);
        }
        // A cycle record is not skipped whole. Stepping past its tag, its length and four more
        // bytes lands on the first record inside it, so tags nested in cycle blocks are found too.
        if (std::memcmp(bytes.data() + pos, "CYC ", 4) == 0) {
            pos += 12;  // into the cycle block
            continue;
        }
        pos += 8 + static_cast<size_t>(recordLength);
    }
    length = 0;
    return -1;
}

int64 WrittenScene::ReadFirst(CGLObject& object, const char* tag) const {
    int length = 0;
    int64 offset = FindPayload(tag, length);
    if (offset < 0) {
        throw std::runtime_error(std::string("no record ") + tag);
    }
    // The image ends at the payload's end, so the object's reader cannot run on into the next
    // record; the field test expects the returned offset to be payload start plus length.
    const FileImage image{bytes.data(), static_cast<int64>(bytes.size())};
    object.ReadData(offset, image.Until(offset + length), length);
    return offset;
}

CommaDecimalLocale::CommaDecimalLocale() {
    // Saves the current C locale name, or "C" when the query yields null, so both the failure path
    // and the destructor can restore it.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    m_previous = previous ? previous : "C";
    // A candidate counts only if formatting 0.5 with %.1f then really gives 0,5.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            try {
                std::locale::global(std::locale(name));
            } catch (const std::runtime_error&) {
            }
            char probe[16];
            std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
            m_active = std::strcmp(probe, "0,5") == 0;
            if (m_active) {
                return;
            }
        }
    }
    // No candidate worked, so the previous C locale is put back and Active() stays false.
    std::setlocale(LC_ALL, m_previous.c_str());
}

CommaDecimalLocale::~CommaDecimalLocale() {
    // The C++ global locale goes back to classic before the C locale is restored.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, m_previous.c_str());
}

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards the string holds the created
    // folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "orbiscope-field-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

HeldF12::HeldF12(bool held) {
    // The callback reports a key as down only for VK_F12, and only when held is true.
    host::SetKeyDown([held](int key) { return held && key == VK_F12; });
}

HeldF12::~HeldF12() {
    host::SetKeyDown(nullptr);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    // A missing file leaves the stream failed, so nothing is copied and the result is empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace fieldtest
