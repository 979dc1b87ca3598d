/*
 * Loads the runtime's entry points from the library handed in by SetRuntimeLibrary and the
 * framebuffer functions from the proc getter or the current Qt context, keeping them in file-level
 * globals beside the State() singleton. OpenVR_Init must run first: it records the window
 * framebuffer, starts the runtime, caches IVRSystem, reads both eyes' matrices, builds two eye
 * framebuffers and checks for the compositor. Each init failure sets system back to null, which
 * the pose, controller and redraw entry points test. Per frame, OpenVR_UpdateHMDMatrixPose waits
 * for fresh poses and inverts the head pose. OpenVR_StartFrame then sends drawing into one eye's
 * framebuffer, and OpenVR_EndFrame brings back the window, shows that eye's picture and submits
 * it.
 */
#include "OpenVROutput.h"

#include <dlfcn.h>

#include <QOpenGLContext>
#include <cstdio>
#include <string>

#include "MessageBox.h"

namespace openvr {

namespace {

// Handle set by SetRuntimeLibrary; while it is null, LoadRuntimeEntryPoints fails before calling
// dlsym.
void* g_library = nullptr;
// When set, this alone supplies the framebuffer entry points and the Qt context is not asked.
ProcGetter g_procGetter;

// Filled by dlsym; OpenVR_Init goes on only when all six were found.
struct RuntimeEntryPoints {
    VR_InitInternal_t InitInternal = nullptr;
    VR_ShutdownInternal_t ShutdownInternal = nullptr;
    VR_IsInterfaceVersionValid_t IsInterfaceVersionValid = nullptr;
    VR_GetGenericInterface_t GetGenericInterface = nullptr;
    VR_GetInitToken_t GetInitToken = nullptr;
    VR_GetVRInitErrorAsEnglishDescription_t GetErrorDescription = nullptr;
};
RuntimeEntryPoints g_vr;

// The interfaces by version name, cached while the runtime's init token stays the same.
struct InterfaceCache {
    // The init token these pointers belong to; CheckToken drops both pointers when the runtime
    // reports another token.
    uint32_t token = 0;
    vr::IVRSystem* system = nullptr;
    vr::IVRCompositor* compositor = nullptr;
};
InterfaceCache g_cache;

// The framebuffer entry points beyond OpenGL 1.1.
struct FramebufferFunctions {
    void (*BindFramebuffer)(GLenum, GLuint) = nullptr;
    GLenum (*CheckFramebufferStatus)(GLenum) = nullptr;
    void (*DeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void (*FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    void (*GenFramebuffers)(GLsizei, GLuint*) = nullptr;
    void (*GenRenderbuffers)(GLsizei, GLuint*) = nullptr;
    void (*BindRenderbuffer)(GLenum, GLuint) = nullptr;
    void (*FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint) = nullptr;
    void (*RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei) = nullptr;
    // OpenVR_Init stops unless all nine were found, so later code calls them unchecked, apart from
    // the BindFramebuffer tests in the frame and redraw entry points.
    bool Complete() const {
        return BindFramebuffer && CheckFramebufferStatus && DeleteFramebuffers && FramebufferTexture2D &&
               GenFramebuffers && GenRenderbuffers && BindRenderbuffer && FramebufferRenderbuffer &&
               RenderbufferStorage;
    }
};
FramebufferFunctions g_fb;

// Casts a raw symbol address to the slot's function pointer type; a null address leaves the slot
// null.
template <class T>
void Take(T& slot, void* address) {
    slot = reinterpret_cast<T>(address);
}

// With no getter set, this needs the OpenGL context current, since a null context gives every slot
// null.
void LoadFramebufferEntryPoints() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    auto get = [context](const char* name) {
        if (g_procGetter) {
            return g_procGetter(name);
        }
        return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
    };
    Take(g_fb.BindFramebuffer, get("glBindFramebuffer"));
    Take(g_fb.CheckFramebufferStatus, get("glCheckFramebufferStatus"));
    Take(g_fb.DeleteFramebuffers, get("glDeleteFramebuffers"));
    Take(g_fb.FramebufferTexture2D, get("glFramebufferTexture2D"));
    Take(g_fb.GenFramebuffers, get("glGenFramebuffers"));
    Take(g_fb.GenRenderbuffers, get("glGenRenderbuffers"));
    Take(g_fb.BindRenderbuffer, get("glBindRenderbuffer"));
    Take(g_fb.FramebufferRenderbuffer, get("glFramebufferRenderbuffer"));
    Take(g_fb.RenderbufferStorage, get("glRenderbufferStorage"));
}

// Each call overwrites all six slots, so one missing symbol nulls its slot even if an earlier load
// found it.
bool LoadRuntimeEntryPoints() {
    if (g_library == nullptr) {
        return false;
    }
    Take(g_vr.InitInternal, ::dlsym(g_library, "VR_InitInternal"));
    Take(g_vr.ShutdownInternal, ::dlsym(g_library, "VR_ShutdownInternal"));
    Take(g_vr.IsInterfaceVersionValid, ::dlsym(g_library, "VR_IsInterfaceVersionValid"));
    Take(g_vr.GetGenericInterface, ::dlsym(g_library, "VR_GetGenericInterface"));
    Take(g_vr.GetInitToken, ::dlsym(g_library, "VR_GetInitToken"));
    Take(g_vr.GetErrorDescription, ::dlsym(g_library, "VR_GetVRInitErrorAsEnglishDescription"));
    return g_vr.InitInternal && g_vr.ShutdownInternal && g_vr.IsInterfaceVersionValid &&
           g_vr.GetGenericInterface && g_vr.GetInitToken && g_vr.GetErrorDescription;
}

// For example, with 3 cached and the runtime now reporting 4, the cache becomes {4, null, null}
// and both interfaces are fetched again on next use.
void CheckToken() {
    if (g_vr.GetInitToken && g_vr.GetInitToken() != g_cache.token) {
        g_cache = InterfaceCache{g_vr.GetInitToken()};
    }
}

vr::IVRSystem* GetVRSystem() {
    CheckToken();
    // The error code is not read; a null result stays uncached and is asked for again on the next
    // call.
    if (!g_cache.system && g_vr.GetGenericInterface) {
        vr::EVRInitError error = vr::VRInitError_None;
        g_cache.system = static_cast<vr::IVRSystem*>(g_vr.GetGenericInterface(vr::IVRSystem_Version, &error));
    }
    return g_cache.system;
}

vr::IVRCompositor* GetVRCompositor() {
    // Until OpenVR_Init has stored a system, the compositor is never fetched.
    if (State().system == nullptr) {
        return nullptr;
    }
    CheckToken();
    if (!g_cache.compositor && g_vr.GetGenericInterface) {
        vr::EVRInitError error = vr::VRInitError_None;
        g_cache.compositor =
            static_cast<vr::IVRCompositor*>(g_vr.GetGenericInterface(vr::IVRCompositor_Version, &error));
    }
    return g_cache.compositor;
}

void ReportInitFailure(const char* description) {
    // Bounded, whatever the runtime's description holds.
    char text[1000];
    // snprintf cuts the text at 999 characters plus the terminator; a null description prints as
    // empty.
    std::snprintf(text, sizeof text, "Unable to init VR runtime: %s", description ? description : "");
    const std::string narrow(text);
    // Each byte is widened to one wchar_t for the message box.
    platform::ShowMessageBox(std::wstring(narrow.begin(), narrow.end()), MB_OK);
}

FloatMatrix4 GetEyeProjection(int eye) {
    OpenVRState& s = State();
    if (!s.system) {
        return FloatMatrix4();
    }
    // Near and far clip distances 0.01 and 10000 are fixed here and read once at init.
    const vr::HmdMatrix44_t p =
        s.system->GetProjectionMatrix(static_cast<vr::EVREye>(eye), 0.01f, 10000.0f, vr::API_OpenGL);
    FloatMatrix4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Transposes row-major into column-major: p.m[2][3] lands at index 3 * 4 + 2 = 14.
            r.m[col * 4 + row] = p.m[row][col];
        }
    }
    return r;
}

FloatMatrix4 GetEyeToHeadInverse(int eye) {
    OpenVRState& s = State();
    if (!s.system) {
        return FloatMatrix4();
    }
    // Inverting the eye-to-head transform gives the matrix that takes head space into eye space.
    FloatMatrix4 r = Matrix34ToFloatMatrix4(s.system->GetEyeToHeadTransform(static_cast<vr::EVREye>(eye)));
    r.Invert();
    return r;
}

void SetupEyeCameras() {
    OpenVRState& s = State();
    // Both eyes' matrices are read only at init, not refreshed per frame.
    for (int eye = 0; eye < 2; ++eye) {
        s.eyeProjection[eye] = GetEyeProjection(eye);
        s.eyeToHeadInverse[eye] = GetEyeToHeadInverse(eye);
    }
}

// Returns whether the framebuffer is complete; an incomplete one is left bound.
bool CreateEyeFramebuffer(int width, int height, EyeFramebuffer& target) {
    // Depth renderbuffer first, then a colour texture, both at the same size, then the status
    // check; on failure the new names stay in target.
    g_fb.GenFramebuffers(1, &target.framebuffer);
    g_fb.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    g_fb.GenRenderbuffers(1, &target.depthRenderbuffer);
    g_fb.BindRenderbuffer(GL_RENDERBUFFER, target.depthRenderbuffer);
    g_fb.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    g_fb.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                 target.depthRenderbuffer);
    glGenTextures(1, &target.colorTexture);
    glBindTexture(GL_TEXTURE_2D, target.colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Only level 0 exists; the linear filter and max level 0 make the texture complete without
    // mipmaps, so EndFrame can sample it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    g_fb.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colorTexture, 0);
    if (g_fb.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return false;
    }
    // The window framebuffer goes back only on success.
    g_fb.BindFramebuffer(GL_FRAMEBUFFER, State().windowFramebuffer);
    return true;
}

bool SetupEyeFramebuffers() {
    OpenVRState& s = State();
    // Both eyes get the runtime's recommended size; system must already be non-null, which
    // OpenVR_Init ensures first.
    s.system->GetRecommendedRenderTargetSize(&s.renderWidth, &s.renderHeight);
    const int w = static_cast<int>(s.renderWidth);
    const int h = static_cast<int>(s.renderHeight);
    const bool left = CreateEyeFramebuffer(w, h, s.leftEye);
    // The right eye is built only when the left one succeeded.
    const bool right = left && CreateEyeFramebuffer(w, h, s.rightEye);
    return left && right;
}

const EyeFramebuffer* EyeTarget(int eye) {
    OpenVRState& s = State();
    // Callers skip binding and submission for the null returned on eyes other than 0 and 1.
    return eye == 0 ? &s.leftEye : eye == 1 ? &s.rightEye : nullptr;
}

void ToDoubles(const FloatMatrix4& m, double out[16]) {
    for (int i = 0; i < 16; ++i) {
        out[i] = m.m[i];
    }
}

void SubmitEye(int eye) {
    vr::IVRCompositor* compositor = GetVRCompositor();
    const EyeFramebuffer* target = EyeTarget(eye);
    if (compositor && target) {
        // The OpenGL texture name is passed as a pointer-sized integer; null bounds submit the
        // whole texture.
        const vr::Texture_t texture{reinterpret_cast<void*>(static_cast<uintptr_t>(target->colorTexture)),
                                    vr::TextureType_OpenGL, vr::ColorSpace_Gamma};
        compositor->Submit(static_cast<vr::EVREye>(eye), &texture, nullptr, vr::Submit_Default);
    }
}

// Transforms (x, y, z, 1) by a column-major matrix.
void Transform(const FloatMatrix4& m, float x, float y, float z, float out[3]) {
    for (int r = 0; r < 3; ++r) {
        // For example, the identity with translation (1, 2, 3) maps (0, 0, 0) to (1, 2, 3).
        out[r] = m.m[r] * x + m.m[4 + r] * y + m.m[8 + r] * z + m.m[12 + r];
    }
}

bool IsTrackedController(vr::IVRSystem* system, uint32_t i) {
    // A valid pose means WaitGetPoses refreshed deviceMatrices[i] this frame.
    return system->IsTrackedDeviceConnected(i) &&
           system->GetTrackedDeviceClass(i) == vr::TrackedDeviceClass_Controller &&
           State().poses[i].bPoseIsValid;
}

// Requires a non-null system. Per controller it draws three 5 cm axis lines in red, green and
// blue, then a beam from 0.02 to 39 along its -z axis.
void DrawControllerAxes() {
    OpenVRState& s = State();
    if (s.system->IsInputFocusCapturedByAnotherProcess()) {
        return;
    }
    glBegin(GL_LINES);
    // Index 0 is the headset, so the scan starts at 1.
    for (uint32_t i = 1; i < vr::k_unMaxTrackedDeviceCount; ++i) {
        if (!IsTrackedController(s.system, i)) {
            continue;
        }
        const FloatMatrix4& m = s.deviceMatrices[i];
        float origin[3], end[3];
        Transform(m, 0, 0, 0, origin);
        for (int axis = 0; axis < 3; ++axis) {
            const float v[3] = {axis == 0 ? 0.05f : 0.0f, axis == 1 ? 0.05f : 0.0f, axis == 2 ? 0.05f : 0.0f};
            Transform(m, v[0], v[1], v[2], end);
            glColor3f(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
            glVertex3fv(origin);
            glVertex3fv(end);
        }
        Transform(m, 0, 0, -0.02f, origin);
        Transform(m, 0, 0, -39.0f, end);
        glColor3f(0.92f, 0.92f, 0.71f);
        glVertex3fv(origin);
        glVertex3fv(end);
    }
    glEnd();
}

// The projection stays identity and the modelview carries the full eye view-projection, so
// vertices go straight to clip space; depth testing is off, so drawing order decides what shows.
void RenderTestEye(int eye) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(GetEyeViewProjection(eye).m);
    DrawControllerAxes();
    glDisable(GL_LIGHTING);
    glBegin(GL_POLYGON);
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0);
    glColor3f(0, 1, 0);
    glVertex3f(1, 0, 0);
    glColor3f(0, 0, 1);
    glVertex3f(0, 1, 0);
    glEnd();
}

