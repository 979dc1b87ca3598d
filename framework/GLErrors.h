// OpenGL error flags. Most drawing ignores errors; the few calls whose outcome matters (a
// texture upload, the shininess probe) clear what earlier calls left first, so that only
// their own error is seen.
#pragma once

// Clears the error flags earlier calls left (a context must be current). A context
// keeps at most one flag per error kind, so a bounded number of reads empties it, also on a
// context that keeps reporting an error (a lost one).
void DrainGLErrors();
