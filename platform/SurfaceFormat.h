// The one OpenGL surface format of the program: a compatibility profile (fixed-function
// drawing, display lists and glBitmap need it), 24-bit depth, 8-bit stencil, no multisampling.
#pragma once

class QSurfaceFormat;

namespace platform {

// The format every context of the program uses. No version is requested: asking for 3.2 or
// later silently yields a core profile, in which the fixed-function calls draw nothing.
QSurfaceFormat SceneSurfaceFormat();

// Makes SceneSurfaceFormat the default; call in main before the application object exists.
void InstallDefaultSurfaceFormat();

}  // namespace platform
