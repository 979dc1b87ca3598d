// The sample's volume: the flow speed around the sphere on a coarse grid, shown in the side
// view as a glow where the flow speeds up over the sphere's sides. Voxels inside the sphere
// hold no data. Ray casting costs per covered pixel, so the volume stays out of the large
// perspective field: frames stay quick on a software rasteriser.
#include "SampleScene.h"
#include "SceneRecordsVOLR.h"

namespace sample {

void AddFlowSpeedVolume(scenewriter::SceneWriter& writer) {
    constexpr int32_t nx = 40;
    constexpr int32_t ny = 24;
    constexpr int32_t nz = 30;
    constexpr double box[6] = {-2.0, 2.0, -1.2, 1.8, -1.8, 1.8};
    constexpr double kSpeedMax = 1.5;  // the grid's values are speeds over 0..kSpeedMax
    auto at = [&](int32_t i, int32_t n, int axis) {
        return box[2 * axis] + (box[2 * axis + 1] - box[2 * axis]) * i / (n - 1);
    };
    scenewriter::VolumeRecordFields volume;
    volume.counts = std::vector<int32_t>{nx, ny, nz};
    std::vector<float> values;
    std::vector<int8_t> mask;
    for (int32_t k = 0; k < nz; ++k) {
        for (int32_t j = 0; j < ny; ++j) {
            for (int32_t i = 0; i < nx; ++i) {
                const double x = at(i, nx, 0);
                const double y = at(j, ny, 1);
                const double z = at(k, nz, 2);
                const bool inFlow = x * x + y * y + z * z > 1.0;
                values.push_back(inFlow ? static_cast<float>(FlowSpeed(x, y, z) / kSpeedMax) : 0.0f);
                mask.push_back(inFlow ? 1 : 0);
            }
        }
    }
    volume.values = std::move(values);
    volume.mask = std::move(mask);
    volume.bounds = std::vector<double>(std::begin(box), std::end(box));
    volume.valueRange = std::vector<double>{0.0, kSpeedMax};
    // The colour bar of the flow-speed scale, kTexelsPerBand entries per band: the bar is
    // looked up with linear filtering, so each band keeps its colour up to half an entry from
    // its edges and the volume shows the same colours as the wall and the legend.
    constexpr int kTexelsPerBand = 25;
    constexpr int kTexels = kBands * kTexelsPerBand;
    std::vector<int32_t> colors;
    for (int i = 0; i < kTexels; ++i) {
        colors.push_back(static_cast<int32_t>(kSpeedScale.Color(kSpeedScale.ValueAt((i + 0.5) / kTexels))));
    }
    volume.colors = std::move(colors);
    volume.colorRange = std::vector<double>{kSpeedScale.lo, kSpeedScale.hi};
    volume.outOfRangeMode = 2;
    // Opacity over the bar's positions: clear up to a speed of 1.1, where the flow is faster
    // than far away, then rising towards the fastest flow at the sphere's equator (1.5).
    auto position = [](double speed) { return (speed - kSpeedScale.lo) / (kSpeedScale.hi - kSpeedScale.lo); };
    volume.opacityX = std::vector<double>{0.0, position(1.1), position(1.18), position(1.5), 1.0};
    volume.opacityY = std::vector<double>{0.0, 0.0, 0.1, 0.5, 0.5};
    volume.opacityStep = 0.1;
    volume.Write(writer, Common(kVolumeId, 3));
}

}  // namespace sample
