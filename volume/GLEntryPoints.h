// The OpenGL functions beyond version 1.1 that the volume renderer calls, loaded once per
// process through the current context (Qt's getProcAddress), and the version texts and
// texture-size limits of the context, queried once.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

// One pointer per function, null until loaded (and null for a function the driver lacks).
struct GLEntryPoints {
    PFNGLTEXIMAGE3DPROC TexImage3D = nullptr;
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLATTACHSHADERPROC AttachShader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
    PFNGLCOMPILESHADERPROC CompileShader = nullptr;
    PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
    PFNGLCREATESHADERPROC CreateShader = nullptr;
    PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
    PFNGLDELETESHADERPROC DeleteShader = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
    PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
    PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
    PFNGLISPROGRAMPROC IsProgram = nullptr;
    PFNGLISSHADERPROC IsShader = nullptr;
    PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
    PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
    PFNGLUSEPROGRAMPROC UseProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
    PFNGLUNIFORM1FVPROC Uniform1fv = nullptr;
    PFNGLUNIFORM1IPROC Uniform1i = nullptr;
    PFNGLUNIFORM3FVPROC Uniform3fv = nullptr;
    PFNGLUNIFORM4FVPROC Uniform4fv = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays = nullptr;
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLISFRAMEBUFFERPROC IsFramebuffer = nullptr;
};

// The process-wide table.
GLEntryPoints& GL();

struct GLInfo {
    std::string glVersion;    // GL_VERSION; empty until queried
    std::string glslVersion;  // GL_SHADING_LANGUAGE_VERSION; empty until queried
    int maxTextureSize = 0;
    int max3DTextureSize = 0;
    bool queried = false;
};

// The process-wide record.
GLInfo& GetGLInfo();

// Looks the 37 functions up through the current context. Nothing is tested: a function the
// driver lacks stays null. Without a current context nothing is loaded.
void LoadGLEntryPoints();
// Reads the version texts and limits once. Without a current context (no version text to
// read) nothing is recorded and the next call tries again, so that a question asked before
// the view's context exists cannot fix a failure for the rest of the process.
void QueryGLInfo();
// The first call that finds a current context loads the entry points and queries the info and
// returns true; every later call returns false at once.
bool InitGLOnce();
// Whether the context's version is at least required: which 0 tests GL_VERSION, 1 the GLSL
// version (querying first when needed); any other value, or an empty text, gives false.
bool IsGLVersionAtLeast(const std::string& required, int which);
