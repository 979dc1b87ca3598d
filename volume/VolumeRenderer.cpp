#include "VolumeRenderer.h"

#include <GL/glu.h>

#include <algorithm>

#include "GLEntryPoints.h"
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

void SetTargetFormats(vis_gl::Texture& texture, GLenum internalFormat, GLenum format) {
    texture.SetFormat(internalFormat, format, GL_FLOAT);
    texture.wrapS = texture.wrapT = texture.wrapR = GL_CLAMP_TO_BORDER;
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
    if (!EntryPointsLoaded()) {
        return;  // nothing was ever created
    }
    if (quadVertexArray != 0) {
        GL().DeleteVertexArrays(1, &quadVertexArray);
    }
    if (quadVertexBuffer != 0) {
        GL().DeleteBuffers(1, &quadVertexBuffer);
    }
    clipCallback = nullptr;
    sceneColorTexture.Release();
    sceneDepthTexture.Release();
    entryTexture.Release();
    exitTexture.Release();
    volumeTexture.Release();
    maskTexture.Release();
    transferTexture.Release();
    vis_gl::DeleteFramebuffer(framebuffer);
    vis_gl::DeleteProgram(entryExitProgram);
    vis_gl::DeleteProgram(rayCastProgram);
}

bool VolumeRenderer::Initialize(int width, int height) {
    m_ready = false;
    if (!EntryPointsLoaded()) {
        return false;
    }
    vis_gl::DeleteProgram(entryExitProgram);
    if (!vis_gl::BuildProgram(entryExitProgram, volume_shaders::EntryExitVertexShader,
                              volume_shaders::EntryExitFragmentShader)) {
        return false;
    }
    vis_gl::DeleteProgram(rayCastProgram);
    if (!vis_gl::BuildProgram(rayCastProgram, volume_shaders::RayCastVertexShader,
                              volume_shaders::RayCastFragmentShader)) {
        return false;
    }
    if (!CreateRenderTargets(width, height) || !CreateVolumeTextures() || !CreateTransferTexture() ||
        !BuildQuadVertexArray()) {
        return false;
    }
    m_ready = true;
    return true;
}

bool VolumeRenderer::AllocateTargets(int width, int height) {
    ++m_targetAllocations;
    bool ok = true;
    for (vis_gl::Texture2D* texture : {&sceneColorTexture, &sceneDepthTexture, &entryTexture, &exitTexture}) {
        texture->Release();
        ok = texture->Allocate(width, height) && ok;
    }
    return ok;
}

