#include "VolumeRenderer.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "GLEntryPoints.h"
#include "Matrix4.h"
#include "VolumeShaders.h"

namespace {

// Internal formats the fixed-function era named; the compatibility profile still has them.
constexpr GLenum kIntensity32F = 0x8817;  // GL_INTENSITY32F_ARB
constexpr GLenum kIntensity = 0x8049;     // GL_INTENSITY

// Texture units of the ray-casting pass.
enum Unit : int {
    kUnitVolume = 0,
    kUnitMask = 1,
    kUnitEntry = 2,
    kUnitExit = 3,
    kUnitTransfer = 4,
    kUnitDepth = 5,
    kUnitColor = 6
};

// Maps the unit quad onto the viewport: the box [0, 1] x [0, 1] x [-1, 1].
constexpr float kQuadProjection[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};

bool EntryPointsLoaded() {
    return GL().CreateProgram != nullptr && GL().TexImage3D != nullptr;
}

}  // namespace

std::vector<int32_t> DefaultColorBarColors() {
    std::vector<int32_t> colours(256);
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        int g = 0;
        int b = 0;
        if (i < 64) {
            g = 4 * i;
            b = 255;
        } else if (i < 128) {
            g = 255;
            b = 254 - 4 * (i - 64);
        } else if (i < 192) {
            r = 2 + 4 * (i - 128);
            g = 255;
        } else {
            r = 255;
            g = 252 - 4 * (i - 192);
        }
        colours[static_cast<size_t>(i)] = r | (g << 8) | (b << 16);
    }
    return colours;
}

ColorBar::ColorBar() : colours(DefaultColorBarColors()) {}

VolumeRenderer::VolumeRenderer() {
    opacityTable.AddPoint(0.0, 0.0);
    opacityTable.AddPoint(1.0, 1.0);
    opacityTable.Build();
}

VolumeRenderer::~VolumeRenderer() {
    clipCallback = nullptr;
    if (EntryPointsLoaded() && m_contextSerial != 0 && CurrentContextSerial() == m_contextSerial) {
        volumeTexture.Release();
        maskTexture.Release();
        transferTexture.Release();
    } else {
        // Made in another context, or never: deleting here would reach the current context's
        // objects of the same names.
        volumeTexture.Forget();
        maskTexture.Forget();
        transferTexture.Forget();
    }
    m_shared.reset();  // the last renderer of the context frees the shared set
}

bool VolumeRenderer::InOwnContext() {
    const uint64_t current = CurrentContextSerial();
    if (m_contextSerial == 0) {
        m_contextSerial = current;
    }
    return current != 0 && current == m_contextSerial;
}

bool VolumeRenderer::Initialize(int width, int height) {
    m_ready = false;
    if (!EntryPointsLoaded() || !InOwnContext()) {
        return false;
    }
    m_shared = VolumeContextResources::ForCurrentContext(width, height);
    if (!m_shared || !m_shared->IsReady()) {
        return false;
    }
    if (!CreateVolumeTextures() || !CreateTransferTexture()) {
        return false;
    }
    m_ready = true;
    return true;
}

