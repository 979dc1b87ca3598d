#include "ViewportMath.h"

#include <algorithm>

namespace viewmath {

ViewportRecord FieldViewport(int width, int height, const float fraction[4], const ProjectionParams& params) {
    ViewportRecord vp;
    // The products are formed in float on purpose: the fractions are floats in the file and
    // the edges of neighbouring fields must meet exactly where the original layout put them.
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    vp.left = static_cast<int>(fw * fraction[0]);
    vp.right = static_cast<int>(fw * fraction[2]);
    vp.bottom = static_cast<int>(fh * fraction[1]);
    vp.top = static_cast<int>(fh * fraction[3]);
    // A collapsed field would divide by zero below; one pixel keeps the window finite.
    const double w = std::max(vp.right - vp.left, 1);
    const double h = std::max(vp.top - vp.bottom, 1);

    bool vertical = false;
    if (params.aspectMode == 1) {
        vertical = true;
    } else if (params.aspectMode == 2) {
        vertical = w >= h;
    }
    const double s = params.perspective ? params.halfSize : params.halfSize * 5.0;
    if (vertical) {
        vp.ymax = s;
        vp.ymin = -s;
        vp.xmax = s * w / h;
        vp.xmin = -vp.xmax;
    } else {
        vp.xmax = s;
        vp.xmin = -s;
        vp.ymax = s * h / w;
        vp.ymin = -vp.ymax;
    }
    return vp;
}

PixelRect OpenVRWindowViewport(int width, int height, int pass, bool spectator) {
    const int halfW = width / 2;
    if (!spectator) {
        return pass == 0 ? PixelRect{0, 0, halfW, height} : PixelRect{halfW, 0, width - halfW, height};
    }
    const int halfH = height / 2;
    switch (pass) {
        case 0:
            return {0, 0, halfW, halfH};
        case 1:
            return {halfW, 0, width - halfW, halfH};
        default:
            return {0, halfH, width, height - halfH};
    }
}

int PassCount(bool openVR, bool spectator) {
    if (!openVR) {
        return 1;
    }
    return spectator ? 3 : 2;
}

int ButtonModeAfterFrame(int buttonMode, bool exempt, uint32_t elapsedMs) {
    if (!exempt && elapsedMs > kSlowFrameMs && buttonMode == 0) {
        return 1;
    }
    return buttonMode;
}

std::pair<int, int> ClampWindowSize(int width, int height, int maxWidth, int maxHeight) {
    return {std::clamp(width, 1, std::max(maxWidth, 1)), std::clamp(height, 1, std::max(maxHeight, 1))};
}

}  // namespace viewmath
