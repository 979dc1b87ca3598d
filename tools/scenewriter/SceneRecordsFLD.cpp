/*
 * Writes the "FLD " field camera. The tagged layout has the box as item 500, the scalar settings
 * as items 501 to 508, and the camera and viewport as items 509 and 510 when set. The legacy
 * layout writes the box, the same eight words and a camera, but no viewport.
 */
#include "SceneRecordsFLD.h"

namespace scenewriter {

void FieldRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    ItemBlock tagged;
    tagged.Item(500, bbox, sizeof(bbox));
    tagged.Value(501, item501).Value(502, axisPlacement).Value(503, axisAutoColor).Value(504, axisColor);
    for (int i = 0; i < 4; ++i) {
        // Ids 505 to 508 follow the four array entries in order.
        tagged.Value(505 + i, items505To508[i]);
    }
    if (camera) {
        tagged.Item(509, camera->data(), sizeof(float) * 9);
    }
    if (viewport) {
        tagged.Item(510, viewport->data(), sizeof(float) * 4);
    }

    ByteSink legacy;
    legacy.Raw(bbox, sizeof(bbox));
    legacy.I32(item501).I32(axisPlacement).I32(axisAutoColor).U32(axisColor);
    for (int32_t v : items505To508) {
        legacy.I32(v);
    }
    // The same default as the member's initial value, so an unset camera still fills the nine
    // legacy floats.
    const std::array<float, 9> legacyCamera =
        camera.value_or(std::array<float, 9>{0, 0, 1, 0, 0, 0, 0, 1, 0});
    legacy.Raw(legacyCamera.data(), sizeof(float) * 9);

    writer.Object("FLD ", common, tagged, legacy);
}

}  // namespace scenewriter
