/*
 * Turns the items of a volume record into a VolumeData and checks that it can be drawn.
 * AddVolumeItems registers the reads, and FinishVolumeRecord must run after they complete: it
 * copies the bounds and value range and turns the mask bytes into flags. VoxelCount and IsDrawable
 * check the grid against int limits, single precision and the data sizes. BuildOpacityTable pairs
 * positions with opacities.
 */
#include "VolumeData.h"

#include <algorithm>
#include <climits>
#include <cmath>

int64_t VolumeData::VoxelCount() const {
    int64_t product = 1;
    for (int32_t n : voxelCounts) {
        if (n <= 0) {
            return -1;
        }
        // Checking after each multiplication keeps the product within int64. Example: 2000 x 2000
        // x 1000 = 4e9 passes INT_MAX and gives -1.
        product *= n;
        if (product > INT_MAX) {
            return -1;
        }
    }
    return product;
}

bool VolumeData::IsDrawable() const {
    for (int axis = 0; axis < 3; ++axis) {
        const double lo = boundsMinMax[2 * axis];
        const double hi = boundsMinMax[2 * axis + 1];
        // The negated comparison also rejects NaN and the default box, 0 to -1.
        if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) {
            return false;
        }
        // The renderer works in single precision: the box must stay a box there too.
        if (!std::isfinite(static_cast<float>(lo)) || !std::isfinite(static_cast<float>(hi)) ||
            !(static_cast<float>(hi) > static_cast<float>(lo))) {
            return false;
        }
    }
    const int64_t n = VoxelCount();
    if (n < 0 || static_cast<int64_t>(values.size()) < n || static_cast<int64_t>(validMask.size()) < n) {
        return false;
    }
    return std::isfinite(valueMin) && std::isfinite(valueMax);
}

void AddVolumeItems(ItemReader& reader, VolumeRecord& record) {
    using ImportOrbiscopeClass::VectorItem;
    reader.AddPlain(500, record.bounds, sizeof(double), 6);
    reader.AddPlain(501, record.volume.voxelCounts, sizeof(int32_t), 3);
    reader.AddItem(VectorItem<float, float>(502, record.volume.values));
    reader.AddItem(VectorItem<signed char, signed char>(503, record.maskBytes));
    reader.AddPlain(504, record.valueRange, sizeof(double), 2);
    reader.AddItem(VectorItem<int32_t, int32_t>(505, record.colors));
    reader.AddPlain(506, record.colorRange, sizeof(double), 2);
    reader.AddPlain(507, record.outOfRangeMode);
    reader.AddItem(VectorItem<double, double>(508, record.opacityX));
    reader.AddItem(VectorItem<double, double>(509, record.opacityY));
    reader.AddPlain(510, record.opacityStep);
}

void FinishVolumeRecord(VolumeRecord& record) {
    VolumeData& volume = record.volume;
    for (int i = 0; i < 6; ++i) {
        volume.boundsMinMax[i] = record.bounds[i];
    }
    volume.valueMin = record.valueRange[0];
    volume.valueMax = record.valueRange[1];
    volume.validMask.resize(record.maskBytes.size());
    for (size_t i = 0; i < record.maskBytes.size(); ++i) {
        // Any non-zero byte, negative ones included, marks the voxel as valid.
        volume.validMask[i] = record.maskBytes[i] != 0;
    }
    // Releases the byte copy once the flags hold the mask.
    record.maskBytes.clear();
    record.maskBytes.shrink_to_fit();
}

TransferFunctionTable BuildOpacityTable(const VolumeRecord& record) {
    TransferFunctionTable table;
    // Example: four positions and three opacities give three points.
    const size_t points = std::min(record.opacityX.size(), record.opacityY.size());
    for (size_t i = 0; i < points; ++i) {
        table.AddPoint(record.opacityX[i], record.opacityY[i]);
    }
    table.Build();
    return table;
}
