/*
 * Fills a GLFunctionContext from the rendering context that is current when Init runs.
 * PlatformInit first fills the window-system slots and flags. ReadGLVersion then parses the
 * version, LoadGLFunctions looks up every name of GLNames() through the getter into glProcs and
 * copies nine of them into typed members, and DetectGLExtensions sets glExtensions from the
 * driver's list. Extension names map to flag indices through parallel name and flag arrays, where
 * several names may share one flag. One process-wide pointer records the current context: the
 * first instance built while none is current claims it, and the destructor releases it only if it
 * still holds it.
 */
#include "GLFunctionContext.h"

#include <QOpenGLContext>
#include <cstdio>
#include <cstring>

#ifndef GL_NUM_EXTENSIONS
// Defined here only when the included gl.h stops before these enums, so the version, profile and
// extension-count queries below still compile against it.
#define GL_NUM_EXTENSIONS 0x821D
#endif
#ifndef GL_MAJOR_VERSION
#define GL_MAJOR_VERSION 0x821B
#define GL_MINOR_VERSION 0x821C
#endif
#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#endif

namespace {

// The process-wide current function context returned by GetCurrent; null until a context is
// constructed while none is current, or one is set.
GLFunctionContext* g_current = nullptr;

// The framework-object slots, core names; the EXT names below fill them when the core ones
// are missing (the blit, layer and multisample-storage slots keep their core values).
const char* const kFramebufferNames[] = {
    "glBindFramebuffer",
    "glBindRenderbuffer",
    "glBlitFramebuffer",
    "glCheckFramebufferStatus",
    "glDeleteFramebuffers",
    "glDeleteRenderbuffers",
    "glFramebufferRenderbuffer",
    "glFramebufferTexture1D",
    "glFramebufferTexture2D",
    "glFramebufferTexture3D",
    "glFramebufferTextureLayer",
    "glGenFramebuffers",
    "glGenRenderbuffers",
    "glGenerateMipmap",
    "glGetFramebufferAttachmentParameteriv",
    "glGetRenderbufferParameteriv",
    "glIsFramebuffer",
    "glIsRenderbuffer",
    "glRenderbufferStorage",
    "glRenderbufferStorageMultisample",
};

// Each pair names a core framework-object slot and the EXT entry point that replaces its lookup.
// LoadGLFunctions finds the slot by the first name through GLSlot, so every first name must also
// appear in kFramebufferNames. The three slots without a pair keep whatever the core lookup
// returned.
const char* const kFramebufferExtNames[][2] = {
    {"glBindFramebuffer", "glBindFramebufferEXT"},
    {"glBindRenderbuffer", "glBindRenderbufferEXT"},
    {"glCheckFramebufferStatus", "glCheckFramebufferStatusEXT"},
    {"glDeleteFramebuffers", "glDeleteFramebuffersEXT"},
    {"glDeleteRenderbuffers", "glDeleteRenderbuffersEXT"},
    {"glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT"},
    {"glFramebufferTexture1D", "glFramebufferTexture1DEXT"},
    {"glFramebufferTexture2D", "glFramebufferTexture2DEXT"},
    {"glFramebufferTexture3D", "glFramebufferTexture3DEXT"},
    {"glGenFramebuffers", "glGenFramebuffersEXT"},
    {"glGenRenderbuffers", "glGenRenderbuffersEXT"},
    {"glGenerateMipmap", "glGenerateMipmapEXT"},
    {"glGetFramebufferAttachmentParameteriv", "glGetFramebufferAttachmentParameterivEXT"},
    {"glGetRenderbufferParameteriv", "glGetRenderbufferParameterivEXT"},
    {"glIsFramebuffer", "glIsFramebufferEXT"},
    {"glIsRenderbuffer", "glIsRenderbufferEXT"},
    {"glRenderbufferStorage", "glRenderbufferStorageEXT"},
};

// Paired by position with kGLExtensionFlags: entry k sets flag kGLExtensionFlags[k]. The EXT
// framebuffer name and the three texture-rectangle names each map onto a shared flag, so a driver
// reporting any one of them sets it.
const char* const kGLExtensionNames[] = {
    "GL_AMD_debug_output",
    "GL_ARB_copy_buffer",
    "GL_ARB_debug_output",
    "GL_ARB_depth_buffer_float",
    "GL_ARB_ES2_compatibility",
    "GL_ARB_framebuffer_object",
    "GL_EXT_framebuffer_object",
    "GL_ARB_framebuffer_sRGB",
    "GL_ARB_texture_multisample",
    "GL_ARB_texture_non_power_of_two",
    "GL_ARB_texture_rectangle",
    "GL_EXT_texture_rectangle",
    "GL_NV_texture_rectangle",
    "GL_ARB_texture_storage",
    "GL_ARB_texture_storage_multisample",
    "GL_ARB_timer_query",
    "GL_ARB_vertex_array_object",
    "GL_EXT_draw_buffers2",
    "GL_EXT_texture_compression_s3tc",
    "GL_EXT_texture_filter_anisotropic",
    "GL_EXT_texture_sRGB",
    "GL_KHR_debug",
    "GL_WIN_swap_hint",
};
using E = GLFunctionContext;
const int kGLExtensionFlags[] = {
    E::AMD_debug_output,
    E::ARB_copy_buffer,
    E::ARB_debug_output,
    E::ARB_depth_buffer_float,
    E::ARB_ES2_compatibility,
    E::ARB_framebuffer_object,
    E::ARB_framebuffer_object,
    E::ARB_framebuffer_sRGB,
    E::ARB_texture_multisample,
    E::ARB_texture_non_power_of_two,
    E::ARB_texture_rectangle,
    E::ARB_texture_rectangle,
    E::ARB_texture_rectangle,
    E::ARB_texture_storage,
    E::ARB_texture_storage_multisample,
    E::ARB_timer_query,
    E::ARB_vertex_array_object,
    E::EXT_draw_buffers2,
    E::EXT_texture_compression_s3tc,
    E::EXT_texture_filter_anisotropic,
    E::EXT_texture_sRGB,
    E::KHR_debug,
    E::WIN_swap_hint,
};
// Checks only that both arrays have the same length, not that each name sits beside its own flag;
// an insertion must go into both at the same position.
static_assert(std::size(kGLExtensionNames) == std::size(kGLExtensionFlags));

// Paired by position with kWGLExtensionFlags. Those flags index wglExtensions, which holds
// kWGLExtensionCount (23) entries, so the largest flag, 22, must stay below that count.
const char* const kWGLExtensionNames[] = {
    "WGL_ARB_buffer_region",
    "WGL_ARB_create_context",
    "WGL_ARB_create_context_profile",
    "WGL_ARB_create_context_robustness",
    "WGL_ARB_extensions_string",
    "WGL_ARB_framebuffer_sRGB",
    "WGL_EXT_framebuffer_sRGB",
    "WGL_ARB_make_current_read",
    "WGL_ARB_pbuffer",
    "WGL_ARB_pixel_format",
    "WGL_ARB_pixel_format_float",
    "WGL_ARB_render_texture",
    "WGL_ATI_render_texture_rectangle",
    "WGL_EXT_extensions_string",
    "WGL_EXT_swap_control",
    "WGL_NV_copy_image",
    "WGL_NV_DX_interop",
    "WGL_NV_DX_interop2",
    "WGL_NV_present_video",
    "WGL_NV_render_texture_rectangle",
    "WGL_NV_swap_group",
    "WGL_NV_video_capture",
    "WGL_NV_video_output",
    "WGL_OML_sync_control",
};
// "WGL_ARB_framebuffer_sRGB" and "WGL_EXT_framebuffer_sRGB" share flag 5.
const int kWGLExtensionFlags[] = {0,  1,  2,  3,  4,  5,  5,  6,  7,  8,  9,  10,
                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
static_assert(std::size(kWGLExtensionNames) == std::size(kWGLExtensionFlags));

// The default ProcGetter asks the Qt context current on the calling thread. When no context is
// current there it returns null, so every lookup made before a context is current yields null.
void* FromCurrentQtContext(const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// Converts an untyped address into the function-pointer type of the slot it is stored in; a null
// address leaves the slot null.
template <class T>
void Take(T& slot, void* address) {
    slot = reinterpret_cast<T>(address);
}

}  // namespace

// An empty getter is replaced by FromCurrentQtContext, so m_getter is never empty and GetProc
// calls it without a check. Only a context constructed while none is current claims the global;
// any other must be made current with SetCurrent.
GLFunctionContext::GLFunctionContext(ProcGetter getter)
    : m_getter(getter ? std::move(getter) : ProcGetter(&FromCurrentQtContext)) {
    if (g_current == nullptr) {
        g_current = this;
    }
}

// Clears the global only when it still points here, so destroying a context that another has
// displaced leaves the current one in place.
GLFunctionContext::~GLFunctionContext() {
    if (g_current == this) {
        g_current = nullptr;
    }
}

GLFunctionContext* GLFunctionContext::GetCurrent() {
    return g_current;
}

// Replaces the current context unconditionally; null is accepted and makes GetCurrent return null.
void GLFunctionContext::SetCurrent(GLFunctionContext* context) {
    g_current = context;
}

void* GLFunctionContext::GetProc(const char* name) const {
    return m_getter(name);
}

// Built once, on the first call, and shared by all instances. A name's slot is its position in
// this vector, so glProcs[i] holds the entry point of names[i]. Inserting a name shifts the slot
// of every later name.
const std::vector<const char*>& GLFunctionContext::GLNames() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> n = {
#include "GLFunctionNames.inc"
            // 3.1 to 4.0, in part
            "glDrawArraysInstanced", "glDrawElementsInstanced", "glPrimitiveRestartIndex", "glTexBuffer",
            "glFramebufferTexture", "glGetBufferParameteri64v", "glGetInteger64i_v", "glVertexAttribDivisor",
            "glBlendEquationSeparatei", "glBlendEquationi", "glBlendFuncSeparatei", "glBlendFunci",
            "glMinSampleShading",
            // extensions
            "glDebugMessageCallbackAMD", "glDebugMessageEnableAMD", "glDebugMessageInsertAMD",
            "glGetDebugMessageLogAMD", "glCopyBufferSubData", "glDebugMessageCallbackARB",
            "glDebugMessageControlARB", "glDebugMessageInsertARB", "glGetDebugMessageLogARB", "glClearDepthf",
            "glDepthRangef", "glGetShaderPrecisionFormat", "glReleaseShaderCompiler", "glShaderBinary"};
        // The framework-object block comes after the included list and the explicit names, so its
        // slot numbers depend on the length of both.
        n.insert(n.end(), std::begin(kFramebufferNames), std::end(kFramebufferNames));
        const char* const later[] = {"glGetMultisamplefv",
                                     "glSampleMaski",
                                     "glTexImage2DMultisample",
                                     "glTexImage3DMultisample",
                                     "glTexStorage1D",
                                     "glTexStorage2D",
                                     "glTexStorage3D",
                                     "glTextureStorage1DEXT",
                                     "glTextureStorage2DEXT",
                                     "glTextureStorage3DEXT",
                                     "glTexStorage2DMultisample",
                                     "glTexStorage3DMultisample",
                                     "glTextureStorage2DMultisampleEXT",
                                     "glTextureStorage3DMultisampleEXT",
                                     "glGetQueryObjecti64v",
                                     "glGetQueryObjectui64v",
                                     "glQueryCounter",
                                     "glBindVertexArray",
                                     "glDeleteVertexArrays",
                                     "glGenVertexArrays",
                                     "glIsVertexArray",
                                     "glColorMaskIndexedEXT",
                                     "glDisableIndexedEXT",
                                     "glEnableIndexedEXT",
                                     "glGetBooleanIndexedvEXT",
                                     "glGetIntegerIndexedvEXT",
                                     "glIsEnabledIndexedEXT",
                                     "glDebugMessageCallback",
                                     "glDebugMessageControl",
                                     "glDebugMessageInsert",
                                     "glGetDebugMessageLog",
                                     "glGetObjectLabel",
                                     "glGetObjectPtrLabel",
                                     "glObjectLabel",
                                     "glObjectPtrLabel",
                                     "glPopDebugGroup",
                                     "glPushDebugGroup",
                                     "glAddSwapHintRectWIN"};
        n.insert(n.end(), std::begin(later), std::end(later));
        return n;
    }();
    return names;
}

