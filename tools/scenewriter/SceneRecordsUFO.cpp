/*
 * Writes a "UFO " camera path at 36 bytes per view, as one tagged item 500 and, in the legacy
 * layout, after a view count.
 */
#include "SceneRecordsUFO.h"

namespace scenewriter {

void CameraPathRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    ByteSink views36;
    for (const auto& view : views) {
        // Nine floats per view, copied directly: from, to, ref.
        views36.Raw(view.data(), sizeof(float) * 9);
    }
    ItemBlock tagged;
    tagged.Bytes(500, views36);

    ByteSink legacy;
    legacy.I32(static_cast<int32_t>(views.size())).Append(views36);

    writer.Object("UFO ", common, tagged, legacy);
}

}  // namespace scenewriter