// Covers x0 to x1 at full height -1 to 1 with texture coordinates 0 to 1 both ways.
void DrawTexturedQuad(float x0, float x1) {
    glBegin(GL_POLYGON);
    glTexCoord2f(0, 0);
    glVertex3f(x0, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(x1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(x1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(x0, 1, 0);
    glEnd();
}

}  // namespace

OpenVRState& State() {
    // Created on first use and kept for the whole run.
    static OpenVRState state;
    return state;
}

void SetRuntimeLibrary(void* library) {
    g_library = library;
}

void SetProcGetter(ProcGetter getter) {
    g_procGetter = std::move(getter);
}

void Reset() {
    // Only state and the interface cache are cleared; entry points, library and getter stay
    // loaded.
    State() = OpenVRState();
    g_cache = InterfaceCache();
}

FloatMatrix4 Matrix34ToFloatMatrix4(const vr::HmdMatrix34_t& m) {
    FloatMatrix4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 3; ++row) {
            // Copies the 12 elements column-major, so m.m[0][3], the x translation, lands at index
            // 12.
            r.m[col * 4 + row] = m.m[row][col];
        }
    }
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

FloatMatrix4 GetEyeViewProjection(int eye) {
    if (eye != 0 && eye != 1) {
        return FloatMatrix4();
    }
    const OpenVRState& s = State();
    // A world point goes through hmdMatrix (world to head) first, then head to eye, then the
    // projection.
    return s.eyeProjection[eye].Multiply(s.eyeToHeadInverse[eye]).Multiply(s.hmdMatrix);
}

}  // namespace openvr

