// The OpenGL function context of the Oculus output: the version of the current rendering
// context, the entry points beyond OpenGL 1.1 fetched by name, and which of a fixed list of
// extensions the driver reports. It is separate from the volume renderer's loader. One
// context is current at a time; the Oculus output calls its entry points through it.
//
// The platform part (the window-system entry points and extensions) keeps the names the
// Windows driver interface has; this window system has none of them, so those slots stay
// null and their flags 0, as for a driver that lacks them.
#pragma once

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

class GLFunctionContext {
public:
    // Returns the address of an entry point by name, or null.
    using ProcGetter = std::function<void*(const char*)>;

    // OpenGL extensions the context records (names sharing a flag count once).
    enum GLExtension {
        AMD_debug_output,
        ARB_copy_buffer,
        ARB_debug_output,
        ARB_depth_buffer_float,
        ARB_ES2_compatibility,
        ARB_framebuffer_object,  // also "GL_EXT_framebuffer_object"
        ARB_framebuffer_sRGB,
        ARB_texture_multisample,
        ARB_texture_non_power_of_two,
        ARB_texture_rectangle,  // also the EXT and NV names
        ARB_texture_storage,
        ARB_texture_storage_multisample,
        ARB_timer_query,
        ARB_vertex_array_object,
        EXT_draw_buffers2,
        EXT_texture_compression_s3tc,
        EXT_texture_filter_anisotropic,
        EXT_texture_sRGB,
        KHR_debug,
        WIN_swap_hint,
        kGLExtensionCount
    };
    static constexpr int kWGLExtensionCount = 23;

    // getter: where entry points come from; by default the current Qt OpenGL context.
    // Becomes the current function context when none is.
    explicit GLFunctionContext(ProcGetter getter = ProcGetter());
    ~GLFunctionContext();

    static GLFunctionContext* GetCurrent();
    static void SetCurrent(GLFunctionContext* context);

    // Platform part once, then version, entry points and extensions once; needs the
    // rendering context current. A second call after a successful one changes nothing.
    void Init();
    void PlatformInit();
    bool IsInitialized() const { return majorVersion != 0; }
    bool IsPlatformInitialized() const { return platformMajor != 0; }
    void* GetProc(const char* name) const;

    // Reads "4.6 ..." or "<text> 3.2 ..." (such as "OpenGL ES 3.2"). Returns whether two numbers
    // were found; isGLES is whether the text contains "OpenGL ES".
    static bool ParseVersionString(const char* text, int* major, int* minor, bool* isGLES);
    // Splits text at blanks and sets flags[flagOf[i]] for every names[i] a token equals
    // exactly; tokens of 64 characters or more are skipped. Flags are only ever set.
    static void ParseExtensionList(const char* const* names, const int* flagOf, int count, bool* flags,
                                   const char* text);

    int majorVersion = 0;
    int minorVersion = 0;
    int version = 0;
    bool isGLES = false;
    bool isCoreProfile = false;
    int platformMajor = 0;
    int platformMinor = 0;
    int platformVersion = 0;

    // Every OpenGL entry point of the table, in table order (null when missing), and the
    // platform's.
    std::vector<void*> glProcs;
    std::vector<void*> wglProcs;
    bool glExtensions[kGLExtensionCount] = {};
    bool wglExtensions[kWGLExtensionCount] = {};

    // The entry points the Oculus output and the loader itself call.
    using BindFramebuffer_t = void (*)(GLenum, GLuint);
    using BlitFramebuffer_t = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                                       GLenum);
    using FramebufferRenderbuffer_t = void (*)(GLenum, GLenum, GLenum, GLuint);
    using FramebufferTexture2D_t = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
    using GenFramebuffers_t = void (*)(GLsizei, GLuint*);
    using DeleteFramebuffers_t = void (*)(GLsizei, const GLuint*);
    using CheckFramebufferStatus_t = GLenum (*)(GLenum);
    using GenerateMipmap_t = void (*)(GLenum);
    using GetStringi_t = const GLubyte* (*)(GLenum, GLuint);
    using SwapInterval_t = int (*)(int);
    BindFramebuffer_t glBindFramebuffer = nullptr;
    BlitFramebuffer_t glBlitFramebuffer = nullptr;
    FramebufferRenderbuffer_t glFramebufferRenderbuffer = nullptr;
    FramebufferTexture2D_t glFramebufferTexture2D = nullptr;
    GenFramebuffers_t glGenFramebuffers = nullptr;
    DeleteFramebuffers_t glDeleteFramebuffers = nullptr;
    CheckFramebufferStatus_t glCheckFramebufferStatus = nullptr;
    GenerateMipmap_t glGenerateMipmap = nullptr;
    GetStringi_t glGetStringi = nullptr;
    SwapInterval_t wglSwapIntervalEXT = nullptr;

    // The table's names, in loading order (the framework-object slots hold the core names).
    static const std::vector<const char*>& GLNames();
    static const std::vector<const char*>& WGLNames();
    // The slot of a name in GLNames(), or -1.
    static int GLSlot(const char* name);

private:
    void ReadGLVersion();
    void LoadGLFunctions();
    void DetectGLExtensions();
    void LoadWGLFunctions();
    void DetectWGLExtensions();

    ProcGetter m_getter;
};
