/*
 * Writes one "LIGH" light. The tagged layout has the cutoff, the three colours, the specular pair
 * and, when set, the position and spot direction as items 500 to 506. The legacy layout always
 * writes eighteen floats, with zeros for an unset position or direction.
 */
#include "SceneRecordsLIGH.h"

namespace scenewriter {

void LightRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    const std::array<float, 3> none = {0.0f, 0.0f, 0.0f};
    const float pair[2] = {specularPercent, shininessDivisor};
    ItemBlock tagged;
    tagged.Value(500, spotCutoff);
    // 12 bytes is three floats.
    tagged.Item(501, ambient.data(), 12).Item(502, diffuse.data(), 12).Item(503, specular.data(), 12);
    tagged.Item(504, pair, sizeof(pair));
    if (position) {
        tagged.Item(505, position->data(), 12);
    }
    if (spotDirection) {
        tagged.Item(506, spotDirection->data(), 12);
    }

    ByteSink legacy;
    legacy.F32(spotCutoff).Raw(ambient.data(), 12).Raw(diffuse.data(), 12).Raw(specular.data(), 12);
    legacy.F32(specularPercent).F32(shininessDivisor);
    // 1 + 9 + 2 + 6 = 18 floats in all.
    legacy.Raw(position.value_or(none).data(), 12).Raw(spotDirection.value_or(none).data(), 12);

    writer.Object("LIGH", common, tagged, legacy);
}

}  // namespace scenewriter
