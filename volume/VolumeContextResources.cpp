/*
 * Keeps one shared set of volume-rendering objects per OpenGL context. A map keyed by context
 * address holds each context's serial number, taken from a counter that only grows, and a weak
 * pointer to its set. The entry is erased when the context object is destroyed, so a new context
 * at the same address gets a fresh serial and builds its own set. ForCurrentContext builds the
 * programs, targets, framebuffer and quad once per context and records whether that worked. The
 * destructor deletes the objects only when the owning context's serial is current; otherwise it
 * only gives the names up.
 */
#include "VolumeContextResources.h"

#include <QOpenGLContext>
#include <algorithm>
#include <unordered_map>

#include "GLEntryPoints.h"
#include "VolumeShaders.h"

namespace {

// The weak pointer lets the set die with its last holder while the entry stays. Serials start at
// 1, so 0 is left to mean no current context.
struct ContextEntry {
    uint64_t serial = 0;
    std::weak_ptr<VolumeContextResources> resources;
};

// Contexts seen so far, dropped when a context is destroyed, so that a context made later at
// the same address starts afresh.
std::unordered_map<const QOpenGLContext*, ContextEntry>& Contexts() {
    static std::unordered_map<const QOpenGLContext*, ContextEntry> contexts;
    return contexts;
}

// The first time a context is current it gets the next serial (the first context 1, the next 2),
// and its destroyed signal erases the entry. The pointer returned stays valid until that erase.
ContextEntry* CurrentEntry() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) {
        return nullptr;
    }
    auto& contexts = Contexts();
    auto found = contexts.find(context);
    if (found == contexts.end()) {
        static uint64_t lastSerial = 0;
        found = contexts.emplace(context, ContextEntry{++lastSerial, {}}).first;
        QObject::connect(context, &QObject::destroyed, [context] { Contexts().erase(context); });
    }
    return &found->second;
}

// Raised in the constructor and lowered in the destructor, so it counts sets not yet destroyed.
int g_liveSets = 0;

bool EntryPointsLoaded() {
    return GL().CreateProgram != nullptr && GL().TexImage3D != nullptr;
}

void SetTargetFormats(vis_gl::Texture& texture, GLenum internalFormat, GLenum format) {
    texture.SetFormat(internalFormat, format, GL_FLOAT);
    texture.wrapS = texture.wrapT = texture.wrapR = GL_CLAMP_TO_BORDER;
}

}  // namespace

uint64_t CurrentContextSerial() {
    const ContextEntry* entry = CurrentEntry();
    return entry ? entry->serial : 0;
}

std::shared_ptr<VolumeContextResources> VolumeContextResources::ForCurrentContext(int width, int height) {
    ContextEntry* entry = CurrentEntry();
    if (!entry || !EntryPointsLoaded()) {
        return nullptr;
    }
    // An expired or never-set pointer means no holder is left, so a new set is built. m_ready is
    // stored even when false: a failed set is handed out as it is while anyone still holds it.
    std::shared_ptr<VolumeContextResources> resources = entry->resources.lock();
    if (!resources) {
        resources.reset(new VolumeContextResources(entry->serial));
        resources->m_ready = resources->Build(width, height);
        entry->resources = resources;
    }
    return resources;
}

int VolumeContextResources::LiveSets() {
    return g_liveSets;
}

VolumeContextResources::VolumeContextResources(uint64_t contextSerial) : m_contextSerial(contextSerial) {
    ++g_liveSets;
}

VolumeContextResources::~VolumeContextResources() {
    --g_liveSets;
    // A destructor run with no context current sees serial 0 and also takes the branch that only
    // forgets the names.
    if (CurrentContextSerial() != m_contextSerial) {
        // Deleting would reach another context's objects of the same names.
        for (vis_gl::Texture2D* texture :
             {&sceneColorTexture, &sceneDepthTexture, &entryTexture, &exitTexture}) {
            texture->Forget();
        }
        vis_gl::ForgetFramebuffer(framebuffer);
        vis_gl::ForgetProgram(entryExitProgram);
        vis_gl::ForgetProgram(rayCastProgram);
        return;
    }
    if (quadVertexArray != 0) {
        GL().DeleteVertexArrays(1, &quadVertexArray);
    }
    if (quadVertexBuffer != 0) {
        GL().DeleteBuffers(1, &quadVertexBuffer);
    }
    for (vis_gl::Texture2D* texture : {&sceneColorTexture, &sceneDepthTexture, &entryTexture, &exitTexture}) {
        texture->Release();
    }
    vis_gl::DeleteFramebuffer(framebuffer);
    vis_gl::DeleteProgram(entryExitProgram);
    vis_gl::DeleteProgram(rayCastProgram);
}

