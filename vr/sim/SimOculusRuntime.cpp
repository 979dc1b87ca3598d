// A simulated Oculus runtime: the entry points the viewer's Oculus output calls, with a
// scripted headset, real GL textures in the caller's context and a call log.
#include "SimOculusRuntime.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "OculusApi.h"

// extern "C" keeps the names unmangled and default visibility exports them, so the program's
// loader and a test's dlsym find them by the runtime's own names.
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One swap chain, whose handle is the Chain's address: current is the texture the caller renders
// into next, lastCommitted the GL name published by the latest commit (0 before any).
struct Chain {
    std::vector<GLuint> textures;
    int current = 0;
    GLuint lastCommitted = 0;
};

// The default head: turned 10 degrees about y, standing at (0, 1.6, 0).
constexpr float kHalfTurn = 5.0f * 3.14159265f / 180.0f;

// All scripted state, shared by the entry points and the test hooks; simovr_Reset replaces it
// wholesale, so a new field's default belongs here.
struct Sim {
    bool sessionOpen = false;
    // Name of the entry point that should fail; empty matches no entry point.
    std::string failing;
    // A unit quaternion holds the sine and cosine of half the angle, hence kHalfTurn for the
    // 10-degree turn.
    ovrQuatf headOrientation{0, std::sin(kHalfTurn), 0, std::cos(kHalfTurn)};
    ovrVector3f headPosition{0, 1.6f, 0};
    float eyeHalfDistance = 0.032f;
    bool recenterRequested = false;
    std::string log;
    // Owned raw pointers in creation order; simovr_LastCommittedTexture reads the index as the
    // eye, so the first chain created counts as eye 0.
    std::vector<Chain*> chains;
    GLuint mirrorTexture = 0;
    int mirrorWidth = 0;
    int mirrorHeight = 0;
};

// Function-local static built on first use, so every entry point sees the same instance whatever
// the order of static initialisation.
Sim& S() {
    static Sim sim;
    return sim;
}

// Only its address is used, as the one session handle; a handle is valid exactly when it compares
// equal to that address.
int g_sessionToken;

ovrSession SessionHandle() {
    return reinterpret_cast<ovrSession>(&g_sessionToken);
}

// Exact string match against the name set by simovr_FailCall; only entry points that ask with
// their own name can fail.
bool Fails(const char* function) {
    return S().failing == function;
}

void Log(const std::string& line) {
    S().log += line;
    S().log += '\n';
}

// Fields in ovrFovPort order: up, down, left, right tangents.
ovrFovPort EyeFov(int eye) {
    return eye == 0 ? ovrFovPort{1.0f, 1.0f, 1.2f, 0.8f} : ovrFovPort{1.0f, 1.0f, 0.8f, 1.2f};
}

// With the default head the left offset (-0.032, 0, 0) becomes about (-0.0315, 0, 0.0056): x
// scaled by cos 10°, z gaining 0.032 sin 10°.
ovrVector3f Rotate(const ovrQuatf& q, const ovrVector3f& v) {
    // v + 2 w (u x v) + 2 u x (u x v), u the vector part.
    const float ux = q.x, uy = q.y, uz = q.z, w = q.w;
    const float cx = uy * v.z - uz * v.y, cy = uz * v.x - ux * v.z, cz = ux * v.y - uy * v.x;
    const float ccx = uy * cz - uz * cy, ccy = uz * cx - ux * cz, ccz = ux * cy - uy * cx;
    return {v.x + 2 * (w * cx + ccx), v.y + 2 * (w * cy + ccy), v.z + 2 * (w * cz + ccz)};
}

// Creates the texture in whatever context is current and leaves it bound; null pixels leave its
// contents undefined.
GLuint NewTexture(int width, int height, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return id;
}

// The mirror's lowest rows keep a band of pure blue; above it the eyes are copied side by
// side, top row first as the real runtime's mirror holds them.
int MirrorBand(int height) {
    // Integer division: a 200-row mirror gets 25 band rows; under 8 rows there is no band.
    return height / 8;
}