// LoadWGLFunctions and DetectWGLExtensions read slots 4, 22 and 24 by number
// (wglGetExtensionsStringARB, wglGetExtensionsStringEXT and wglSwapIntervalEXT), so the first 25
// names must keep their order.
const std::vector<const char*>& GLFunctionContext::WGLNames() {
    static const std::vector<const char*> names = {"wglCreateBufferRegionARB",
                                                   "wglDeleteBufferRegionARB",
                                                   "wglSaveBufferRegionARB",
                                                   "wglRestoreBufferRegionARB",
                                                   "wglGetExtensionsStringARB",
                                                   "wglGetPixelFormatAttribivARB",
                                                   "wglGetPixelFormatAttribfvARB",
                                                   "wglChoosePixelFormatARB",
                                                   "wglMakeContextCurrentARB",
                                                   "wglGetCurrentReadDCARB",
                                                   "wglCreatePbufferARB",
                                                   "wglGetPbufferDCARB",
                                                   "wglReleasePbufferDCARB",
                                                   "wglDestroyPbufferARB",
                                                   "wglQueryPbufferARB",
                                                   "wglBindTexImageARB",
                                                   "wglReleaseTexImageARB",
                                                   "wglSetPbufferAttribARB",
                                                   "wglEnumerateVideoDevicesNV",
                                                   "wglBindVideoDeviceNV",
                                                   "wglQueryCurrentContextNV",
                                                   "wglCreateContextAttribsARB",
                                                   "wglGetExtensionsStringEXT",
                                                   "wglGetSwapIntervalEXT",
                                                   "wglSwapIntervalEXT",
                                                   "wglGetSyncValuesOML",
                                                   "wglGetMscRateOML",
                                                   "wglSwapBuffersMscOML",
                                                   "wglSwapLayerBuffersMscOML",
                                                   "wglWaitForMscOML",
                                                   "wglWaitForSbcOML",
                                                   "wglGetVideoDeviceNV",
                                                   "wglReleaseVideoDeviceNV",
                                                   "wglBindVideoImageNV",
                                                   "wglReleaseVideoImageNV",
                                                   "wglSendPbufferToVideoNV",
                                                   "wglGetVideoInfoNV",
                                                   "wglJoinSwapGroupNV",
                                                   "wglBindSwapBarrierNV",
                                                   "wglQuerySwapGroupNV",
                                                   "wglQueryMaxSwapGroupsNV",
                                                   "wglQueryFrameCountNV",
                                                   "wglResetFrameCountNV",
                                                   "wglBindVideoCaptureDeviceNV",
                                                   "wglEnumerateVideoCaptureDevicesNV",
                                                   "wglLockVideoCaptureDeviceNV",
                                                   "wglQueryVideoCaptureDeviceNV",
                                                   "wglReleaseVideoCaptureDeviceNV",
                                                   "wglCopyImageSubDataNV",
                                                   "wglDXCloseDeviceNV",
                                                   "wglDXLockObjectsNV",
                                                   "wglDXObjectAccessNV",
                                                   "wglDXOpenDeviceNV",
                                                   "wglDXRegisterObjectNV",
                                                   "wglDXSetResourceShareHandleNV",
                                                   "wglDXUnlockObjectsNV",
                                                   "wglDXUnregisterObjectNV"};
    return names;
}