using namespace openvr;

extern "C" __attribute__((visibility("default"))) uint64_t OpenVR_Init() {
    OpenVRState& s = State();
    GLint window = 0;
    // Recorded before anything binds an eye framebuffer, so every later rebind returns to the
    // window.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    s.windowFramebuffer = static_cast<GLuint>(window);
    LoadFramebufferEntryPoints();
    if (!LoadRuntimeEntryPoints()) {
        s.system = nullptr;
        ReportInitFailure("the runtime library lacks its entry points");
        return 0;
    }
    vr::EVRInitError error = vr::VRInitError_None;
    // The cache starts with the token InitInternal returned, so GetVRSystem keeps it unless the
    // runtime reports another.
    g_cache = InterfaceCache{g_vr.InitInternal(&error, vr::VRApplication_Scene)};
    if (error == vr::VRInitError_None) {
        if (g_vr.IsInterfaceVersionValid(vr::IVRSystem_Version)) {
            s.system = GetVRSystem();
        } else {
            g_vr.ShutdownInternal();
            error = vr::VRInitError_Init_InterfaceNotFound;
        }
    }
    // A null system with no error also lands here, showing the description of the no-error code.
    if (error != vr::VRInitError_None || s.system == nullptr) {
        s.system = nullptr;
        ReportInitFailure(g_vr.GetErrorDescription(error));
        return 0;
    }
    // Without framebuffers there is nothing to render the eyes into.
    if (!g_fb.Complete()) {
        s.system = nullptr;
        ReportInitFailure("OpenGL framebuffer objects are not available");
        return 0;
    }
    SetupEyeCameras();
    if (!SetupEyeFramebuffers()) {
        // A failed creation leaves the incomplete framebuffer bound, so the window is bound again
        // here.
        g_fb.BindFramebuffer(GL_FRAMEBUFFER, s.windowFramebuffer);
        s.system = nullptr;
        ReportInitFailure("the eye framebuffers cannot be completed");
        return 0;
    }
    if (GetVRCompositor() == nullptr) {
        s.system = nullptr;
        platform::ShowMessageBox(L"VRCompositor error", MB_OK);
        return 0;
    }
    // For example, 1512 x 1680 returns 1512 | (1680 << 32).
    return static_cast<uint64_t>(s.renderWidth) | (static_cast<uint64_t>(s.renderHeight) << 32);
}