// Copies the committed eye images into the mirror, in the caller's context; the caller's
// framebuffer bindings are restored.
void ComposeMirror(const ovrLayerEyeFov& layer) {
    using Bind_t = void (*)(GLenum, GLuint);
    using Gen_t = void (*)(GLsizei, GLuint*);
    using Delete_t = void (*)(GLsizei, const GLuint*);
    using Attach_t = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
    using Blit_t = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    // The framebuffer-object functions are fetched through GLX on each call, so only core GL and
    // GLX symbols are linked.
    auto proc = [](const char* name) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)); };
    auto bind = reinterpret_cast<Bind_t>(proc("glBindFramebuffer"));
    auto gen = reinterpret_cast<Gen_t>(proc("glGenFramebuffers"));
    auto del = reinterpret_cast<Delete_t>(proc("glDeleteFramebuffers"));
    auto attach = reinterpret_cast<Attach_t>(proc("glFramebufferTexture2D"));
    auto blit = reinterpret_cast<Blit_t>(proc("glBlitFramebuffer"));
    Sim& s = S();
    // If any is missing, or no mirror texture exists yet, the mirror keeps its previous contents.
    if (!bind || !gen || !del || !attach || !blit || s.mirrorTexture == 0) {
        return;
    }
    // Saved so the caller's framebuffer state is the same after the submit.
    GLint oldRead = 0, oldDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &oldDraw);
    GLuint fbo[2];
    // fbo[0] reads each eye's committed texture, fbo[1] draws into the mirror; the draw attachment
    // serves both eyes.
    gen(2, fbo);
    bind(GL_DRAW_FRAMEBUFFER, fbo[1]);
    attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.mirrorTexture, 0);
    const int band = MirrorBand(s.mirrorHeight);
    for (int eye = 0; eye < 2; ++eye) {
        auto* chain = reinterpret_cast<Chain*>(layer.ColorTexture[eye]);
        // A null chain, or one never committed, leaves that eye's half of the mirror as it was.
        if (!chain || chain->lastCommitted == 0)
            continue;
        // The copied region starts at the texture's origin and has the viewport's size.
        const ovrSizei size = layer.Viewport[eye].Size;
        bind(GL_READ_FRAMEBUFFER, fbo[0]);
        attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, chain->lastCommitted, 0);
        // A 400-wide mirror gives the left eye columns 0 to 200 and the right eye 200 to 400;
        // GL_LINEAR smooths the scaling into that half.
        const int x0 = eye * s.mirrorWidth / 2;
        const int x1 = (eye + 1) * s.mirrorWidth / 2;
        // Upside down: the eye image's top row to the mirror's first row above the band.
        blit(0, 0, size.w, size.h, x0, s.mirrorHeight, x1, band, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // Bindings are restored before the delete, so deleting the temporary framebuffers cannot reset
    // the caller's bindings to 0.
    bind(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldRead));
    bind(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(oldDraw));
    del(2, fbo);
}

}  // namespace

// Chains are deleted first because assigning a fresh Sim only drops their pointers; the new Sim
// restores every default, including the head and an empty log.
SIM_EXPORT void simovr_Reset() {
    Sim& s = S();
    for (Chain* chain : s.chains) delete chain;
    s = Sim();
}

SIM_EXPORT void simovr_FailCall(const char* function) {
    // Null clears the failure; one entry point at most fails at a time.
    S().failing = function ? function : "";
}

// Stored as given; ovr_GetEyePoses rotates the eye offsets with it, which keeps their length only
// for a unit quaternion.
SIM_EXPORT void simovr_SetHeadPose(float qx, float qy, float qz, float qw, float px, float py, float pz) {
    S().headOrientation = {qx, qy, qz, qw};
    S().headPosition = {px, py, pz};
}

SIM_EXPORT void simovr_SetEyeOffset(float halfDistance) {
    S().eyeHalfDistance = halfDistance;
}

// Stays set until ovr_RecenterTrackingOrigin clears it, so every session status until then asks
// for a recentre.
SIM_EXPORT void simovr_RequestRecenter() {
    S().recenterRequested = true;
}

// Points into the log string, which the next logged call or a reset can reallocate; callers that
// keep it should copy it.
SIM_EXPORT const char* simovr_CallLog() {
    return S().log.c_str();
}

// Out of range, including before any chain exists, gives 0.
SIM_EXPORT unsigned simovr_LastCommittedTexture(int eye) {
    const Sim& s = S();
    return eye >= 0 && static_cast<size_t>(eye) < s.chains.size() ? s.chains[eye]->lastCommitted : 0;
}

// Both are 0 until a mirror texture is created.
SIM_EXPORT void simovr_MirrorSize(int* width, int* height) {
    *width = S().mirrorWidth;
    *height = S().mirrorHeight;
}

SIM_EXPORT ovrResult ovr_Initialize(const void* /*params*/) {
    Log("ovr_Initialize");
    return ovrSuccess;
}

SIM_EXPORT ovrResult ovr_Create(ovrSession* session, ovrGraphicsLuid* luid) {
    Log("ovr_Create");
    // Scripted failure: the session stays closed and the caller gets a null handle.
    if (Fails("ovr_Create")) {
        *session = nullptr;
        return ovrError_NoHmd;
    }
    // Zero LUID; every successful call hands out the same session address.
    std::memset(luid, 0, sizeof *luid);
    S().sessionOpen = true;
    *session = SessionHandle();
    return ovrSuccess;
}

