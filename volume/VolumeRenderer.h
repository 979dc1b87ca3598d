// Draws one volume over the picture the view has drawn, by ray casting in two GLSL 4.00
// programs: the first renders the object-space positions of the box's entry and exit surfaces
// into two float textures, the second walks 100 samples per pixel from entry to exit through
// a colour bar and an opacity curve, stops at the scene's depth and blends over a copy of the
// scene's colour. The programs, the framebuffer and the window-sized textures belong to the
// context and serve all its volumes (VolumeContextResources); a renderer owns its grid's 3-D
// textures and its transfer texture. Every call needs the owner's OpenGL context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ProxyGeometry.h"
#include "TransferFunctionTable.h"
#include "VisGL.h"
#include "VolumeContextResources.h"
#include "VolumeData.h"

// The colour bar: packed colours (red in bits 0-7, green 8-15, blue 16-23), the real values
// at its two ends and what positions outside 0..1 show.
struct ColorBar {
    ColorBar();
    std::vector<int32_t> colours;
    double rangeMin = 0.0;
    double rangeMax = 1.0;
    // 0: grey (195/255); 2: transparent; any other value: the end colours.
    int32_t outOfRangeMode = 1;
};

// Blue, cyan, green, yellow, red in four runs of 64.
std::vector<int32_t> DefaultColorBarColors();

class VolumeRenderer {
public:
    // Defaults only; no OpenGL call.
    VolumeRenderer();
    // Frees the renderer's own textures (its context must be current; in another context the
    // names are only given up) and lets go of the context's shared set.
    ~VolumeRenderer();
    VolumeRenderer(const VolumeRenderer&) = delete;
    VolumeRenderer& operator=(const VolumeRenderer&) = delete;

    // Joins the current context's shared set (made there on first use: the programs, the
    // render targets at width x height, the quad) and creates the volume and transfer
    // textures. False at the first step that fails; the renderer then draws nothing.
    bool Initialize(int width, int height);
    // A changed colour list is uploaded on the next frame; range and mode apply at once.
    void SetTransferFunction(const std::vector<int32_t>& colours, double rangeMin, double rangeMax, int mode);
    void SetOpacityTable(const TransferFunctionTable& table);
    // Opacity per ray sample; values that are not positive keep the current one.
    void SetStep(float step);
    // Uploads the grid and its mask as 3-D textures and takes its box and value range. A grid
    // that cannot be drawn (VolumeData::IsDrawable) uploads nothing, and frames draw nothing
    // until a drawable one is set. Returns whether the grid was taken.
    bool SetVolume(const VolumeData& volume);
    // Draws one frame in the current viewport; mvp is the column-major model-view-projection
    // matrix of the volume. Only the window rectangle the box can cover is copied, cleared and
    // ray-cast (the whole viewport when the eye is in or beside the box); the pixels are those
    // of the whole viewport's pass. In a context other than the one it was made in it draws
    // nothing.
    void Render(const float mvp[16]);
    // The pixels Render would ray-cast under mvp in the current viewport: the area of the
    // window rectangle it limits itself to (the whole viewport where it has none); 0 where
    // it would draw nothing. Draws nothing.
    int64_t RayCastArea(const float mvp[16]) const;

    // The proxy polygons of the box for this frame, from the current matrices and viewport.
    void BuildProxyPolygons(const float mvp[16], ProxyPolygons& out) const;

    bool IsReady() const { return m_ready; }
    bool HasVolume() const { return m_hasVolume; }
    // The context the renderer's textures were made in (CurrentContextSerial); 0 before any.
    uint64_t ContextSerial() const { return m_contextSerial; }
    // The shared set of the context; null before Initialize.
    const VolumeContextResources* Shared() const { return m_shared.get(); }
    int TargetWidth() const { return m_shared ? m_shared->TargetWidth() : 0; }
    int TargetHeight() const { return m_shared ? m_shared->TargetHeight() : 0; }
    float SampleStep() const { return sampleStep; }
    const TransferFunctionTable& OpacityTable() const { return opacityTable; }
    const ColorBar& GetColorBar() const { return colorBar; }
    const float* BoxBounds() const { return boxBounds; }
    // Uploads of the transfer texture so far, and allocations of the context's 2-D targets.
    int TransferUploads() const { return m_transferUploads; }
    int TargetAllocations() const { return m_shared ? m_shared->TargetAllocations() : 0; }
    // The window rectangle (x, y, width, height) the last frame copied, cleared and ray-cast;
    // width 0 when the box was outside the viewport.
    const int* LastDrawnRect() const { return m_lastRect; }

    PlaneClipCallback clipCallback;  // empty = no near clip
    double clipDepth = 1e-4;         // window depth of the near-clip plane
    // False: copy, clear and cast over the whole viewport, as if the eye were in the box. The
    // pixels are the same either way; tests and the benchmark compare the two.
    bool limitToBoxRect = true;

private:
    bool CreateVolumeTextures();
    bool CreateTransferTexture();
    bool UploadTransferFunction();
    // Notes the current context as the one the renderer's textures live in, on the first
    // call; false when another context (or none) is current.
    bool InOwnContext();
    // Whether Render draws anything at all: programs, a grid and this context.
    bool CanRender() const;
    // The window rectangle (x, y, width, height) the rays of a frame under mvp in viewport
    // are cast over.
    void RayRect(const float mvp[16], const int viewport[4], int rays[4]) const;
    void DrawPolygons(const ProxyPolygons& polygons) const;
    void SetNearPlaneUniforms(GLuint program, const float mvp[16], const GLint viewport[4]) const;

    TransferFunctionTable opacityTable;
    bool opacityDirty = false;
    ColorBar colorBar;
    bool colorDirty = false;
    std::shared_ptr<VolumeContextResources> m_shared;
    vis_gl::Texture3D volumeTexture;
    vis_gl::Texture3D maskTexture;
    vis_gl::Texture1D transferTexture;
    float boxBounds[6] = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    float sampleStep = 0.05f;
    // The grid's uniforms, set on every frame: the programs are shared.
    float m_volumeSize[3] = {0.0f, 0.0f, 0.0f};
    float m_valueRange[2] = {0.0f, 1.0f};

    uint64_t m_contextSerial = 0;
    bool m_ready = false;
    bool m_hasVolume = false;
    int m_transferUploads = 0;
    int m_lastRect[4] = {0, 0, 0, 0};
    std::vector<float> m_texels;  // transfer texels, kept to avoid reallocating
    std::vector<unsigned char> m_maskBytes;
};
