// The head-mounted-display start-up that the main frame runs while it is created. The outputs
// themselves live in vr/.
#pragma once

#include <QString>

class CChildView;

namespace vrstartup {

// File name of the OpenVR runtime library. It is loaded from the executable's folder only,
// by absolute path, never through the library search path.
extern const char* const kOpenVRLibraryName;

// Loads the OpenVR runtime library from folder (ending in "/"); it stays loaded for the rest
// of the run. Returns whether it loaded.
bool LoadOpenVRRuntime(const QString& folder);

// Oculus session, before the view exists. When there is none (no runtime, no headset) the
// message has been shown and Oculus mode is off.
void InitOculusSession();
// Oculus eye buffers, once the view has its context (they wait for it); a failure there
// also turns Oculus mode off.
void InitOculusBuffers(CChildView* view);
// OpenVR runtime start, once the view has its context (it waits for it). When the start
// fails its message has been shown and OpenVR mode is off: the desktop viewer runs.
void OpenVRInit(CChildView* view);

}  // namespace vrstartup
