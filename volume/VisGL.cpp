/*
 * Thin wrappers over OpenGL objects: one-, two- and three-dimensional textures, shaders, linked
 * programs, uniforms and framebuffers. Each create and delete adjusts a counter in g_live, so
 * CountLiveObjects reports how many names this code still holds. The Forget functions lower the
 * count and clear the name without calling OpenGL. The guard classes bind something for a scope
 * and undo it on destruction. Every call needs a current context, and entry points beyond the base
 * set are reached through GL().
 */
#include "VisGL.h"

#include <vector>

#include "GLEntryPoints.h"

namespace vis_gl {

namespace {

// One set of counters for the whole process, shared by every context.
LiveObjects g_live;

GLint GetInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Remembers the unpack swap and alignment, sets the alignment to 1, restores both.
class UnpackAlignmentOne {
public:
    // Both values are read before the alignment changes so the destructor can put them back. With
    // alignment 1, rows of any byte width upload without padding.
    UnpackAlignmentOne() : m_swap(GetInt(GL_UNPACK_SWAP_BYTES)), m_alignment(GetInt(GL_UNPACK_ALIGNMENT)) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~UnpackAlignmentOne() {
        glPixelStorei(GL_UNPACK_SWAP_BYTES, m_swap);
        glPixelStorei(GL_UNPACK_ALIGNMENT, m_alignment);
    }

private:
    GLint m_swap;
    GLint m_alignment;
};

}  // namespace

Texture::Texture(GLenum textureTarget, GLenum binding) : target(textureTarget), bindingQuery(binding) {}

Texture::~Texture() {
    Release();
}

// Returns false and leaves id alone when it already names a live texture. Upload then skips its
// work, so each name is filled only once. An id OpenGL no longer knows is replaced by a fresh
// name.
bool Texture::Create() {
    if (id != 0 && glIsTexture(id)) {
        return false;
    }
    id = 0;
    glGenTextures(1, &id);
    if (id != 0) {
        ++g_live.textures;
    }
    return id != 0;
}

// Deletes only a name OpenGL still recognises, then drops the count through Forget in every case.
void Texture::Release() {
    if (id != 0 && glIsTexture(id)) {
        glDeleteTextures(1, &id);
    }
    Forget();
}

void Texture::Forget() {
    if (id != 0) {
        --g_live.textures;
    }
    id = 0;
}

void Texture::Bind() const {
    glBindTexture(target, id);
}

void Texture::Unbind() const {
    glBindTexture(target, 0);
}

// Compares the current binding of this texture's target with id; an id of 0 matches when nothing
// is bound.
bool Texture::IsBound() const {
    return static_cast<GLuint>(GetInt(bindingQuery)) == id;
}

void Texture::SetFormat(GLenum internal, GLenum pixelFormat, GLenum pixelType) {
    internalFormat = internal;
    format = pixelFormat;
    type = pixelType;
}

template <class ImageCall>
bool Texture::Upload(bool newName, int wrapAxes, ImageCall image) {
    if (!newName) {
        return false;
    }
    const GLuint previous = static_cast<GLuint>(GetInt(bindingQuery));
    if (previous != id) {
        Bind();
    }
    bool ok = false;
    if (IsBound()) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLenum wrapNames[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
        const GLint wraps[3] = {wrapS, wrapT, wrapR};
        for (int i = 0; i < wrapAxes; ++i) {
            glTexParameteri(target, wrapNames[i], wraps[i]);
        }
        UnpackAlignmentOne unpack;
        image();
        ok = true;
    }
    if (previous != id) {
        glBindTexture(target, previous);
    }
    return ok;
}

Texture1D::Texture1D() : Texture(GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D) {}

bool Texture1D::Upload(int n, const void* data) {
    QueryGLInfo();
    // The limit comes from GetGLInfo after QueryGLInfo; a size of 0 passes.
    if (n < 0 || n > GetGLInfo().maxTextureSize) {
        return false;
    }
    return Texture::Upload(Create(), 1, [&] {
        glTexImage1D(target, 0, static_cast<GLint>(internalFormat), n, 0, format, type, data);
    });
}

Texture2D::Texture2D() : Texture(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D) {}

bool Texture2D::Allocate(int width, int height) {
    QueryGLInfo();
    const int limit = GetGLInfo().maxTextureSize;
    if (width < 0 || height < 0 || width > limit || height > limit) {
        return false;
    }
    return Texture::Upload(Create(), 2, [&] {
        // A null pointer only reserves storage. It is filled later through a framebuffer
        // attachment or CopyFromFramebuffer.
        glTexImage2D(target, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type, nullptr);
    });
}

void Texture2D::CopyFromFramebuffer(int x, int y, int width, int height) {
    UnpackAlignmentOne unpack;
    // Source and destination offsets are both x, y: the same rectangle of the read framebuffer
    // lands at the same place in whatever texture is bound to this target.
    glCopyTexSubImage2D(target, 0, x, y, x, y, width, height);
}

Texture3D::Texture3D() : Texture(GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D) {}

bool Texture3D::Upload(int width, int height, int depth, const void* data) {
    QueryGLInfo();
    const int limit = GetGLInfo().max3DTextureSize;
    // Unlike the 1D and 2D paths, a null data pointer is refused. Each side is checked against the
    // 3D limit.
    if (!data || width < 0 || height < 0 || depth < 0 || width > limit || height > limit || depth > limit) {
        return false;
    }
    return Texture::Upload(Create(), 3, [&] {
        GL().TexImage3D(target, 0, static_cast<GLint>(internalFormat), width, height, depth, 0, format, type,
                        data);
    });
}

TextureBindingGuard::TextureBindingGuard(const Texture& texture)
    : m_texture(texture), m_previous(static_cast<GLuint>(GetInt(texture.bindingQuery))) {
    // When the texture is already bound, nothing is bound here or in the destructor.
    if (m_previous != m_texture.id) {
        m_texture.Bind();
    }
}

TextureBindingGuard::~TextureBindingGuard() {
    if (m_previous != m_texture.id) {
        glBindTexture(m_texture.target, m_previous);
    }
}

TextureUnitGuard::TextureUnitGuard(const Texture& texture, int unit) : m_texture(texture), m_unit(unit) {
    // The destructor selects the same unit again and binds 0 there instead of any earlier texture,
    // leaving that unit active.
    GL().ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    m_texture.Bind();
}

TextureUnitGuard::~TextureUnitGuard() {
    GL().ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + m_unit));
    m_texture.Unbind();
}

