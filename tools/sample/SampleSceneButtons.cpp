// The sample's toggle buttons: one per sphere and per wall of each field, in the row at the
// top of the view. The scene has an object tree, so they appear with the frame's Button
// command and then switch their groups in step with the tree.
#include <algorithm>
#include <cmath>

#include "SampleScene.h"
#include "SceneRecordsBTN.h"

namespace sample {

namespace {

uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r | (g << 8) | (b << 16));
}

// A picture of the object kind: a shaded sphere over the wall's stripes, or the wall alone;
// field f is marked by f dots in the lower-right corner. (x, y) from the top-left.
uint32_t ButtonPixel(bool sphere, int field, int x, int y) {
    const uint32_t frame = Rgb(70, 80, 110);
    if (x == 0 || y == 0 || x == kButtonSize - 1 || y == kButtonSize - 1) {
        return frame;
    }
    for (int dot = 0; dot < field; ++dot) {
        const int cx = kButtonSize - 7 - 7 * dot;
        const int cy = kButtonSize - 7;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 5) {
            return Rgb(255, 255, 255);
        }
    }
    if (sphere) {
        const double dx = x - 19.5;
        const double dy = y - 17.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r <= 12.0) {
            // Pressure bands from the stagnation point on the left to the equator.
            const int band = std::min(kBands - 1, static_cast<int>((dx + 12.0) / 24.0 * kBands));
            const uint32_t c = BandColor(kBands - 1 - band);
            const double light = 0.55 + 0.45 * std::max(0.0, -(dx + dy) / 17.0 + 0.3);
            auto shade = [light](uint32_t channel) {
                return static_cast<int>(std::min(255.0, channel * light));
            };
            return Rgb(shade(c & 0xFF), shade((c >> 8) & 0xFF), shade((c >> 16) & 0xFF));
        }
        return y >= 30 ? BandColor(2) : Rgb(16, 20, 36);
    }
    // The wall: speed bands across, faster towards the middle.
    if (y >= 8 && y < 32) {
        const int band = std::min(kBands - 1, std::abs(x - 20) * kBands / 21);
        return BandColor(kBands - 1 - band);
    }
    return Rgb(16, 20, 36);
}

}  // namespace

void AddButtons(scenewriter::SceneWriter& writer) {
    for (int f = 1; f <= kFieldCount; ++f) {
        for (const bool sphere : {true, false}) {
            scenewriter::CommonFields common;
            common.id = (sphere ? kSphereId : kWallId) + f;
            common.layer = 1;  // drawn over the scene
            scenewriter::ButtonRecord::Picture(kButtonSize, kButtonSize, [&](int x, int y) {
                return ButtonPixel(sphere, f, x, y);
            }).Write(writer, common);
        }
    }
}

}  // namespace sample
