// "STR " records: text labels at points of the scene.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

struct LabelRecord {
    struct Label {
        std::array<float, 3> pos = {0.0f, 0.0f, 0.0f};
        std::array<uint8_t, 12> extra = {};
        std::u16string text;
        // When not empty, written in place of text wherever bytes in the code page are written.
        std::string multibyte;
        // Replaces the length word (hostile fixtures); the text is written as it is.
        std::optional<int32_t> lengthWord;
    };
    int32_t flags = 0;          // 0x80000: no grid test
    uint32_t color = 0xFFFFFF;  // red in the lowest byte
    std::vector<Label> labels;
    // Replaces the legacy label count (hostile fixtures).
    std::optional<int32_t> countWord;

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