FramebufferBindingGuard::FramebufferBindingGuard(GLuint framebuffer)
    : m_framebuffer(framebuffer), m_previous(static_cast<GLuint>(GetInt(GL_FRAMEBUFFER_BINDING))) {
    if (m_previous != m_framebuffer) {
        BindFramebuffer(m_framebuffer);
    }
}

FramebufferBindingGuard::~FramebufferBindingGuard() {
    if (m_previous != m_framebuffer) {
        GL().BindFramebuffer(GL_FRAMEBUFFER, m_previous);
    }
}

// The shader object is made at construction; an id of 0 makes Compile return false.
Shader::Shader(GLenum shaderType) : type(shaderType), id(GL().CreateShader(shaderType)) {}

Shader::~Shader() {
    if (id != 0 && GL().IsShader(id)) {
        GL().DeleteShader(id);
    }
    // Reads, and so clears, the pending error flag after deletion.
    glGetError();
    id = 0;
}

bool Shader::Compile(const char* source) {
    if (id == 0) {
        return false;
    }
    GL().ShaderSource(id, 1, &source, nullptr);
    GL().CompileShader(id);
    GLint status = GL_FALSE;
    GL().GetShaderiv(id, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

std::string Shader::GetInfoLog() const {
    GLint length = 0;
    GL().GetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) {
        return std::string();
    }
    // The reported length counts the terminating null, and the string keeps the whole buffer, that
    // null included.
    std::vector<char> buffer(static_cast<size_t>(length));
    GL().GetShaderInfoLog(id, length, nullptr, buffer.data());
    return std::string(buffer.begin(), buffer.end());
}

std::string GetProgramInfoLog(GLuint program) {
    GLint length = 0;
    GL().GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) {
        return std::string();
    }
    std::vector<char> buffer(static_cast<size_t>(length));
    GL().GetProgramInfoLog(program, length, nullptr, buffer.data());
    return std::string(buffer.begin(), buffer.end());
}