bool VolumeRenderer::CreateRenderTargets(int width, int height) {
    SetTargetFormats(sceneColorTexture, GL_RGBA32F, GL_RGB);
    SetTargetFormats(sceneDepthTexture, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT);
    SetTargetFormats(entryTexture, GL_RGBA32F, GL_RGBA);
    SetTargetFormats(exitTexture, GL_RGBA32F, GL_RGBA);
    AllocateTargets(width, height);
    vis_gl::DeleteFramebuffer(framebuffer);
    if (!vis_gl::CreateFramebuffer(framebuffer)) {
        return false;
    }
    vis_gl::AttachTexture2D(framebuffer, entryTexture, 0);
    vis_gl::AttachTexture2D(framebuffer, exitTexture, 1);
    vis_gl::UseProgram(rayCastProgram);
    vis_gl::SetUniformFloatArray(rayCastProgram, "bounds", 6, boxBounds);
    vis_gl::SetUniformInt(rayCastProgram, "view_width", width);
    vis_gl::SetUniformInt(rayCastProgram, "view_height", height);
    vis_gl::UnuseProgram();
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

bool VolumeRenderer::BuildQuadVertexArray() {
    static const float kQuad[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    if (quadVertexArray == 0) {
        GL().GenVertexArrays(1, &quadVertexArray);
    }
    if (quadVertexBuffer == 0) {
        GL().GenBuffers(1, &quadVertexBuffer);
    }
    if (quadVertexArray == 0 || quadVertexBuffer == 0) {
        return false;
    }
    GL().BindVertexArray(quadVertexArray);
    GL().BindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    GL().BufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    GL().EnableVertexAttribArray(0);
    GL().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    GL().BindVertexArray(0);
    GL().BindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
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
    if (!EntryPointsLoaded()) {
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
    const float size[3] = {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
    vis_gl::UseProgram(rayCastProgram);
    vis_gl::SetUniformFloatArray(rayCastProgram, "bounds", 6, boxBounds);
    vis_gl::SetVolumeTextureSize(rayCastProgram, size);
    vis_gl::SetUniformFloat(rayCastProgram, "value_range_min", static_cast<float>(volume.valueMin));
    vis_gl::SetUniformFloat(rayCastProgram, "value_range_max", static_cast<float>(volume.valueMax));
    vis_gl::UnuseProgram();
    // A grid beyond the context's texture limits has no storage; sampling it would read
    // nothing valid, so the frame is skipped instead.
    m_hasVolume = valuesUploaded && maskUploaded;
    return m_hasVolume;
}

void VolumeRenderer::ResizeRenderTargets(int width, int height) {
    if (width == targetWidth && height == targetHeight) {
        return;
    }
    targetWidth = width;
    targetHeight = height;
    AllocateTargets(width, height);
    vis_gl::AttachTexture2D(framebuffer, entryTexture, 0);
    vis_gl::AttachTexture2D(framebuffer, exitTexture, 1);
    vis_gl::UseProgram(rayCastProgram);
    vis_gl::SetUniformInt(rayCastProgram, "view_width", width);
    vis_gl::SetUniformInt(rayCastProgram, "view_height", height);
    vis_gl::UnuseProgram();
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

void VolumeRenderer::Render(const float mvp[16]) {
    // Without its programs, or without a grid, the renderer would only clear the viewport and
    // paint the copy back: draw nothing instead.
    if (!m_ready || !m_hasVolume) {
        return;
    }
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    if (vp[2] <= 0 || vp[3] <= 0) {
        return;
    }
    ResizeRenderTargets(vp[0] + vp[2], vp[1] + vp[3]);
    if (opacityDirty || colorDirty) {
        UploadTransferFunction();
        opacityDirty = colorDirty = false;
    }
    ProxyPolygons polygons;
    BuildProxyPolygons(mvp, polygons);

    {
        vis_gl::TextureUnitGuard depthUnit(sceneDepthTexture, kUnitDepth);
        sceneDepthTexture.CopyFromFramebuffer(vp[0], vp[1], vp[2], vp[3]);
        vis_gl::TextureUnitGuard colorUnit(sceneColorTexture, kUnitColor);
        sceneColorTexture.CopyFromFramebuffer(vp[0], vp[1], vp[2], vp[3]);
    }

    // Entry and exit positions.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A blend left on by the scene would mix the stored positions with the cleared texels.
    glDisable(GL_BLEND);
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    vis_gl::BindFramebuffer(framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
    vis_gl::UnbindFramebuffer(framebuffer);
    GL().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));

    // The rays, composited over the copied scene.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_OFFSET_FILL);
    vis_gl::UseProgram(rayCastProgram);
    const vis_gl::Texture* units[7] = {&volumeTexture,   &maskTexture,       &entryTexture,     &exitTexture,
                                       &transferTexture, &sceneDepthTexture, &sceneColorTexture};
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
    vis_gl::SetUniformFloat(rayCastProgram, "step", sampleStep);
    vis_gl::SetUniformFloat(rayCastProgram, "colorbar_range_min", static_cast<float>(colorBar.rangeMin));
    vis_gl::SetUniformFloat(rayCastProgram, "colorbar_range_max", static_cast<float>(colorBar.rangeMax));
    vis_gl::SetUniformInt(rayCastProgram, "ov_mode", colorBar.outOfRangeMode);
    // The quad paints the copied scene back over the viewport alone; the clear must not reach
    // past it (the head-mounted-display passes draw without a scissor box, and the eye
    // pictures already in the window lie outside this viewport).
    GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    if (scissorWasOn) {
        // Within both the viewport and the box already set.
        const GLint x0 = std::max(vp[0], scissorBox[0]), y0 = std::max(vp[1], scissorBox[1]);
        const GLint x1 = std::min(vp[0] + vp[2], scissorBox[0] + scissorBox[2]);
        const GLint y1 = std::min(vp[1] + vp[3], scissorBox[1] + scissorBox[3]);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp[0], vp[1], vp[2], vp[3]);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!scissorWasOn) {
        glDisable(GL_SCISSOR_TEST);
    }
    vis_gl::SetUniformMatrix4(rayCastProgram, "ModelViewProjectionMatrix", kQuadProjection);
    vis_gl::SetUniformMatrix4(rayCastProgram, "ModelViewProjectionMatrix2", mvp);
    GL().BindVertexArray(quadVertexArray);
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
