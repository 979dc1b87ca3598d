// Shared pieces of the head-mounted-display output tests.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "ViewTestSupport.h"

// The RGBA pixels of a texture of the view's context, bottom row first.
inline std::vector<unsigned char> ReadTexture(TestView& view, unsigned texture, int width, int height) {
    view.MakeCurrent();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