extern "C" __attribute__((visibility("default"))) int OpenVR_StartFrame(int eye) {
    OpenVRState& s = State();
    // The window's viewport is saved for OpenVR_EndFrame to restore.
    glGetIntegerv(GL_VIEWPORT, s.savedViewport);
    // For an eye other than 0 or 1 nothing is rebound, yet the clear below still hits whatever
    // framebuffer is bound.
    if (const EyeFramebuffer* target = EyeTarget(eye); target && g_fb.BindFramebuffer) {
        g_fb.BindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    }
    glViewport(0, 0, static_cast<GLsizei>(s.renderWidth), static_cast<GLsizei>(s.renderHeight));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return 0;
}

// Must follow OpenVR_StartFrame for the same eye, whose saved viewport it restores; the window
// then mirrors the eye through a full-viewport quad under an orthographic -1 to 1 projection
// before the eye is submitted.
extern "C" __attribute__((visibility("default"))) int OpenVR_EndFrame(int eye) {
    OpenVRState& s = State();
    if (g_fb.BindFramebuffer) {
        g_fb.BindFramebuffer(GL_FRAMEBUFFER, s.windowFramebuffer);
    }
    glViewport(s.savedViewport[0], s.savedViewport[1], s.savedViewport[2], s.savedViewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The scene may have left lighting on; the eye's picture is shown as it is.
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    if (const EyeFramebuffer* target = EyeTarget(eye)) {
        glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    }
    DrawTexturedQuad(-1, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    SubmitEye(eye);
    return 0;
}

// The window framebuffer is recorded again each frame for the eye passes to return to.
extern "C" __attribute__((visibility("default"))) void OpenVR_UpdateHMDMatrixPose() {
    OpenVRState& s = State();
    GLint window = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    s.windowFramebuffer = static_cast<GLuint>(window);
    vr::IVRCompositor* compositor = GetVRCompositor();
    if (!s.system || !compositor) {
        return;
    }
    // WaitGetPoses blocks until the compositor hands out this frame's poses.
    compositor->WaitGetPoses(s.poses, vr::k_unMaxTrackedDeviceCount, nullptr, 0);
    for (uint32_t i = 0; i < vr::k_unMaxTrackedDeviceCount; ++i) {
        if (s.poses[i].bPoseIsValid) {
            // A device with no valid pose keeps its last matrix.
            s.deviceMatrices[i] = Matrix34ToFloatMatrix4(s.poses[i].mDeviceToAbsoluteTracking);
        }
    }
    if (s.poses[vr::k_unTrackedDeviceIndex_Hmd].bPoseIsValid) {
        s.hmdMatrix = s.deviceMatrices[vr::k_unTrackedDeviceIndex_Hmd];
        // Inverted so that hmdMatrix maps world space into head space.
        s.hmdMatrix.Invert();
    }
}

extern "C" __attribute__((visibility("default"))) double* OpenVR_GetEyeProjectionMatrix(int eye) {
    OpenVRState& s = State();
    // The same buffer on every call; eyes other than 0 and 1 get a default-constructed matrix.
    ToDoubles((eye == 0 || eye == 1) ? s.eyeProjection[eye] : FloatMatrix4(), s.projectionResult);
    return s.projectionResult;
}

extern "C" __attribute__((visibility("default"))) double* OpenVR_GetHmdInverseMatrix(int eye) {
    OpenVRState& s = State();
    // Head-to-eye times world-to-head gives each eye's view matrix without the projection.
    ToDoubles((eye == 0 || eye == 1) ? s.eyeToHeadInverse[eye].Multiply(s.hmdMatrix) : FloatMatrix4(),
              s.hmdInverseResult);
    return s.hmdInverseResult;
}

// Returns 0 before a successful init and -1 when focus is elsewhere, writing nothing in either
// case; otherwise entries follow device order, the second one using matrices 16 to 31 and axes 5
// to 9.
extern "C" __attribute__((visibility("default"))) int OpenVR_GetControlerMatrix(
    uint32_t* indices, double* matrices, uint32_t* packetNumbers, uint64_t* pressed, uint64_t* touched,
    float* axisX, float* axisY) {
    OpenVRState& s = State();
    if (!s.system) {
        return 0;
    }
    if (s.system->IsInputFocusCapturedByAnotherProcess()) {
        return -1;
    }
    int count = 0;
    for (uint32_t i = 1; i < vr::k_unMaxTrackedDeviceCount; ++i) {
        if (!IsTrackedController(s.system, i)) {
            continue;
        }
        // Zero-filled first; the result of GetControllerState is not checked.
        vr::VRControllerState_t state{};
        s.system->GetControllerState(i, &state, sizeof state);
        indices[count] = i;
        ToDoubles(s.deviceMatrices[i], matrices + 16 * count);
        packetNumbers[count] = state.unPacketNum;
        pressed[count] = state.ulButtonPressed;
        touched[count] = state.ulButtonTouched;
        for (int k = 0; k < 5; ++k) {
            axisX[5 * count + k] = state.rAxis[k].x;
            axisY[5 * count + k] = state.rAxis[k].y;
        }
        ++count;
    }
    return count;
}

// A standalone test path that draws the test picture into both eyes, shows them side by side and
// submits both; the poses are fetched last, so each picture uses the previous call's poses.
extern "C" __attribute__((visibility("default"))) int VRredraw() {
    OpenVRState& s = State();
    if (s.system && g_fb.BindFramebuffer) {
        glClearColor(0, 0, 0, 1);
        for (int eye = 0; eye < 2; ++eye) {
            // EyeTarget is never null for 0 and 1.
            g_fb.BindFramebuffer(GL_FRAMEBUFFER, EyeTarget(eye)->framebuffer);
            glViewport(0, 0, static_cast<GLsizei>(s.renderWidth), static_cast<GLsizei>(s.renderHeight));
            RenderTestEye(eye);
            g_fb.BindFramebuffer(GL_FRAMEBUFFER, s.windowFramebuffer);
        }
        // With identity matrices the left eye fills x -1 to 0 and the right eye fills 0 to 1.
        glViewport(0, 0, 640, 320);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, s.leftEye.colorTexture);
        DrawTexturedQuad(-1, 0);
        glBindTexture(GL_TEXTURE_2D, s.rightEye.colorTexture);
        DrawTexturedQuad(0, 1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        SubmitEye(0);
        SubmitEye(1);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    OpenVR_UpdateHMDMatrixPose();
    return 0;
}
