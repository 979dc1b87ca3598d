/*
 * Builds an offscreen surface and a context sharing the scene's surface format, makes the context
 * current, then backs it with a framebuffer object sized by Resize. Grab and PixelAt read that
 * framebuffer back, and TearDown releases everything in reverse order.
 */
#include "GLFixture.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <GL/gl.h>

#include "SurfaceFormat.h"

void GLFixture::SetUp() {
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(platform::SceneSurfaceFormat());
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(platform::SceneSurfaceFormat());
    ASSERT_TRUE(m_context->create()) << "no OpenGL context (is an X display there?)";
    ASSERT_TRUE(m_context->makeCurrent(m_surface.get()));
    Resize(m_width, m_height);
}

void GLFixture::Resize(int width, int height) {
    m_width = width;
    m_height = height;
    // The old framebuffer is released before its replacement is built, while the context is still
    // current.
    m_fbo.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    m_fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
    m_fbo->bind();
    glViewport(0, 0, width, height);
}

void GLFixture::TearDown() {
    if (m_context) {
        // The framebuffer is released with its context current.
        m_context->makeCurrent(m_surface.get());
    }
    m_fbo.reset();
    if (m_context) {
        m_context->doneCurrent();
    }
    m_context.reset();
    m_surface.reset();
}

QImage GLFixture::Grab() { return m_fbo->toImage(); }

// Reads back the whole framebuffer on each call.
QRgb GLFixture::PixelAt(int x, int y) { return Grab().pixel(x, y); }
