/*
 * Holds a process-wide table of GL function pointers and a record of the context's version texts
 * and limits, both kept in function-local statics. InitGLOnce uses g_initDone to fill the table
 * once, calling LoadGLEntryPoints and then QueryGLInfo. QueryGLInfo can also run on its own from
 * IsGLVersionAtLeast, and retries until it finds a version text. Every path needs a current Qt
 * context and does nothing without one.
 */
#include "GLEntryPoints.h"

#include <QOpenGLContext>

#include "GLVersion.h"

namespace {

// Set only once a current context is found and never reset, so later contexts do not reload the
// table.
bool g_initDone = false;

template <class F>
void Load(F& pointer, const char* name, QOpenGLContext* context) {
    // A name the context cannot resolve yields a null pointer.
    pointer = reinterpret_cast<F>(context->getProcAddress(name));
}

std::string GLText(GLenum name) {
    const GLubyte* text = glGetString(name);
    // A null text becomes an empty string, which QueryGLInfo treats as having no context to ask.
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

GLEntryPoints& GL() {
    // Constructed on the first call, so every caller shares one table.
    static GLEntryPoints entryPoints;
    return entryPoints;
}

GLInfo& GetGLInfo() {
    static GLInfo info;
    return info;
}

// Each call overwrites every pointer from the current context; InitGLOnce limits this to one call.
void LoadGLEntryPoints() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) {
        return;
    }
    GLEntryPoints& gl = GL();
    Load(gl.TexImage3D, "glTexImage3D", context);
    Load(gl.ActiveTexture, "glActiveTexture", context);
    Load(gl.BindBuffer, "glBindBuffer", context);
    Load(gl.BufferData, "glBufferData", context);
    Load(gl.DeleteBuffers, "glDeleteBuffers", context);
    Load(gl.GenBuffers, "glGenBuffers", context);
    Load(gl.AttachShader, "glAttachShader", context);
    Load(gl.BindAttribLocation, "glBindAttribLocation", context);
    Load(gl.CompileShader, "glCompileShader", context);
    Load(gl.CreateProgram, "glCreateProgram", context);
    Load(gl.CreateShader, "glCreateShader", context);
    Load(gl.DeleteProgram, "glDeleteProgram", context);
    Load(gl.DeleteShader, "glDeleteShader", context);
    Load(gl.GetProgramInfoLog, "glGetProgramInfoLog", context);
    Load(gl.GetProgramiv, "glGetProgramiv", context);
    Load(gl.GetShaderInfoLog, "glGetShaderInfoLog", context);
    Load(gl.GetShaderiv, "glGetShaderiv", context);
    Load(gl.IsProgram, "glIsProgram", context);
    Load(gl.IsShader, "glIsShader", context);
    Load(gl.LinkProgram, "glLinkProgram", context);
    Load(gl.ShaderSource, "glShaderSource", context);
    Load(gl.UseProgram, "glUseProgram", context);
    Load(gl.GetUniformLocation, "glGetUniformLocation", context);
    Load(gl.Uniform1fv, "glUniform1fv", context);
    Load(gl.Uniform1i, "glUniform1i", context);
    Load(gl.Uniform3fv, "glUniform3fv", context);
    Load(gl.Uniform4fv, "glUniform4fv", context);
    Load(gl.UniformMatrix4fv, "glUniformMatrix4fv", context);
    Load(gl.EnableVertexAttribArray, "glEnableVertexAttribArray", context);
    Load(gl.VertexAttribPointer, "glVertexAttribPointer", context);
    Load(gl.BindVertexArray, "glBindVertexArray", context);
    Load(gl.DeleteVertexArrays, "glDeleteVertexArrays", context);
    Load(gl.GenVertexArrays, "glGenVertexArrays", context);
    Load(gl.BindFramebuffer, "glBindFramebuffer", context);
    Load(gl.DeleteFramebuffers, "glDeleteFramebuffers", context);
    Load(gl.FramebufferTexture2D, "glFramebufferTexture2D", context);
    Load(gl.GenFramebuffers, "glGenFramebuffers", context);
    Load(gl.IsFramebuffer, "glIsFramebuffer", context);
}

void QueryGLInfo() {
    GLInfo& info = GetGLInfo();
    // Once a query has succeeded, the recorded values are kept and never read again.
    if (info.queried || !QOpenGLContext::currentContext()) {
        return;
    }
    const std::string version = GLText(GL_VERSION);
    if (version.empty()) {
        return;  // no context to ask after all
    }
    info.glVersion = version;
    info.glslVersion = GLText(GL_SHADING_LANGUAGE_VERSION);
    // The limits are read only after a version text proved that a context answers.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.maxTextureSize);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &info.max3DTextureSize);
    // Set last, so the early return above leaves it false and the next call retries.
    info.queried = true;
}

bool InitGLOnce() {
    // Without a context the flag stays unset, so a later call can still do the loading.
    if (g_initDone || !QOpenGLContext::currentContext()) {
        return false;
    }
    g_initDone = true;
    LoadGLEntryPoints();
    QueryGLInfo();
    return true;
}

bool IsGLVersionAtLeast(const std::string& required, int which) {
    // Any value other than 0 or 1 gives false before anything is queried; for example, which 1
    // with "4.0" compares the GLSL text.
    if (which != 0 && which != 1) {
        return false;
    }
    QueryGLInfo();
    const GLInfo& info = GetGLInfo();
    return GLVersionTextAtLeast(which == 0 ? info.glVersion : info.glslVersion, required);
}
