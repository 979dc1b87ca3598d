/*
 * Drives a headset session through a runtime library opened with dlopen. LoadRuntime resolves its
 * entry points once, InitOculusSession creates the session, and InitOculusBuffers builds two eye
 * swap chains with depth textures plus a mirror framebuffer. For each frame, BeginOculusFrame
 * samples eye poses and records the window's framebuffer. Each eye is then bound, given its
 * projection and unbound, and unbinding commits its chain. SubmitOculusFrame sends the layer,
 * blits the mirror and advances the frame index. All state lives in file-scope globals and the one
 * OculusState, so the session must exist before the buffers, and the buffers before any frame
 * call.
 */
#include "OculusOutput.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>

#include "AppState.h"
#include "MessageBox.h"
#include "OculusMath.h"

namespace oculus {

const char* const kRuntimeLibraryName = "libOVRRT64_1.so";

namespace {

std::string g_runtimeFolder;
GLFunctionContext::ProcGetter g_procGetter;
Runtime g_runtime;
bool g_runtimeLoaded = false;
bool g_buffersReady = false;
// The output's one function context, made on the first buffer set-up.
std::unique_ptr<GLFunctionContext> g_functions;

// Returns whichever context was made current last. InitOculusBuffers makes g_functions current, so
// buffer and frame calls belong after that set-up.
GLFunctionContext& Functions() {
    return *GLFunctionContext::GetCurrent();
}

template <class T>
bool Resolve(void* library, const char* name, T& slot) {
    // dlsym yields null for a symbol the library lacks, and that null is how Resolve reports
    // failure.
    slot = reinterpret_cast<T>(::dlsym(library, name));
    return slot != nullptr;
}

bool LoadRuntime() {
    // Once every entry point has resolved, later calls reuse g_runtime. SetRuntimeFolder clears
    // this flag so that the next call loads again.
    if (g_runtimeLoaded) {
        return true;
    }
    // An empty configured folder falls back to the executable's directory, converted to the local
    // file-name encoding.
    std::string folder = g_runtimeFolder;
    if (folder.empty()) {
        folder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    }
    if (folder.empty()) {
        return false;
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    // By absolute path from the one folder, never through the library search path; it stays
    // loaded until the process ends.
    void* library = ::dlopen((folder + kRuntimeLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    Runtime r;
    // The && chain stops at the first missing symbol. Any missing symbol fails the whole load and
    // leaves g_runtime and the loaded flag untouched.
    const bool all =
        Resolve(library, "ovr_Initialize", r.Initialize) && Resolve(library, "ovr_Create", r.Create) &&
        Resolve(library, "ovr_GetHmdDesc", r.GetHmdDesc) &&
        Resolve(library, "ovr_GetFovTextureSize", r.GetFovTextureSize) &&
        Resolve(library, "ovr_CreateTextureSwapChainGL", r.CreateTextureSwapChainGL) &&
        Resolve(library, "ovr_GetTextureSwapChainLength", r.GetTextureSwapChainLength) &&
        Resolve(library, "ovr_GetTextureSwapChainBufferGL", r.GetTextureSwapChainBufferGL) &&
        Resolve(library, "ovr_GetTextureSwapChainCurrentIndex", r.GetTextureSwapChainCurrentIndex) &&
        Resolve(library, "ovr_CommitTextureSwapChain", r.CommitTextureSwapChain) &&
        Resolve(library, "ovr_CreateMirrorTextureGL", r.CreateMirrorTextureGL) &&
        Resolve(library, "ovr_GetMirrorTextureBufferGL", r.GetMirrorTextureBufferGL) &&
        Resolve(library, "ovr_SetTrackingOriginType", r.SetTrackingOriginType) &&
        Resolve(library, "ovr_GetRenderDesc", r.GetRenderDesc) &&
        Resolve(library, "ovr_GetEyePoses", r.GetEyePoses) &&
        Resolve(library, "ovr_SubmitFrame", r.SubmitFrame) &&
        Resolve(library, "ovr_GetSessionStatus", r.GetSessionStatus) &&
        Resolve(library, "ovr_RecenterTrackingOrigin", r.RecenterTrackingOrigin);
    if (!all) {
        return false;
    }
    // Copied only after every entry point resolved, so g_runtime is never partly filled.
    g_runtime = r;
    g_runtimeLoaded = true;
    return true;
}

void ReportNoSession() {
    platform::ShowMessageBox(L"session is NULL!", MB_OK);
}

void SetTextureParameters(bool renderTarget) {
    // Render targets get plain linear filtering and clamp to the edge. Other textures get
    // mipmapped filtering and repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, renderTarget ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = renderTarget ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

OculusState& State() {
    static OculusState state;
    return state;
}

void SetRuntimeFolder(const std::string& folder) {
    g_runtimeFolder = folder;
    g_runtimeLoaded = false;
}

void SetProcGetter(GLFunctionContext::ProcGetter getter) {
    g_procGetter = std::move(getter);
    // Dropping the context makes the next InitOculusBuffers build a new one from this getter.
    g_functions.reset();
}

EyeDepthBuffer::EyeDepthBuffer(ovrSizei size) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetTextureParameters(true);
    if (Functions().glExtensions[GLFunctionContext::ARB_depth_buffer_float]) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size.w, size.h, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.w, size.h, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
    }
}

EyeColorBuffer::EyeColorBuffer(ovrSession s, bool renderTarget, bool displayable, ovrSizei size,
                               int mipLevels, const unsigned char* data, int /*sampleCount*/)
    : session(s), width(size.w), height(size.h) {
    if (displayable) {
        ovrTextureSwapChainDesc desc{};
        desc.Type = ovrTexture_2D;
        desc.Format = OVR_FORMAT_R8G8B8A8_UNORM_SRGB;
        desc.ArraySize = 1;
        desc.Width = size.w;
        desc.Height = size.h;
        desc.MipLevels = 1;
        desc.SampleCount = 1;
        desc.StaticImage = 0;
        // The chain always has one mip level and one sample, whatever mipLevels and sampleCount
        // say.
        const ovrResult result = g_runtime.CreateTextureSwapChainGL(session, &desc, &chain);
        int length = 0;
        g_runtime.GetTextureSwapChainLength(session, chain, &length);
        if (result >= 0) {
            // Every image of the chain gets the same filtering and wrap, since any of them can be
            // the current one when the buffer is bound.
            for (int i = 0; i < length; ++i) {
                unsigned id = 0;
                g_runtime.GetTextureSwapChainBufferGL(session, chain, i, &id);
                glBindTexture(GL_TEXTURE_2D, id);
                SetTextureParameters(renderTarget);
            }
        } else {
            // With chain null, CurrentTexture falls back to texture, which is still 0 on this
            // path.
            chain = nullptr;
        }
    } else {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        SetTextureParameters(renderTarget);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, size.w, size.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
    // Acts on whichever texture was bound last above.
    if (mipLevels > 1) {
        Functions().glGenerateMipmap(GL_TEXTURE_2D);
    }
    // Each eye buffer has its own framebuffer, and BindAndClear reattaches the current textures to
    // it on every bind.
    Functions().glGenFramebuffers(1, &framebuffer);
}

GLuint EyeColorBuffer::CurrentTexture() const {
    if (chain == nullptr) {
        return texture;
    }
    int index = 0;
    // The runtime's current index selects which chain image this frame draws into.
    g_runtime.GetTextureSwapChainCurrentIndex(session, chain, &index);
    unsigned id = 0;
    g_runtime.GetTextureSwapChainBufferGL(session, chain, index, &id);
    return id;
}

void EyeColorBuffer::BindAndClear(const EyeDepthBuffer& depth) {
    GLFunctionContext& gl = Functions();
    // Looked up on every bind instead of stored, so the colour attachment follows the chain's
    // current index.
    const GLuint color = CurrentTexture();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.texture, 0);
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Matches the sRGB formats used for both the chain and the own texture.
    glEnable(GL_FRAMEBUFFER_SRGB);
}

void EyeColorBuffer::Unbind() {
    GLFunctionContext& gl = Functions();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Detaches colour and depth before the commit, so the framebuffer no longer refers to the
    // chain image handed to the runtime.
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (chain != nullptr) {
        g_runtime.CommitTextureSwapChain(session, chain);
    }
}

bool InitOculusSession() {
    OculusState& s = State();
    // Clearing readiness and the session first means any failure below leaves Ready() false.
    g_buffersReady = false;
    s.session = nullptr;
    if (!LoadRuntime()) {
        ReportNoSession();
        return false;
    }
    g_runtime.Initialize(nullptr);
    // A negative result and a null session both count as failure. The session is reset to null so
    // that InitOculusBuffers refuses afterwards.
    if (g_runtime.Create(&s.session, &s.luid) < 0 || s.session == nullptr) {
        s.session = nullptr;
        ReportNoSession();
        return false;
    }
    s.hmdDesc = g_runtime.GetHmdDesc(s.session);
    // The mirror size is copied once here. The mirror texture and the blit in SubmitOculusFrame
    // both use these copies.
    s.mirrorWidth = GetAppState().mirrorWidth;
    s.mirrorHeight = GetAppState().mirrorHeight;
    s.frameIndex = 0;
    return true;
}

bool InitOculusBuffers() {
    OculusState& s = State();
    g_buffersReady = false;
    if (s.session == nullptr) {
        return false;  // said when the session could not be made
    }
    // Built once and reused by later set-ups, unless SetProcGetter has dropped it.
    if (!g_functions) {
        g_functions = std::make_unique<GLFunctionContext>(g_procGetter);
    }
    GLFunctionContext::SetCurrent(g_functions.get());
    // Init runs on every set-up, not only when the context is first built.
    g_functions->Init();
    GLFunctionContext& gl = *g_functions;
    // Without framebuffers there is nothing to draw the eyes into: as good as no session.
    if (!gl.glBindFramebuffer || !gl.glBlitFramebuffer || !gl.glFramebufferRenderbuffer ||
        !gl.glFramebufferTexture2D || !gl.glGenFramebuffers || !gl.glGenerateMipmap) {
        ReportNoSession();
        return false;
    }
    for (int eye = 0; eye < 2; ++eye) {
        // The texture size the runtime gives for the default field of view at a pixel density of
        // 1.0.
        const ovrSizei size = g_runtime.GetFovTextureSize(s.session, eye, s.hmdDesc.DefaultEyeFov[eye], 1.0f);
        s.eyeColor[eye] = std::make_unique<EyeColorBuffer>(s.session, true, true, size, 1, nullptr, 1);
        // Depth takes the colour buffer's size, so the two attachments of an eye always match.
        s.eyeDepth[eye] =
            std::make_unique<EyeDepthBuffer>(ovrSizei{s.eyeColor[eye]->width, s.eyeColor[eye]->height});
    }
    ovrMirrorTextureDesc mirrorDesc{};
    mirrorDesc.Format = OVR_FORMAT_R8G8B8A8_UNORM_SRGB;
    mirrorDesc.Width = s.mirrorWidth;
    mirrorDesc.Height = s.mirrorHeight;
    g_runtime.CreateMirrorTextureGL(s.session, &mirrorDesc, &s.mirrorTexture);
    unsigned mirror = 0;
    g_runtime.GetMirrorTextureBufferGL(s.session, s.mirrorTexture, &mirror);

    GLint previousRead = 0;
    // The read binding is saved and restored, so building the mirror framebuffer leaves the
    // caller's read framebuffer as it was.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    gl.glGenFramebuffers(1, &s.mirrorFramebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, s.mirrorFramebuffer);
    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mirror, 0);
    // Renderbuffer 0 leaves depth unattached, since the mirror framebuffer is only read for
    // colour.
    gl.glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    // The desktop window does not wait for the display's refresh; where the window system
    // offers no such entry point the window keeps its own swap interval.
    if (gl.wglSwapIntervalEXT != nullptr) {
        gl.wglSwapIntervalEXT(0);
    }
    g_runtime.SetTrackingOriginType(s.session, ovrTrackingOrigin_FloorLevel);
    // Set only at the very end, so every early return leaves Ready() false.
    g_buffersReady = true;
    return true;
}

bool Ready() {
    return g_buffersReady && State().session != nullptr;
}

void BeginOculusFrame() {
    OculusState& s = State();
    GLint window = 0;
    // The framebuffer bound at frame start stands for the window. SubmitOculusFrame blits the
    // mirror back into it.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    s.windowFramebuffer = static_cast<GLuint>(window);
    for (int eye = 0; eye < 2; ++eye) {
        s.hmdToEyeOffset[eye] =
            g_runtime.GetRenderDesc(s.session, eye, s.hmdDesc.DefaultEyeFov[eye]).HmdToEyeOffset;
    }
    // Samples the poses for the current frame index, with each eye offset from the head by its
    // offset. SubmitOculusFrame sends the same poses and sample time with the layer.
    g_runtime.GetEyePoses(s.session, s.frameIndex, 1, s.hmdToEyeOffset, s.eyeRenderPose, &s.sensorSampleTime);
}

void BeginOculusEye(int eye) {
    OculusState& s = State();
    s.eyeColor[eye]->BindAndClear(*s.eyeDepth[eye]);
}

void SetOculusProjection(int eye) {
    // Default clip planes from 0.01 to 10000 scene units.
    SetOculusProjectionNearFar(eye, 0.01f, 10000.0f);
}

void SetOculusProjectionNearFar(int eye, float znear, float zfar) {
    const OculusState& s = State();
    const Matrix4f m = EyeViewProjection(s.hmdDesc.DefaultEyeFov[eye], s.eyeRenderPose[eye], znear, zfar);
    GLfloat columnMajor[16];
    // m.m is row-major while glLoadMatrixf reads column-major, so element (row, col) goes to index
    // 4 * col + row. For example, m.m[3] lands at columnMajor[12].
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            columnMajor[4 * col + row] = m.m[4 * row + col];
        }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glLoadMatrixf(columnMajor);
}

void EndOculusEye(int eye) {
    State().eyeColor[eye]->Unbind();
}

void SubmitOculusFrame() {
    OculusState& s = State();
    GLFunctionContext& gl = Functions();
    ovrLayerEyeFov layer{};
    layer.Header.Type = ovrLayerType_EyeFov;
    // A bottom-left origin matches how OpenGL addresses the eye textures.
    layer.Header.Flags = ovrLayerFlag_TextureOriginAtBottomLeft;
    for (int eye = 0; eye < 2; ++eye) {
        layer.ColorTexture[eye] = s.eyeColor[eye]->chain;
        layer.Viewport[eye] = ovrRecti{{0, 0}, {s.eyeColor[eye]->width, s.eyeColor[eye]->height}};
        layer.Fov[eye] = s.hmdDesc.DefaultEyeFov[eye];
        layer.RenderPose[eye] = s.eyeRenderPose[eye];
    }
    layer.SensorSampleTime = s.sensorSampleTime;
    const ovrLayerHeader* layers = &layer.Header;
    // Uses the same frame index that BeginOculusFrame passed to GetEyePoses. This is why the index
    // only advances at the end of this function.
    g_runtime.SubmitFrame(s.session, s.frameIndex, nullptr, &layers, 1);

    ovrSessionStatus status{};
    g_runtime.GetSessionStatus(s.session, &status);
    if (status.ShouldRecenter) {
        g_runtime.RecenterTrackingOrigin(s.session);
    }

    // The mirror into the window, turned upside down on the way.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, s.mirrorFramebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.windowFramebuffer);
    // Source rows run from mirrorHeight down to 0 while destination rows run upward, which flips
    // the image. For example, source row 0 lands at the window's top row.
    gl.glBlitFramebuffer(0, s.mirrorHeight, s.mirrorWidth, 0, 0, 0, s.mirrorWidth, s.mirrorHeight,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Restores the window as the read framebuffer; the draw binding is already the window.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, s.windowFramebuffer);
    // Advanced last, so the next BeginOculusFrame samples poses for the next index.
    s.frameIndex += 1;
}

}  // namespace oculus
