// A scalar field sampled on a regular grid inside an axis-aligned box, as a volume record
// holds it, with everything else the record says about how to show it.
#pragma once

#include <cstdint>
#include <vector>

#include "ItemReader.h"
#include "TransferFunctionTable.h"

struct VolumeData {
    // xmin, xmax, ymin, ymax, zmin, zmax in object coordinates; the default is an empty box.
    double boundsMinMax[6] = {0.0, -1.0, 0.0, -1.0, 0.0, -1.0};
    // Samples along x, y and z.
    int32_t voxelCounts[3] = {0, 0, 0};
    // One normalised value per voxel, x fastest, then y, then z.
    std::vector<float> values;
    // One flag per voxel in the same order; true = the voxel holds data.
    std::vector<bool> validMask;
    // The real values that normalised 0 and 1 stand for.
    double valueMin = 0.0;
    double valueMax = 1.0;

    // nx * ny * nz, or -1 when a count is not positive or the product passes the int range
    // (a 3-D texture is sized in ints).
    int64_t VoxelCount() const;
    // Whether the grid can be drawn: a non-empty, finite box on every axis, positive counts
    // whose product fits, and at least that many values and mask flags (extra entries are
    // ignored), and a finite value range.
    bool IsDrawable() const;
};

// Everything a "VOLR" record's class items carry. Every field has a value before the items
// are read, so an item the record lacks leaves a defined default.
struct VolumeRecord {
    VolumeData volume;
    std::vector<int32_t> colors;        // colour bar, red in bits 0-7, green 8-15, blue 16-23
    double colorRange[2] = {0.0, 1.0};  // real values at colour-bar positions 0 and 1
    int32_t outOfRangeMode = 1;         // 0 grey, 2 transparent, other: the end colours
    std::vector<double> opacityX;       // opacity-curve positions (colour-bar positions)
    std::vector<double> opacityY;       // opacities, one per position
    double opacityStep = 0.0;           // opacity per ray sample; not positive = the default

    // Locals the items are read into before they are copied into the volume.
    double bounds[6] = {0.0, -1.0, 0.0, -1.0, 0.0, -1.0};
    double valueRange[2] = {0.0, 1.0};
    std::vector<signed char> maskBytes;
};

// Registers the record's class items 500 to 510 with reader, reading into record.
void AddVolumeItems(ItemReader& reader, VolumeRecord& record);
// After the items were read: bounds and value range into the volume, the mask bytes into
// flags (any non-zero byte is valid).
void FinishVolumeRecord(VolumeRecord& record);
// The record's opacity curve, built: one point per position that has an opacity (the
// shorter of the two lists decides).
TransferFunctionTable BuildOpacityTable(const VolumeRecord& record);
