// Joins a head-mounted-display output to the view once the view has its OpenGL context.
#pragma once

#include <functional>
#include <memory>

#include "VrFrameHooks.h"

class CChildView;

namespace vrattach {

// Runs start with the view's context current, now when the view has one, else when it gets
// it. What start returns becomes the view's output; null (the output could not start, its
// message already shown) leaves the desktop frame and clears modeFlag, the mode's flag.
void AttachOutput(CChildView* view, std::function<std::unique_ptr<IVrFrameHooks>()> start, bool& modeFlag);

}  // namespace vrattach
