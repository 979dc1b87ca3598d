/*
 * Writes the "ENV " display settings twice. The tagged layout has items 500 to 509, one for each
 * optional that is set. The fixed legacy block writes each unset optional as the fallback given to
 * value_or here and leaves out the gradient and its two colours.
 */
#include "SceneRecordsENV.h"

namespace scenewriter {

void EnvironmentRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    ItemBlock tagged;
    if (aspectMode)
        tagged.Value(500, *aspectMode);
    if (perspective)
        tagged.Value(501, *perspective);
    if (halfSize)
        tagged.Value(502, *halfSize);
    if (windowSize) {
        const int32_t size[2] = {windowSize->first, windowSize->second};
        tagged.Item(503, size, sizeof(size));
    }
    if (brightBackground)
        tagged.Value(504, *brightBackground);
    if (gradient)
        tagged.Value(505, *gradient);
    if (backgroundColor)
        tagged.Value(506, *backgroundColor);
    if (gradientTopColor)
        tagged.Value(507, *gradientTopColor);
    if (gradientBottomColor)
        tagged.Value(508, *gradientBottomColor);
    if (labelDeclutter)
        tagged.Value(509, *labelDeclutter);

    // An unset window size is written in the legacy block as 640 x 480.
    const std::pair<int32_t, int32_t> size = windowSize.value_or(std::pair<int32_t, int32_t>{640, 480});
    ByteSink legacy;
    // Legacy order: date, aspect mode (0 if unset), perspective (1), half size (1.0), then width,
    // height, bright background (0), background colour (0) and label declutter (10).
    legacy.I32(date).I32(aspectMode.value_or(0)).I32(perspective.value_or(1)).F32(halfSize.value_or(1.0f));
    legacy.I32(size.first)
        .I32(size.second)
        .I32(brightBackground.value_or(0))
        .U32(backgroundColor.value_or(0));
    legacy.I32(labelDeclutter.value_or(10));

    writer.Object("ENV ", common, tagged, legacy);
}

}  // namespace scenewriter