// A linear strcmp scan over the whole table on every call that returns the first equal name; a
// name absent from GLNames() gives -1.
int GLFunctionContext::GLSlot(const char* name) {
    const std::vector<const char*>& names = GLNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (std::strcmp(names[i], name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// PlatformInit runs on every call because it guards itself, while the OpenGL steps run only while
// majorVersion is 0. ReadGLVersion must come before DetectGLExtensions, which branches on
// majorVersion. LoadGLFunctions must also come first, since the query for version 3 and later
// calls the glGetStringi it loads.
void GLFunctionContext::Init() {
    PlatformInit();
    if (majorVersion != 0) {
        return;
    }
    ReadGLVersion();
    LoadGLFunctions();
    DetectGLExtensions();
}

// platformMajor doubles as the done flag. It is set to 1 after loading even though no platform
// entry point is found, so the platform steps run once per context. platformVersion follows the
// major * 100 + minor scheme of version.
void GLFunctionContext::PlatformInit() {
    if (platformMajor != 0) {
        return;
    }
    LoadWGLFunctions();
    DetectWGLExtensions();
    platformMajor = 1;
    platformMinor = 0;
    platformVersion = 100;
}

// isGLES is computed before the null test, so a null text reports false. Text starting with a
// digit is read directly. Otherwise %*[^0-9] skips everything up to the first digit, so "OpenGL ES
// 3.2 build" yields 3 and 2. An empty string, or a first number with no dot after it, gives a
// count below 2 and false.
bool GLFunctionContext::ParseVersionString(const char* text, int* major, int* minor, bool* isGLES) {
    *isGLES = text != nullptr && std::strstr(text, "OpenGL ES") != nullptr;
    if (text == nullptr) {
        return false;
    }
    const bool digitFirst = text[0] >= '0' && text[0] <= '9';
    const int n = digitFirst ? std::sscanf(text, "%d.%d", major, minor)
                             : std::sscanf(text, "%*[^0-9]%d.%d", major, minor);
    return n == 2;
}

// version packs both numbers as major * 100 + minor, so 4.6 becomes 406, and the 302 threshold
// means 3.2, the first version with a context profile mask to query.
void GLFunctionContext::ReadGLVersion() {
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // When the string cannot be parsed, the integer queries are tried instead. If they fail too,
    // major stays 0, so IsInitialized stays false and a later Init repeats every OpenGL step.
    if (!ParseVersionString(text, &major, &minor, &isGLES)) {
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
    }
    majorVersion = major;
    minorVersion = minor;
    version = major * 100 + minor;
    isCoreProfile = false;
    if (version >= 302) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        // Only a mask of exactly 1 counts as core; a failed query leaves mask at 0 and
        // isCoreProfile false.
        isCoreProfile = mask == 1;
    }
}

// Every slot is fetched through the getter in table order, and missing ones stay null.
void GLFunctionContext::LoadGLFunctions() {
    const std::vector<const char*>& names = GLNames();
    glProcs.assign(names.size(), nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        glProcs[i] = GetProc(names[i]);
    }
    // A missing core glBindFramebuffer is taken to mean the core framework-object set is absent.
    // The 17 paired slots are then refetched under their EXT names, overwriting any core address
    // they held. The blit, layer and multisample-storage slots keep their core lookups.
    if (glProcs[GLSlot("glBindFramebuffer")] == nullptr) {
        for (const auto& pair : kFramebufferExtNames) {
            glProcs[GLSlot(pair[0])] = GetProc(pair[1]);
        }
    }
    // The typed members are copied after the EXT fallback, so they hold whichever variant the slot
    // ended up with; all other slots are reachable only through glProcs.
    Take(glBindFramebuffer, glProcs[GLSlot("glBindFramebuffer")]);
    Take(glBlitFramebuffer, glProcs[GLSlot("glBlitFramebuffer")]);
    Take(glFramebufferRenderbuffer, glProcs[GLSlot("glFramebufferRenderbuffer")]);
    Take(glFramebufferTexture2D, glProcs[GLSlot("glFramebufferTexture2D")]);
    Take(glGenFramebuffers, glProcs[GLSlot("glGenFramebuffers")]);
    Take(glDeleteFramebuffers, glProcs[GLSlot("glDeleteFramebuffers")]);
    Take(glCheckFramebufferStatus, glProcs[GLSlot("glCheckFramebufferStatus")]);
    Take(glGenerateMipmap, glProcs[GLSlot("glGenerateMipmap")]);
    Take(glGetStringi, glProcs[GLSlot("glGetStringi")]);
}

void GLFunctionContext::ParseExtensionList(const char* const* names, const int* flagOf, int count,
                                           bool* flags, const char* text) {
    if (text == nullptr) {
        return;
    }
    const char* p = text;
    // Each pass skips leading blanks, then takes one token up to the next blank or the end. p
    // always ends past the token, so a skipped token still advances the scan.
    while (*p != '\0') {
        while (*p == ' ') ++p;
        const char* start = p;
        while (*p != '\0' && *p != ' ') ++p;
        const size_t length = static_cast<size_t>(p - start);
        // Length 0 happens only after a trailing run of blanks, where the loop then stops at the
        // terminator.
        if (length == 0 || length > 63) {
            continue;
        }
        for (int i = 0; i < count; ++i) {
            // Comparing lengths first keeps a token from matching a longer name that begins with
            // it. Without it, the 22-character token "GL_ARB_texture_storage" would also match
            // "GL_ARB_texture_storage_multisample" within those 22 characters.
            if (std::strlen(names[i]) == length && std::strncmp(names[i], start, length) == 0) {
                // Several names can point at one flag and no flag is ever cleared, so a flag ends
                // true if any of its names appears.
                flags[flagOf[i]] = true;
            }
        }
    }
}

// Before version 3 the driver reports one blank-separated string; from version 3 on it reports
// indexed names counted by GL_NUM_EXTENSIONS. Flags keep their false defaults on every failed
// path.
void GLFunctionContext::DetectGLExtensions() {
    const int count = static_cast<int>(std::size(kGLExtensionNames));
    if (majorVersion < 3) {
        const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (text != nullptr && text[0] != '\0') {
            ParseExtensionList(kGLExtensionNames, kGLExtensionFlags, count, glExtensions, text);
        }
        return;
    }
    // Errors left by earlier code would read as a failed query below and leave every flag
    // unset (the depth buffers would then lose their float format).
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    // A pending error after the count query, or a missing glGetStringi, leaves every flag false.
    if (glGetError() != GL_NO_ERROR || glGetStringi == nullptr) {
        return;
    }
    for (GLint i = 0; i < n; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e == nullptr) {
            // A null name ends the scan early, keeping the flags found so far.
            break;
        }
        for (int k = 0; k < count; ++k) {
            // Each indexed name is a single extension, so an exact comparison is enough, with no
            // splitting or length check.
            if (std::strcmp(kGLExtensionNames[k], e) == 0) {
                glExtensions[kGLExtensionFlags[k]] = true;
            }
        }
    }
}

void GLFunctionContext::LoadWGLFunctions() {
    // The Windows driver interface does not exist on this window system, and its names must
    // not go through the OpenGL lookup: that may answer any name with a dispatch stub.
    wglProcs.assign(WGLNames().size(), nullptr);
    // Slot 24 is wglSwapIntervalEXT in WGLNames(), so this member stays null, like every platform
    // slot.
    Take(wglSwapIntervalEXT, wglProcs[24]);
}

// Prefers the ARB string query, called with a null device context, and falls back to the EXT one.
// With every platform slot null neither runs: text stays null and all wglExtensions flags keep
// their false defaults.
void GLFunctionContext::DetectWGLExtensions() {
    using ExtensionsStringARB_t = const char* (*)(void*);
    using ExtensionsStringEXT_t = const char* (*)();
    const char* text = nullptr;
    if (wglProcs[4] != nullptr) {
        text = reinterpret_cast<ExtensionsStringARB_t>(wglProcs[4])(nullptr);
    } else if (wglProcs[22] != nullptr) {
        text = reinterpret_cast<ExtensionsStringEXT_t>(wglProcs[22])();
    }
    if (text != nullptr && text[0] != '\0') {
        ParseExtensionList(kWGLExtensionNames, kWGLExtensionFlags,
                           static_cast<int>(std::size(kWGLExtensionNames)), wglExtensions, text);
    }
}
