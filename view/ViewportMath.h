// Window-free arithmetic of the view's frame: the pixel rectangle and projection window of a
// field, the window sub-viewports of the OpenVR passes and the slow-frame rule. Kept apart
// from the widget so that it can be checked with tables of numbers.
#pragma once

#include <cstdint>
#include <utility>

#include "SceneTypes.h"

namespace viewmath {

// The inputs of the projection window that the environment record sets.
struct ProjectionParams {
    int aspectMode = 0;   // 0 half size across, 1 half size up, 2 the shorter side gets it
    int perspective = 0;  // 1 glFrustum, 0 glOrtho (whose window is five times larger)
    double halfSize = 1.0;
};

// The viewport of one field: fraction is x0, y0, x1, y1 of the client width and height
// (lower-left, upper-right). Each pixel edge is the single-precision product truncated
// towards zero, so 1000 x 0.7f gives 700, not 699 or 700.0000x. A field of zero width or
// height gets a projection window as if it were one pixel across, never NaN or infinity.
ViewportRecord FieldViewport(int width, int height, const float fraction[4], const ProjectionParams& params);

// Pixel rectangle {x, y, w, h} as glViewport takes it.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Where OpenVR pass 0 (left eye), 1 (right eye) or 2 (spectator) appears in a client area of
// width x height: side by side, with the spectator across the upper half when it is on.
PixelRect OpenVRWindowViewport(int width, int height, int pass, bool spectator);

// Number of VR passes per eye: 3 OpenVR with spectator, 2 OpenVR, else 1.
int PassCount(bool openVR, bool spectator);

// Frames that took longer than this many milliseconds move the scene buttons to windows.
constexpr uint32_t kSlowFrameMs = 300;

// The button display mode after a frame: a frame above kSlowFrameMs, not exempted by an
// object that compiled display lists, turns OpenGL buttons (mode 0) into a request for
// button windows (mode 1). Modes 1 and 2 never change here.
int ButtonModeAfterFrame(int buttonMode, bool exempt, uint32_t elapsedMs);

// A window size asked for by a scene, kept between 1 pixel and the size available on the
// screen in each direction.
std::pair<int, int> ClampWindowSize(int width, int height, int maxWidth, int maxHeight);

// One draw pass over an object list. phase is matched against each object's layer
// (CGLObject::LayerInPhase); transparentPass is handed to the object's Draw.
struct RenderPass {
    bool depthTest;
    int transparentPass;
    int phase;
    bool volumeList;  // draws the "VOLR" objects (only when there are any)
};

// The passes of every view pass, in drawing order: background layer, scene layer, volumes,
// foreground layer; each opaque before transparent.
inline constexpr RenderPass kRenderPasses[7] = {
    {false, 0, 0, false}, {false, 1, 0, false}, {true, 0, 1, false},  {true, 1, 1, false},
    {true, 0, 1, true},   {false, 0, 2, false}, {false, 1, 2, false},
};

}  // namespace viewmath
