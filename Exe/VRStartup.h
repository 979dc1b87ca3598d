// The head-mounted-display start-up that the main frame runs while it is created. The outputs
// themselves live in vr/; until they are part of the build these calls start nothing.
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

// Oculus session, before the view exists.
void InitOculusSession();
// Oculus eye buffers, once the view exists.
void InitOculusBuffers(CChildView* view);
// OpenVR runtime start, once the view exists; its result is not used.
void OpenVRInit(CChildView* view);

}  // namespace vrstartup
