// Small wrappers for the volume renderer's OpenGL objects: 1-D, 2-D and 3-D textures with
// checked uploads, shaders and programs, uniform setters by name, scoped binding guards and
// framebuffer helpers. Every operation needs a current context; failures are reported only
// through the bool results.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace vis_gl {

class Texture {
public:
    Texture(GLenum target, GLenum bindingQuery);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    // A new texture name; false when the id already names a texture or none was given.
    bool Create();
    // Deletes the texture when the id names one; the id becomes 0.
    void Release();
    // Gives the name up without an OpenGL call: the context it belongs to is not current (or
    // is gone with its textures). The id becomes 0.
    void Forget();
    void Bind() const;
    void Unbind() const;
    // Whether this texture is the one bound to its target on the active unit.
    bool IsBound() const;
    void SetFormat(GLenum internalFormat, GLenum format, GLenum type);

    GLenum target;
    GLenum bindingQuery;
    GLuint id = 0;
    GLint wrapS = GL_CLAMP;
    GLint wrapT = GL_CLAMP;
    GLint wrapR = GL_CLAMP;
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;

protected:
    // The shared checked upload: a name, linear filtering, the wraps of the given count of
    // axes, unpack alignment 1 around image(); the previous binding is restored.
    template <class ImageCall>
    bool Upload(bool newName, int wrapAxes, ImageCall image);
};

class Texture1D : public Texture {
public:
    Texture1D();
    // n texels of data; false when n is negative or above the context's limit, or the id
    // already names a texture (release it first).
    bool Upload(int n, const void* data);
};

class Texture2D : public Texture {
public:
    Texture2D();
    // Storage of width x height without data (0 x 0 is accepted).
    bool Allocate(int width, int height);
    // Copies the region of the current read buffer into the texture bound on the active unit,
    // at the same offsets.
    void CopyFromFramebuffer(int x, int y, int width, int height);
};

class Texture3D : public Texture {
public:
    Texture3D();
    // width x height x depth texels; false without data or with a size out of the limits.
    bool Upload(int width, int height, int depth, const void* data);
};

// Binds the texture on the active unit for its lifetime when another one is bound, and
// binds that one again afterwards.
class TextureBindingGuard {
public:
    explicit TextureBindingGuard(const Texture& texture);
    ~TextureBindingGuard();
    TextureBindingGuard(const TextureBindingGuard&) = delete;
    TextureBindingGuard& operator=(const TextureBindingGuard&) = delete;

private:
    const Texture& m_texture;
    GLuint m_previous = 0;
};

// Binds the texture on unit; on destruction binds 0 to its target on that unit.
class TextureUnitGuard {
public:
    TextureUnitGuard(const Texture& texture, int unit);
    ~TextureUnitGuard();
    TextureUnitGuard(const TextureUnitGuard&) = delete;
    TextureUnitGuard& operator=(const TextureUnitGuard&) = delete;

private:
    const Texture& m_texture;
    int m_unit;
};

// Binds the framebuffer for its lifetime when another one is bound, and binds that one again
// afterwards.
class FramebufferBindingGuard {
public:
    explicit FramebufferBindingGuard(GLuint framebuffer);
    ~FramebufferBindingGuard();
    FramebufferBindingGuard(const FramebufferBindingGuard&) = delete;
    FramebufferBindingGuard& operator=(const FramebufferBindingGuard&) = delete;

private:
    GLuint m_framebuffer;
    GLuint m_previous = 0;
};

class Shader {
public:
    explicit Shader(GLenum type);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    bool Compile(const char* source);
    // The compiler's log, its terminating zero included; empty when there is none.
    std::string GetInfoLog() const;

    GLenum type;
    GLuint id = 0;
};

class VertexShader : public Shader {
public:
    VertexShader() : Shader(GL_VERTEX_SHADER) {}
};

class FragmentShader : public Shader {
public:
    FragmentShader() : Shader(GL_FRAGMENT_SHADER) {}
};

std::string GetProgramInfoLog(GLuint program);
// Compiles both sources and links them. program is written only when both compiled; a
// program that failed to link is left there for the caller to delete. The vertex position is
// bound to attribute location 0 before linking.
bool BuildProgram(GLuint& program, const char* vertexSource, const char* fragmentSource);
void DeleteProgram(GLuint& program);
// Gives the program name up without an OpenGL call (its context is not current).
void ForgetProgram(GLuint& program);
void UseProgram(GLuint program);
void UnuseProgram();
GLint GetUniformLocation(GLuint program, const char* name);

// Uniforms of the program in use, looked up by name; a name the program lacks is skipped.
void SetUniformMatrix4(GLuint program, const char* name, const float m[16]);
void SetUniformInt(GLuint program, const char* name, int value);
void SetUniformFloat(GLuint program, const char* name, float value);
void SetUniformFloatArray(GLuint program, const char* name, int count, const float* values);
void SetVolumeTextureSize(GLuint program, const float size[3]);
void SetUniformVec4(GLuint program, const char* name, const float value[4]);

bool CreateFramebuffer(GLuint& id);
// Gives the framebuffer name up without an OpenGL call (its context is not current).
void ForgetFramebuffer(GLuint& id);
void DeleteFramebuffer(GLuint& id);
// False for id 0; otherwise binds it and reports whether it is now bound.
bool BindFramebuffer(GLuint id);
// False when id is 0 or not the bound framebuffer; otherwise binds 0.
bool UnbindFramebuffer(GLuint id);
bool IsFramebufferBound(GLuint id);
// Attaches the 2-D texture as colour attachment index; false when index is out of the
// context's range.
bool AttachTexture2D(GLuint framebuffer, const Texture2D& texture, int index);

// Names made through these wrappers and not yet given up, in every context of the process:
// what tests and benchmarks count to see that drawing more volumes makes no more targets.
struct LiveObjects {
    int textures = 0;
    int framebuffers = 0;
    int programs = 0;
};
LiveObjects CountLiveObjects();

}  // namespace vis_gl