bool VolumeRenderer::CreateVolumeTextures() {
    volumeTexture.Release();
    maskTexture.Release();
    volumeTexture.SetFormat(kIntensity32F, GL_LUMINANCE, GL_FLOAT);
    maskTexture.SetFormat(kIntensity, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    for (vis_gl::Texture3D* texture : {&volumeTexture, &maskTexture}) {
        texture->wrapS = texture->wrapT = texture->wrapR = GL_CLAMP_TO_BORDER;
    }
    return true;
}

bool VolumeRenderer::CreateTransferTexture() {
    transferTexture.Release();
    transferTexture.SetFormat(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    transferTexture.wrapS = transferTexture.wrapT = transferTexture.wrapR = GL_CLAMP_TO_EDGE;
    return UploadTransferFunction();
}

bool VolumeRenderer::UploadTransferFunction() {
    const size_t n = colorBar.colours.size();
    if (n == 0) {
        return false;  // the texture keeps what it had
    }
    ++m_transferUploads;
    MakeTransferTexels(colorBar.colours, opacityTable, m_texels);
    transferTexture.Release();
    return transferTexture.Upload(static_cast<int>(std::min<size_t>(n, 0x7FFFFFFF)), m_texels.data());
}

void VolumeRenderer::SetTransferFunction(const std::vector<int32_t>& colours, double rangeMin,
                                         double rangeMax, int mode) {
    if (colours != colorBar.colours) {
        colorBar.colours = colours;
        colorDirty = true;
    }
    colorBar.rangeMin = rangeMin;
    colorBar.rangeMax = rangeMax;
    colorBar.outOfRangeMode = mode;
}

void VolumeRenderer::SetOpacityTable(const TransferFunctionTable& table) {
    opacityTable = table;
    opacityDirty = true;
}

void VolumeRenderer::SetStep(float step) {
    if (step > 0.0f) {
        sampleStep = step;
    }
}

bool VolumeRenderer::SetVolume(const VolumeData& volume) {
    m_hasVolume = false;
    if (!EntryPointsLoaded() || !InOwnContext()) {
        return false;
    }
    volumeTexture.Release();
    maskTexture.Release();
    if (!volume.IsDrawable()) {
        return false;  // nothing is read past the data the record holds
    }
    const int nx = volume.voxelCounts[0];
    const int ny = volume.voxelCounts[1];
    const int nz = volume.voxelCounts[2];
    const size_t n = static_cast<size_t>(volume.VoxelCount());
    const bool valuesUploaded = volumeTexture.Upload(nx, ny, nz, volume.values.data());
    m_maskBytes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        m_maskBytes[i] = volume.validMask[i] ? 255 : 0;
    }
    const bool maskUploaded = maskTexture.Upload(nx, ny, nz, m_maskBytes.data());
    m_maskBytes.clear();
    m_maskBytes.shrink_to_fit();
    for (int i = 0; i < 6; ++i) {
        boxBounds[i] = static_cast<float>(volume.boundsMinMax[i]);
    }
    m_volumeSize[0] = static_cast<float>(nx);
    m_volumeSize[1] = static_cast<float>(ny);
    m_volumeSize[2] = static_cast<float>(nz);
    m_valueRange[0] = static_cast<float>(volume.valueMin);
    m_valueRange[1] = static_cast<float>(volume.valueMax);
    // A grid beyond the context's texture limits has no storage; sampling it would read
    // nothing valid, so the frame is skipped instead.
    m_hasVolume = valuesUploaded && maskUploaded;
    return m_hasVolume;
}

void VolumeRenderer::BuildProxyPolygons(const float mvp[16], ProxyPolygons& out) const {
    ProxyView view;
    glGetDoublev(GL_MODELVIEW_MATRIX, view.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    ::BuildProxyPolygons(boxBounds, mvp, clipCallback, clipDepth, view, out);
}

void VolumeRenderer::DrawPolygons(const ProxyPolygons& polygons) const {
    for (int p = 0; p < ProxyPolygons::kPolygons; ++p) {
        const int count = polygons.counts[p];
        if (count <= 0) {
            continue;
        }
        const double* x = polygons.x[p];
        const double* y = polygons.y[p];
        const double* z = polygons.z[p];
        glBegin(GL_TRIANGLES);
        for (int j = 1; j + 1 < count; ++j) {
            for (int v : {0, j, j + 1}) {
                glColor3d(x[v], y[v], z[v]);
                glVertex3d(x[v], y[v], z[v]);
            }
        }
        glEnd();
    }
    vis_gl::UnuseProgram();
}

namespace {

// Scissor state as the caller left it, set again on leaving.
class ScissorKeeper {
public:
    ScissorKeeper() : m_enabled(glIsEnabled(GL_SCISSOR_TEST)) { glGetIntegerv(GL_SCISSOR_BOX, m_box); }
    ~ScissorKeeper() {
        glScissor(m_box[0], m_box[1], m_box[2], m_box[3]);
        if (m_enabled) {
            glEnable(GL_SCISSOR_TEST);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    bool Enabled() const { return m_enabled; }
    const GLint* Box() const { return m_box; }

private:
    GLboolean m_enabled;
    GLint m_box[4];
};

void Intersect(int rect[4], const int other[4]) {
    const int x0 = std::max(rect[0], other[0]);
    const int y0 = std::max(rect[1], other[1]);
    const int x1 = std::min(rect[0] + rect[2], other[0] + other[2]);
    const int y1 = std::min(rect[1] + rect[3], other[1] + other[3]);
    rect[0] = x0;
    rect[1] = y0;
    rect[2] = std::max(0, x1 - x0);
    rect[3] = std::max(0, y1 - y0);
}

}  // namespace

void VolumeRenderer::SetNearPlaneUniforms(GLuint program, const float mvp[16],
                                          const GLint viewport[4]) const {
    // The rays begin at the near plane, or at the near clip's plane when that is on (its cap
    // is the entry surface; the plane serves where rounding left a pixel of the cap undrawn).
    const double nearDepth = clipCallback && std::isfinite(clipDepth) ? std::clamp(clipDepth, 0.0, 1.0) : 0.0;
    double product[16];
    double inverse[16];
    std::copy(mvp, mvp + 16, product);
    float inverseF[16] = {};
    if (InvertMatrix4(product, inverse)) {
        std::copy(inverse, inverse + 16, inverseF);
    }
    const float viewportF[4] = {static_cast<float>(viewport[0]), static_cast<float>(viewport[1]),
                                static_cast<float>(viewport[2]), static_cast<float>(viewport[3])};
    vis_gl::SetUniformMatrix4(program, "InverseModelViewProjectionMatrix2", inverseF);
    vis_gl::SetUniformVec4(program, "viewport", viewportF);
    vis_gl::SetUniformFloat(program, "near_depth", static_cast<float>(nearDepth));
}

bool VolumeRenderer::CanRender() const {
    // Without its programs, or without a grid, the renderer would only clear the viewport and
    // paint the copy back: it draws nothing instead. Its textures mean nothing in another
    // context.
    return m_ready && m_hasVolume && m_shared && CurrentContextSerial() == m_contextSerial;
}

void VolumeRenderer::RayRect(const float mvp[16], const int viewport[4], int rays[4]) const {
    if (!limitToBoxRect || !ProjectedBoxRect(boxBounds, mvp, viewport, rays)) {
        std::copy(viewport, viewport + 4, rays);
    }
}

int64_t VolumeRenderer::RayCastArea(const float mvp[16]) const {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    if (!CanRender() || vp[2] <= 0 || vp[3] <= 0) {
        return 0;
    }
    int rays[4];
    RayRect(mvp, vp, rays);
    return static_cast<int64_t>(std::max(0, rays[2])) * std::max(0, rays[3]);
}

void VolumeRenderer::Render(const float mvp[16]) {
    if (!CanRender()) {
        return;
    }
    VolumeContextResources& shared = *m_shared;
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    if (vp[2] <= 0 || vp[3] <= 0) {
        return;
    }
    shared.ResizeTargets(vp[0] + vp[2], vp[1] + vp[3]);
    if (opacityDirty || colorDirty) {
        UploadTransferFunction();
        opacityDirty = colorDirty = false;
    }

    // The rays are cast only where the box can be: elsewhere entry and exit are equal and the
    // pass paints the scene's copy back unchanged. The scratch texels are cleared and copied
    // one pixel further out than the rays read, so that the linear filter's neighbours of
    // every texel read are this frame's (another volume drew there before).
    int rays[4];
    RayRect(mvp, vp, rays);
    std::copy(rays, rays + 4, m_lastRect);
    if (rays[2] <= 0 || rays[3] <= 0) {
        return;  // nothing of the box in the viewport
    }
    int scratch[4] = {rays[0] - 1, rays[1] - 1, rays[2] + 2, rays[3] + 2};
    const int targets[4] = {0, 0, shared.TargetWidth(), shared.TargetHeight()};
    Intersect(scratch, targets);

    ProxyPolygons polygons;
    BuildProxyPolygons(mvp, polygons);

    {
        vis_gl::TextureUnitGuard depthUnit(shared.sceneDepthTexture, kUnitDepth);
        shared.sceneDepthTexture.CopyFromFramebuffer(scratch[0], scratch[1], scratch[2], scratch[3]);
        vis_gl::TextureUnitGuard colorUnit(shared.sceneColorTexture, kUnitColor);
        shared.sceneColorTexture.CopyFromFramebuffer(scratch[0], scratch[1], scratch[2], scratch[3]);
    }

    const ScissorKeeper scissor;
    glEnable(GL_SCISSOR_TEST);

    // Entry and exit positions.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A blend left on by the scene would mix the stored positions with the cleared texels.
    glDisable(GL_BLEND);
    // The faces are drawn also where the near or the far plane would cut them (their depth
    // is not used): a cap at the near plane itself (a near clip at window depth 0) would
    // otherwise lose the fragments that rounding puts in front of it, and back faces beyond
    // the far plane would leave their rays without an exit. The rays stop at the scene's
    // depth whatever their exit, and begin no nearer than the near plane whatever their entry:
    // nothing between the eye and that plane shows.
    const GLboolean depthClamp = glIsEnabled(GL_DEPTH_CLAMP);
    glEnable(GL_DEPTH_CLAMP);
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    vis_gl::BindFramebuffer(shared.framebuffer);
    glScissor(scratch[0], scratch[1], scratch[2], scratch[3]);
    // Cleared to alpha 0 whatever the scene clears with: the faces write alpha 1, so the rays
    // tell a drawn position from a cleared texel (the scene's clear colour read as a position
    // can lie inside the box).
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLuint entryExitProgram = shared.entryExitProgram;
    vis_gl::UseProgram(entryExitProgram);
    vis_gl::SetUniformMatrix4(entryExitProgram, "ModelViewProjectionMatrix", mvp);
    vis_gl::UnuseProgram();
    // The faces are wound so that those facing the viewer are back faces.
    glCullFace(GL_FRONT);
    vis_gl::UseProgram(entryExitProgram);
    DrawPolygons(polygons);
    glDrawBuffer(GL_COLOR_ATTACHMENT1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCullFace(GL_BACK);
    vis_gl::UseProgram(entryExitProgram);
    DrawPolygons(polygons);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    if (!depthClamp) {
        glDisable(GL_DEPTH_CLAMP);
    }
    vis_gl::UnbindFramebuffer(shared.framebuffer);
    GL().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));

    // The rays, composited over the copied scene.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_OFFSET_FILL);
    const GLuint rayCastProgram = shared.rayCastProgram;
    vis_gl::UseProgram(rayCastProgram);
    const vis_gl::Texture* units[7] = {&volumeTexture,           &maskTexture,     &shared.entryTexture,
                                       &shared.exitTexture,      &transferTexture, &shared.sceneDepthTexture,
                                       &shared.sceneColorTexture};
    for (int unit = 0; unit < 7; ++unit) {
        GL().ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        units[unit]->Bind();
    }
    vis_gl::SetUniformInt(rayCastProgram, "volume_texture", kUnitVolume);
    vis_gl::SetUniformInt(rayCastProgram, "volume_mask_texture", kUnitMask);
    vis_gl::SetUniformInt(rayCastProgram, "front_points", kUnitEntry);
    vis_gl::SetUniformInt(rayCastProgram, "back_points", kUnitExit);
    vis_gl::SetUniformInt(rayCastProgram, "transfer_function_texture", kUnitTransfer);
    vis_gl::SetUniformInt(rayCastProgram, "depth_texture", kUnitDepth);
    vis_gl::SetUniformInt(rayCastProgram, "color_texture", kUnitColor);
    vis_gl::SetUniformFloatArray(rayCastProgram, "bounds", 6, boxBounds);
    vis_gl::SetVolumeTextureSize(rayCastProgram, m_volumeSize);
    vis_gl::SetUniformFloat(rayCastProgram, "value_range_min", m_valueRange[0]);
    vis_gl::SetUniformFloat(rayCastProgram, "value_range_max", m_valueRange[1]);
    vis_gl::SetUniformFloat(rayCastProgram, "step", sampleStep);
    vis_gl::SetUniformFloat(rayCastProgram, "colorbar_range_min", static_cast<float>(colorBar.rangeMin));
    vis_gl::SetUniformFloat(rayCastProgram, "colorbar_range_max", static_cast<float>(colorBar.rangeMax));
    vis_gl::SetUniformInt(rayCastProgram, "ov_mode", colorBar.outOfRangeMode);
    // The clear and the quad stay within the rays' rectangle, and within the caller's scissor
    // box when it had one: the head-mounted-display passes draw without a scissor box, and
    // the eye pictures already in the window lie outside this viewport.
    if (scissor.Enabled()) {
        Intersect(rays, scissor.Box());
    }
    glScissor(rays[0], rays[1], rays[2], rays[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    vis_gl::SetUniformMatrix4(rayCastProgram, "ModelViewProjectionMatrix", kQuadProjection);
    vis_gl::SetUniformMatrix4(rayCastProgram, "ModelViewProjectionMatrix2", mvp);
    SetNearPlaneUniforms(rayCastProgram, mvp, vp);
    GL().BindVertexArray(shared.quadVertexArray);
    glDrawArrays(GL_QUADS, 0, 4);
    // Left bound, the quad's vertex array would take the client arrays of the next object's
    // fixed-function drawing into its own state.
    GL().BindVertexArray(0);
    for (int unit = 6; unit >= 0; --unit) {
        GL().ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        units[unit]->Unbind();
    }
    vis_gl::UnuseProgram();
}
