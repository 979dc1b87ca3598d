// Shared helpers of the field, camera path, light, environment and background tests: reading
// one record of a written scene into an object, a view fake that also takes the environment
// settings, a comma-decimal locale, a scratch folder and a held F12 key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeChildView.h"
#include "GLObject.h"
#include "IEnvironmentTarget.h"
#include "SceneWriter.h"

namespace fieldtest {

// A view fake that records what the environment record writes into it.
class FakeEnvironmentView : public FakeChildView, public IEnvironmentTarget {
public:
    void SetAspectMode(int mode) override { aspectMode = mode; }
    void SetPerspective(int value) override { perspective = value; }
    void SetHalfSize(double halfSize) override { viewSize = halfSize; }
    void SetBrightBackground(int bright) override { brightBackground = bright; }
    int GetGradient() override { return gradient; }
    void SetGradient(int value) override { gradient = value; }
    void SetBackgroundColor(uint32_t color) override { backgroundColor = color; }
    void SetGradientTopColor(uint32_t color) override { gradientTopColor = color; }
    void SetGradientBottomColor(uint32_t color) override { gradientBottomColor = color; }
    void SetLabelDeclutter(int level) override { labelDeclutter = level; }

    int aspectMode = 0;
    int gradient = 0;
    uint32_t backgroundColor = 0;
    uint32_t gradientTopColor = 0;
    uint32_t gradientBottomColor = 0;
};

// The bytes of a written scene and the first record of a tag in it.
struct WrittenScene {
    std::vector<uint8_t> bytes;

    explicit WrittenScene(const scenewriter::SceneWriter& writer) : bytes(writer.Bytes()) {}
    // Reads the first record with this tag into object as the walker does: offset at the
    // payload, the image ending at the payload's end. Returns the offset the reader left.
    // The header version of view must match the writer's.
    int64 ReadFirst(CGLObject& object, const char* tag) const;
    // Payload start and length of the first record with this tag (-1 when there is none).
    int64 FindPayload(const char* tag, int& length) const;
};

// Switches the process to a locale whose decimal separator is a comma for its lifetime.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    // False when no such locale is installed (the test then says so and is skipped).
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Makes the host report F12 as held (or not) for its lifetime.
class HeldF12 {
public:
    explicit HeldF12(bool held = true);
    ~HeldF12();
};

// Reads a whole file; empty when it does not exist.
std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& text);

}  // namespace fieldtest
