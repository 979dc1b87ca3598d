// "VOLR" records: a value grid in a box with its mask, colour bar and opacity curve. Only the
// tagged layout has them; in a legacy file the record holds only the common block.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "SceneWriter.h"

namespace scenewriter {

struct VolumeRecordFields {
    // Each optional item is written only when set, so fixtures can leave any of them out.
    std::optional<std::vector<double>> bounds = std::vector<double>{-1, 1, -1, 1, -1, 1};  // item 500
    std::optional<std::vector<int32_t>> counts = std::vector<int32_t>{2, 2, 2};            // item 501
    std::optional<std::vector<float>> values = std::vector<float>(8, 0.5f);                // item 502
    std::optional<std::vector<int8_t>> mask = std::vector<int8_t>(8, 1);                   // item 503
    std::optional<std::vector<double>> valueRange = std::vector<double>{0, 1};             // item 504
    std::optional<std::vector<int32_t>> colors;                                            // item 505
    std::optional<std::vector<double>> colorRange = std::vector<double>{0, 1};             // item 506
    std::optional<int32_t> outOfRangeMode = 1;                                             // item 507
    std::optional<std::vector<double>> opacityX = std::vector<double>{0, 1};               // item 508
    std::optional<std::vector<double>> opacityY = std::vector<double>{1, 1};               // item 509
    std::optional<double> opacityStep = 0.05;                                              // item 510

    // A grid of nx x ny x nz values from f(x, y, z) (indices), every voxel valid.
    template <class F>
    static VolumeRecordFields Grid(int32_t nx, int32_t ny, int32_t nz, F f) {
        VolumeRecordFields fields;
        fields.counts = std::vector<int32_t>{nx, ny, nz};
        std::vector<float> values;
        for (int32_t z = 0; z < nz; ++z) {
            for (int32_t y = 0; y < ny; ++y) {
                for (int32_t x = 0; x < nx; ++x) {
                    values.push_back(static_cast<float>(f(x, y, z)));
                }
            }
        }
        fields.mask = std::vector<int8_t>(values.size(), 1);
        fields.values = std::move(values);
        return fields;
    }

    // The class items in id order.
    ItemBlock Items() const;
    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