SIM_EXPORT ovrHmdDesc ovr_GetHmdDesc(ovrSession session) {
    Log("ovr_GetHmdDesc");
    ovrHmdDesc desc{};
    // A foreign handle gets a value-initialised description.
    if (session != SessionHandle()) {
        return desc;
    }
    desc.Type = 14;
    std::strcpy(desc.ProductName, "Orbiscope simulated headset");
    std::strcpy(desc.Manufacturer, "Orbiscope");
    for (int eye = 0; eye < 2; ++eye) {
        desc.DefaultEyeFov[eye] = EyeFov(eye);
        desc.MaxEyeFov[eye] = EyeFov(eye);
    }
    desc.Resolution = {400, 200};
    desc.DisplayRefreshRate = 90.0f;
    return desc;
}

SIM_EXPORT ovrSizei ovr_GetFovTextureSize(ovrSession /*session*/, int eye, ovrFovPort fov,
                                          float pixelsPerDisplayPixel) {
    Log("ovr_GetFovTextureSize " + std::to_string(eye));
    // The left eye at density 1.0: width (1.2 + 0.8) * 100 = 200, height (1 + 1) * 100 = 200, each
    // rounded to nearest.
    const float scale = 100.0f * pixelsPerDisplayPixel;
    return ovrSizei{static_cast<int>(std::lround((fov.LeftTan + fov.RightTan) * scale)),
                    static_cast<int>(std::lround((fov.UpTan + fov.DownTan) * scale))};
}

SIM_EXPORT ovrResult ovr_CreateTextureSwapChainGL(ovrSession session, const ovrTextureSwapChainDesc* desc,
                                                  ovrTextureSwapChain* chain) {
    Log("ovr_CreateTextureSwapChainGL " + std::to_string(desc->Width) + "x" + std::to_string(desc->Height));
    // A scripted failure, a foreign session or a non-positive size each yield a null chain and an
    // invalid-parameter error.
    if (Fails("ovr_CreateTextureSwapChainGL") || session != SessionHandle() || desc->Width <= 0 ||
        desc->Height <= 0) {
        *chain = nullptr;
        return ovrError_InvalidParameter;
    }
    auto* c = new Chain;
    for (int i = 0; i < 3; ++i) {
        c->textures.push_back(NewTexture(desc->Width, desc->Height, nullptr));
    }
    // Registered so simovr_Reset frees it and simovr_LastCommittedTexture finds it by index.
    S().chains.push_back(c);
    *chain = reinterpret_cast<ovrTextureSwapChain>(c);
    return ovrSuccess;
}

SIM_EXPORT ovrResult ovr_GetTextureSwapChainLength(ovrSession /*session*/, ovrTextureSwapChain chain,
                                                   int* length) {
    *length = chain ? static_cast<int>(reinterpret_cast<Chain*>(chain)->textures.size()) : 0;
    return chain ? ovrSuccess : ovrError_InvalidParameter;
}

SIM_EXPORT ovrResult ovr_GetTextureSwapChainBufferGL(ovrSession /*session*/, ovrTextureSwapChain chain,
                                                     int index, unsigned* texture) {
    auto* c = reinterpret_cast<Chain*>(chain);
    // Out-of-range indexes write 0, so the caller never keeps a stale name.
    if (!c || index < 0 || static_cast<size_t>(index) >= c->textures.size()) {
        *texture = 0;
        return ovrError_InvalidParameter;
    }
    *texture = c->textures[index];
    return ovrSuccess;
}

SIM_EXPORT ovrResult ovr_GetTextureSwapChainCurrentIndex(ovrSession /*session*/, ovrTextureSwapChain chain,
                                                         int* index) {
    *index = chain ? reinterpret_cast<Chain*>(chain)->current : 0;
    return chain ? ovrSuccess : ovrError_InvalidParameter;
}

SIM_EXPORT ovrResult ovr_CommitTextureSwapChain(ovrSession /*session*/, ovrTextureSwapChain chain) {
    auto* c = reinterpret_cast<Chain*>(chain);
    if (!c) {
        return ovrError_InvalidParameter;
    }
    // Publishes the texture at current, then advances: with three textures current runs 0, 1, 2,
    // 0, so a commit at 2 publishes textures[2] and resets current to 0.
    c->lastCommitted = c->textures[c->current];
    c->current = (c->current + 1) % static_cast<int>(c->textures.size());
    Log("ovr_CommitTextureSwapChain " + std::to_string(c->lastCommitted));
    return ovrSuccess;
}

