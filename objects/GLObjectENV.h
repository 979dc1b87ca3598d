// The scene-wide display settings of a scene file: projection fitting and mode, half size,
// wanted window size, background and the label declutter level. Reading the record writes
// them into the view through IEnvironmentTarget; the wanted window size stays here for the
// view to ask for (GetWindowSize). It draws nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "GLObject.h"

class IEnvironmentTarget;

// What one environment record says; an unset value leaves the view's own.
struct EnvironmentSettings {
    std::optional<int> aspectMode;
    std::optional<int> perspective;
    std::optional<double> halfSize;
    std::optional<int> brightBackground;
    std::optional<int> gradient;
    std::optional<uint32_t> backgroundColor;
    std::optional<uint32_t> gradientTopColor;
    std::optional<uint32_t> gradientBottomColor;
    std::optional<int> labelDeclutter;

    void ApplyTo(IEnvironmentTarget& target) const;
};

class CGLObjectENV : public CGLObject {
public:
    explicit CGLObjectENV(IChildView* owner);

    // Raises VersionMismatchError for a legacy record dated after the newest accepted date,
    // before anything is applied; SceneFormatError for malformed bytes (nothing applied).
    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void Draw(POINT, const ViewportRecord*, int) override {}

    // The wanted client-area size in pixels, 640 x 480 unless the record says otherwise.
    std::pair<int, int> GetWindowSize() const { return {windowWidth, windowHeight}; }

    int windowWidth = 640;
    int windowHeight = 480;
    // The settings of the last record read, as applied to the view.
    EnvironmentSettings settings;

private:
    void ReadLegacy(int64& offset, const FileImage& image);
    void ReadTagged(int64& offset, const FileImage& image, IEnvironmentTarget* target);
};