// Compiles the vertex shader, then the fragment shader, then creates a program, attaches both and
// binds attribute 0 before linking, since the binding only applies at link. On a compile failure
// program is untouched. After a link failure it holds a counted name that only DeleteProgram
// releases. The shader wrappers delete their objects on return; OpenGL keeps attached shaders
// until the program goes.
bool BuildProgram(GLuint& program, const char* vertexSource, const char* fragmentSource) {
    VertexShader vertex;
    if (!vertex.Compile(vertexSource)) {
        return false;
    }
    FragmentShader fragment;
    if (!fragment.Compile(fragmentSource)) {
        return false;
    }
    program = GL().CreateProgram();
    if (program != 0) {
        ++g_live.programs;
    }
    GL().AttachShader(program, vertex.id);
    GL().AttachShader(program, fragment.id);
    GL().BindAttribLocation(program, 0, "VertexPosition");
    GL().LinkProgram(program);
    GLint status = GL_FALSE;
    GL().GetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

void DeleteProgram(GLuint& program) {
    if (program != 0 && GL().IsProgram(program)) {
        GL().DeleteProgram(program);
    }
    ForgetProgram(program);
}

// Lowers the count and clears the name without calling OpenGL.
void ForgetProgram(GLuint& program) {
    if (program != 0) {
        --g_live.programs;
    }
    program = 0;
}

void UseProgram(GLuint program) {
    GL().UseProgram(program);
}

void UnuseProgram() {
    GL().UseProgram(0);
}

GLint GetUniformLocation(GLuint program, const char* name) {
    // Program 0 gives -1, the value OpenGL returns for an unknown name, so every setter below
    // skips it.
    return program != 0 ? GL().GetUniformLocation(program, name) : -1;
}

void SetUniformMatrix4(GLuint program, const char* name, const float m[16]) {
    const GLint location = GetUniformLocation(program, name);
    if (location >= 0) {
        GL().UniformMatrix4fv(location, 1, GL_FALSE, m);
    }
}

void SetUniformInt(GLuint program, const char* name, int value) {
    const GLint location = GetUniformLocation(program, name);
    if (location >= 0) {
        GL().Uniform1i(location, value);
    }
}

void SetUniformFloat(GLuint program, const char* name, float value) {
    const GLint location = GetUniformLocation(program, name);
    if (location >= 0) {
        GL().Uniform1fv(location, 1, &value);
    }
}

void SetUniformFloatArray(GLuint program, const char* name, int count, const float* values) {
    const GLint location = GetUniformLocation(program, name);
    if (location >= 0) {
        // count is the number of array elements, starting at the named one.
        GL().Uniform1fv(location, count, values);
    }
}

void SetVolumeTextureSize(GLuint program, const float size[3]) {
    // Sets the vec3 volume_texture_size; skipped when the program lacks it.
    const GLint location = GetUniformLocation(program, "volume_texture_size");
    if (location >= 0) {
        GL().Uniform3fv(location, 1, size);
    }
}

void SetUniformVec4(GLuint program, const char* name, const float value[4]) {
    const GLint location = GetUniformLocation(program, name);
    if (location >= 0) {
        GL().Uniform4fv(location, 1, value);
    }
}

bool CreateFramebuffer(GLuint& id) {
    // Follows Texture::Create: false for a live name, and a stale one is replaced.
    if (id != 0 && GL().IsFramebuffer(id)) {
        return false;
    }
    id = 0;
    GL().GenFramebuffers(1, &id);
    if (id != 0) {
        ++g_live.framebuffers;
    }
    return id != 0;
}

void DeleteFramebuffer(GLuint& id) {
    if (id != 0 && GL().IsFramebuffer(id)) {
        GL().DeleteFramebuffers(1, &id);
    }
    ForgetFramebuffer(id);
}

void ForgetFramebuffer(GLuint& id) {
    if (id != 0) {
        --g_live.framebuffers;
    }
    id = 0;
}

bool BindFramebuffer(GLuint id) {
    // Refuses 0, which would bind the default framebuffer. Otherwise it is true only when the
    // binding query confirms id.
    if (id == 0) {
        return false;
    }
    GL().BindFramebuffer(GL_FRAMEBUFFER, id);
    return IsFramebufferBound(id);
}

bool UnbindFramebuffer(GLuint id) {
    // Binds the default framebuffer only when id is current, so unbinding an object that is not
    // bound changes nothing.
    if (!IsFramebufferBound(id)) {
        return false;
    }
    GL().BindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

bool IsFramebufferBound(GLuint id) {
    return id != 0 && static_cast<GLuint>(GetInt(GL_FRAMEBUFFER_BINDING)) == id;
}

bool AttachTexture2D(GLuint framebuffer, const Texture2D& texture, int index) {
    // The framebuffer is bound only for the attach, and the guard restores the earlier binding.
    // The texture is attached at mip level 0.
    if (index < 0 || index >= GetInt(GL_MAX_COLOR_ATTACHMENTS)) {
        return false;
    }
    FramebufferBindingGuard guard(framebuffer);
    GL().FramebufferTexture2D(GL_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + index),
                              GL_TEXTURE_2D, texture.id, 0);
    return true;
}

LiveObjects CountLiveObjects() {
    // A copy of the counters, for comparing before and after a release.
    return g_live;
}

}  // namespace vis_gl