bool VolumeContextResources::Build(int width, int height) {
    if (!vis_gl::BuildProgram(entryExitProgram, volume_shaders::EntryExitVertexShader,
                              volume_shaders::EntryExitFragmentShader)) {
        return false;
    }
    if (!vis_gl::BuildProgram(rayCastProgram, volume_shaders::RayCastVertexShader,
                              volume_shaders::RayCastFragmentShader)) {
        return false;
    }
    // The quad is made only when the targets and framebuffer were made.
    return CreateRenderTargets(width, height) && BuildQuadVertexArray();
}

bool VolumeContextResources::AllocateTargets(int width, int height) {
    // Counts the allocation at set-up and each growth in ResizeTargets.
    ++m_targetAllocations;
    bool ok = true;
    for (vis_gl::Texture2D* texture : {&sceneColorTexture, &sceneDepthTexture, &entryTexture, &exitTexture}) {
        texture->Release();
        // Allocate comes first in the expression, so every texture is allocated even after an
        // earlier one failed.
        ok = texture->Allocate(width, height) && ok;
    }
    return ok;
}

bool VolumeContextResources::CreateRenderTargets(int width, int height) {
    SetTargetFormats(sceneColorTexture, GL_RGBA32F, GL_RGB);
    SetTargetFormats(sceneDepthTexture, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT);
    SetTargetFormats(entryTexture, GL_RGBA32F, GL_RGBA);
    SetTargetFormats(exitTexture, GL_RGBA32F, GL_RGBA);
    AllocateTargets(width, height);
    if (!vis_gl::CreateFramebuffer(framebuffer)) {
        return false;
    }
    // The entry pass draws into colour attachment 0 and the exit pass into attachment 1.
    vis_gl::AttachTexture2D(framebuffer, entryTexture, 0);
    vis_gl::AttachTexture2D(framebuffer, exitTexture, 1);
    return true;
}

bool VolumeContextResources::BuildQuadVertexArray() {
    // Four vertices of the unit square at z = 0: (0,0), (0,1), (1,1), (1,0). They go into
    // attribute 0 as three packed floats each, the location BuildProgram binds the position to.
    static const float kQuad[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    GL().GenVertexArrays(1, &quadVertexArray);
    GL().GenBuffers(1, &quadVertexBuffer);
    if (quadVertexArray == 0 || quadVertexBuffer == 0) {
        return false;
    }
    GL().BindVertexArray(quadVertexArray);
    GL().BindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    GL().BufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    GL().EnableVertexAttribArray(0);
    GL().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The vertex array already holds the buffer through the attribute pointer, so unbinding the
    // array buffer afterwards leaves the quad intact.
    GL().BindVertexArray(0);
    GL().BindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void VolumeContextResources::ResizeTargets(int width, int height) {
    // The size allocated at set-up is not recorded here, so the first frame always reallocates.
    // Example: with targets of 800 x 600, a request of 1024 x 500 gives 1024 x 600, and a later
    // 700 x 600 returns here.
    if (width <= targetWidth && height <= targetHeight) {
        return;
    }
    // Volumes in fields of different sizes ask for different extents in every frame; the
    // targets grow to hold the largest and each pass uses its corner of them.
    targetWidth = std::max(width, targetWidth);
    targetHeight = std::max(height, targetHeight);
    // Releasing and allocating again gives the textures new names, so both attachments must be
    // made again.
    AllocateTargets(targetWidth, targetHeight);
    vis_gl::AttachTexture2D(framebuffer, entryTexture, 0);
    vis_gl::AttachTexture2D(framebuffer, exitTexture, 1);
}
