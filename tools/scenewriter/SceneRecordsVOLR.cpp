/*
 * Writes "VOLR" volume records in the tagged layout only. Items turns each set optional into one
 * item, ids 500 to 510 in order. Write passes an empty legacy block, so a legacy file gets only
 * the common fields.
 */
#include "SceneRecordsVOLR.h"

namespace scenewriter {

ItemBlock VolumeRecordFields::Items() const {
    ItemBlock items;
    if (bounds) {
        items.Array(500, *bounds);
    }
    if (counts) {
        items.Array(501, *counts);
    }
    if (values) {
        items.Array(502, *values);
    }
    if (mask) {
        items.Array(503, *mask);
    }
    if (valueRange) {
        items.Array(504, *valueRange);
    }
    if (colors) {
        items.Array(505, *colors);
    }
    if (colorRange) {
        items.Array(506, *colorRange);
    }
    if (outOfRangeMode) {
        items.Value(507, *outOfRangeMode);
    }
    if (opacityX) {
        items.Array(508, *opacityX);
    }
    if (opacityY) {
        items.Array(509, *opacityY);
    }
    if (opacityStep) {
        items.Value(510, *opacityStep);
    }
    return items;
}

void VolumeRecordFields::Write(SceneWriter& writer, const CommonFields& common) const {
    // The legacy block is empty because these fields have no legacy layout.
    writer.Object("VOLR", common, Items(), ByteSink());
}

}  // namespace scenewriter