SIM_EXPORT ovrResult ovr_CreateMirrorTextureGL(ovrSession session, const ovrMirrorTextureDesc* desc,
                                               ovrMirrorTexture* mirror) {
    Log("ovr_CreateMirrorTextureGL " + std::to_string(desc->Width) + "x" + std::to_string(desc->Height));
    Sim& s = S();
    if (session != SessionHandle() || desc->Width <= 0 || desc->Height <= 0) {
        *mirror = nullptr;
        return ovrError_InvalidParameter;
    }
    // RGBA rows with row 0 first, which OpenGL takes as the bottom row, so the blue band lies at
    // the image's bottom.
    std::vector<unsigned char> pixels(static_cast<size_t>(desc->Width) * desc->Height * 4);
    for (int y = 0; y < desc->Height; ++y) {
        const bool band = y < MirrorBand(desc->Height);
        for (int x = 0; x < desc->Width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * desc->Width + x) * 4];
            p[0] = 0;
            p[1] = band ? 0 : 255;
            p[2] = band ? 255 : 0;
            p[3] = 255;
        }
    }
    // A second call makes a new texture and overwrites the stored name and size.
    s.mirrorTexture = NewTexture(desc->Width, desc->Height, pixels.data());
    s.mirrorWidth = desc->Width;
    s.mirrorHeight = desc->Height;
    *mirror = reinterpret_cast<ovrMirrorTexture>(&s.mirrorTexture);
    return ovrSuccess;
}

SIM_EXPORT ovrResult ovr_GetMirrorTextureBufferGL(ovrSession /*session*/, ovrMirrorTexture mirror,
                                                  unsigned* texture) {
    *texture = mirror ? S().mirrorTexture : 0;
    return mirror ? ovrSuccess : ovrError_InvalidParameter;
}

// Only logged; the poses do not depend on the origin.
SIM_EXPORT ovrResult ovr_SetTrackingOriginType(ovrSession /*session*/, int origin) {
    Log("ovr_SetTrackingOriginType " + std::to_string(origin));
    return ovrSuccess;
}

SIM_EXPORT ovrEyeRenderDesc ovr_GetRenderDesc(ovrSession /*session*/, int eye, ovrFovPort fov) {
    ovrEyeRenderDesc desc{};
    desc.Eye = eye;
    desc.Fov = fov;
    // Half the eye distance each way: left eye negative x, right eye positive.
    desc.HmdToEyeOffset = {eye == 0 ? -S().eyeHalfDistance : S().eyeHalfDistance, 0, 0};
    return desc;
}

// Sample time follows the 90 Hz refresh of ovr_GetHmdDesc: frame 45 reports 0.5 seconds.
SIM_EXPORT void ovr_GetEyePoses(ovrSession /*session*/, long long frameIndex, ovrBool /*latencyMarker*/,
                                const ovrVector3f hmdToEyeOffset[2], ovrPosef outEyePoses[2],
                                double* outSensorSampleTime) {
    Log("ovr_GetEyePoses " + std::to_string(frameIndex));
    const Sim& s = S();
    for (int eye = 0; eye < 2; ++eye) {
        // Offsets are in head space, so they turn with the head before being added to its
        // position; both eyes share the head's orientation.
        const ovrVector3f offset = Rotate(s.headOrientation, hmdToEyeOffset[eye]);
        outEyePoses[eye].Orientation = s.headOrientation;
        outEyePoses[eye].Position = {s.headPosition.x + offset.x, s.headPosition.y + offset.y,
                                     s.headPosition.z + offset.z};
    }
    *outSensorSampleTime = static_cast<double>(frameIndex) / 90.0;
}

SIM_EXPORT ovrResult ovr_SubmitFrame(ovrSession /*session*/, long long frameIndex,
                                     const ovrViewScaleDesc* /*scale*/, const ovrLayerHeader* const* layers,
                                     unsigned layerCount) {
    std::string line =
        "ovr_SubmitFrame " + std::to_string(frameIndex) + " layers " + std::to_string(layerCount);
    // Only a single eye-FOV layer is inspected, its flags logged and the mirror composed; other
    // layer sets are just counted.
    if (layerCount == 1 && layers[0]->Type == ovrLayerType_EyeFov) {
        line += " flags " + std::to_string(layers[0]->Flags);
        ComposeMirror(*reinterpret_cast<const ovrLayerEyeFov*>(layers[0]));
    }
    Log(line);
    return ovrSuccess;
}

SIM_EXPORT ovrResult ovr_GetSessionStatus(ovrSession /*session*/, ovrSessionStatus* status) {
    // Zeroed so fields not set here read false; the headset always reports itself visible, present
    // and mounted.
    std::memset(status, 0, sizeof *status);
    status->IsVisible = 1;
    status->HmdPresent = 1;
    status->HmdMounted = 1;
    status->ShouldRecenter = S().recenterRequested ? 1 : 0;
    return ovrSuccess;
}

SIM_EXPORT ovrResult ovr_RecenterTrackingOrigin(ovrSession /*session*/) {
    Log("ovr_RecenterTrackingOrigin");
    S().recenterRequested = false;
    return ovrSuccess;
}
