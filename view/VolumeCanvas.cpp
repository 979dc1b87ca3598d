/*
 * Keeps an offscreen copy of another framebuffer's colour and depth, and lets the view draw into
 * that copy and then paint its colour back out. Capture first calls Allocate, which reads the
 * depth format of the source and makes a matching framebuffer, keeping the existing one when the
 * size and format are unchanged. Capture then blits the source into the canvas. Target redirects
 * drawing into the canvas for one scope, and PaintColourInto blits the canvas colour into a target
 * framebuffer. BindingKeeper and Target save the framebuffer bindings and put them back, so
 * callers see no lasting change.
 */
#include "VolumeCanvas.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include "GLErrors.h"

namespace {

// Null when no context is current; every caller then returns at once without touching GL.
QOpenGLExtraFunctions* Functions() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->extraFunctions() : nullptr;
}

// The framebuffer bindings and the scissor test as they were, set again on leaving (a blit
// is cut by the scissor box).
class BindingKeeper {
public:
    // The scissor state is read before it is disabled, so the destructor can turn it back on only
    // if it was on.
    explicit BindingKeeper(QOpenGLExtraFunctions& gl) : m_gl(gl), m_scissor(glIsEnabled(GL_SCISSOR_TEST)) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_read);
        glDisable(GL_SCISSOR_TEST);
    }
    // Restoring in the destructor also covers the early returns in Capture, including the bindings
    // Allocate changed before it failed.
    ~BindingKeeper() {
        m_gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_draw));
        m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_read));
        if (m_scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
    }
    BindingKeeper(const BindingKeeper&) = delete;
    BindingKeeper& operator=(const BindingKeeper&) = delete;

private:
    QOpenGLExtraFunctions& m_gl;
    GLboolean m_scissor;
    GLint m_draw = 0;
    GLint m_read = 0;
};

// The internal format of the depth buffer of the framebuffer bound for reading; 0 when it has
// none. A depth copy between framebuffers needs the same format on both sides.
GLenum ReadDepthFormat(QOpenGLExtraFunctions& gl) {
    GLint type = GL_NONE;
    gl.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // A renderbuffer reports its internal format directly, but only while bound, so the caller's
    // renderbuffer binding is saved and put back around the query.
    if (type == GL_RENDERBUFFER) {
        GLint name = 0;
        gl.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        GLint previous = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
        GLint format = 0;
        gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
        return static_cast<GLenum>(format);
    }
    // No depth attachment (GL_NONE) gives 0, and then Capture copies colour only.
    if (type != GL_TEXTURE) {
        return 0;
    }
    // A depth texture: its format from its sizes and component type.
    GLint depth = 0;
    GLint stencil = 0;
    GLint component = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    gl.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    gl.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                             GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &component);
    // For example, float depth with 8 stencil bits gives GL_DEPTH32F_STENCIL8, and fixed-point
    // depth of 24 bits with no stencil gives GL_DEPTH_COMPONENT24.
    if (component == GL_FLOAT) {
        return stencil > 0 ? GL_DEPTH32F_STENCIL8 : GL_DEPTH_COMPONENT32F;
    }
    if (stencil > 0) {
        return GL_DEPTH24_STENCIL8;
    }
    // Sizes up to 16 map to 16 bits, 17 to 24 map to 24 bits, and anything larger maps to 32 bits.
    return depth <= 16 ? GL_DEPTH_COMPONENT16 : depth <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
}

}  // namespace

bool VolumeCanvas::Allocate(GLuint source, int width, int height) {
    QOpenGLExtraFunctions* gl = Functions();
    if (gl == nullptr) {
        return false;
    }
    // ReadDepthFormat inspects whatever is bound for reading, so the source must be bound first.
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    const GLenum depthFormat = ReadDepthFormat(*gl);
    // For example, repeated captures at 800x600 with the same depth format reuse the objects,
    // while a resize to 1024x768 makes them again.
    if (Exists() && width == m_width && height == m_height && depthFormat == m_depthFormat) {
        return true;
    }
    // Deletes the old objects before new names are generated into the same members.
    Release();
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    gl->glGenFramebuffers(1, &m_framebuffer);
    gl->glGenRenderbuffers(1, &m_colour);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    gl->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    if (depthFormat != 0) {
        gl->glGenRenderbuffers(1, &m_depth);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        gl->glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
        // Packed depth-stencil formats go on the depth-stencil attachment, so that their stencil
        // part is attached too.
        const bool packed = depthFormat == GL_DEPTH24_STENCIL8 || depthFormat == GL_DEPTH32F_STENCIL8;
        gl->glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER,
                                      packed ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, m_depth);
    }
    gl->glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    // Recorded before the completeness check; if the framebuffer is incomplete, Release zeroes
    // these values again.
    m_depthFormat = depthFormat;
    m_width = width;
    m_height = height;
    if (gl->glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Release();
        return false;
    }
    return true;
}

bool VolumeCanvas::Capture(GLuint source, int width, int height) {
    QOpenGLExtraFunctions* gl = Functions();
    if (gl == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    DrainGLErrors();
    // Created before Allocate, so the read and draw bindings Allocate changes are also restored
    // when Capture returns.
    const BindingKeeper keep(*gl);
    if (!Allocate(source, width, height)) {
        return false;
    }
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    // The depth bit is set only when the canvas has a depth buffer, which happens only when the
    // source had one.
    const GLbitfield buffers = GL_COLOR_BUFFER_BIT | (m_depthFormat != 0 ? GL_DEPTH_BUFFER_BIT : 0);
    // The rectangles are identical and the filter is GL_NEAREST, so the copy is pixel for pixel;
    // depth blits accept only nearest filtering.
    gl->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, buffers, GL_NEAREST);
    // Any error after the blit releases the canvas, so a failed copy keeps nothing.
    if (glGetError() != GL_NO_ERROR) {
        Release();
        return false;
    }
    return true;
}

// Without a context or a canvas, m_bound stays false and the destructor restores nothing.
VolumeCanvas::Target::Target(const VolumeCanvas& canvas) {
    QOpenGLExtraFunctions* gl = Functions();
    if (gl == nullptr || !canvas.Exists()) {
        return;
    }
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_read);
    // GL_FRAMEBUFFER binds the canvas as both the draw and the read framebuffer.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, canvas.m_framebuffer);
    m_bound = true;
}

VolumeCanvas::Target::~Target() {
    QOpenGLExtraFunctions* gl = Functions();
    if (m_bound && gl != nullptr) {
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_draw));
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_read));
    }
}

void VolumeCanvas::PaintColourInto(GLuint target) const {
    QOpenGLExtraFunctions* gl = Functions();
    if (gl == nullptr || !Exists()) {
        return;
    }
    const BindingKeeper keep(*gl);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // Copies colour only, over the canvas's own size, to the same place in the target.
    gl->glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Only nonzero names are deleted; without a current context nothing is deleted, but the names are
// still forgotten.
void VolumeCanvas::Release() {
    QOpenGLExtraFunctions* gl = Functions();
    if (gl != nullptr) {
        if (m_framebuffer != 0) {
            gl->glDeleteFramebuffers(1, &m_framebuffer);
        }
        for (GLuint* buffer : {&m_colour, &m_depth}) {
            if (*buffer != 0) {
                gl->glDeleteRenderbuffers(1, buffer);
            }
        }
    }
    Forget();
}

void VolumeCanvas::Forget() {
    // Zeroing m_framebuffer makes Exists false, so the next Capture allocates again.
    m_framebuffer = m_colour = m_depth = 0;
    m_depthFormat = 0;
    m_width = m_height = 0;
}
