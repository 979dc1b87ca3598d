/*
 * Discards pending OpenGL error flags, reading at most sixteen times.
 */
#include "GLErrors.h"

#include <GL/gl.h>

void DrainGLErrors() {
    // Each test of the condition reads and so clears one flag.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}
