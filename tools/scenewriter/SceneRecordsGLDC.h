// "GLDC" records: screen texts (titles, captions) with their position, size and colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

struct ScreenTextRecord {
    struct Text {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float size = 1.0f;
        int32_t flags = 0;          // 0x20: the position is in normalised device coordinates
        uint32_t color = 0xFFFFFF;  // red in the lowest byte
        std::u16string text;
        // When not empty, written in place of text wherever bytes in the code page are
        // written (the legacy layout, a tagged file without UTF-16 encoding).
        std::string multibyte;
        // Replaces the length word of the text (hostile fixtures); the text is written as it is.
        std::optional<int32_t> lengthWord;
    };
    std::vector<Text> texts;
    // Tagged layout only: item 500 (object matrix) and item 501 (fixed word) when set.
    std::optional<std::array<double, 16>> matrix;
    std::optional<int32_t> fixedWord;
    // Tagged layout: bytes appended to the text pool after the texts.
    std::string poolTail;

    void Write(SceneWriter& writer, const CommonFields& common) const;
};

// A text's bytes: UTF-16 code units when encoding is 1, else multibyte (when given) or
// Latin-1 with '?' for the rest. The count is in units of the encoding.
std::string EncodedText(const std::u16string& text, const std::string& multibyte, int32_t encoding,
                        int32_t& count);

}  // namespace scenewriter
