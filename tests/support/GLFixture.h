// An offscreen OpenGL compatibility context drawing into a framebuffer object that tests
// read back as an image. Needs an X display (run under xvfb-run).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <memory>

class GLFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Recreates the framebuffer at a new size; the context stays current.
    void Resize(int width, int height);
    // The framebuffer's pixels, top row first.
    QImage Grab();
    // The pixel at (x, y) counted from the top-left corner.
    QRgb PixelAt(int x, int y);
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    int m_width = 64;
    int m_height = 64;
};
