// Draws one volume over the picture the view has drawn, by ray casting in two GLSL 4.00
// programs: the first renders the object-space positions of the box's entry and exit surfaces
// into two float textures, the second walks 100 samples per pixel from entry to exit through
// a colour bar and an opacity curve, stops at the scene's depth and blends over a copy of the
// scene's colour. Every call needs the owner's OpenGL context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "ProxyGeometry.h"
#include "TransferFunctionTable.h"
#include "VisGL.h"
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
    ~VolumeRenderer();
    VolumeRenderer(const VolumeRenderer&) = delete;
    VolumeRenderer& operator=(const VolumeRenderer&) = delete;

    // Builds the programs and creates the render targets (width x height), the volume and
    // transfer textures and the quad. False at the first step that fails; the renderer then
    // draws nothing.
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
    // matrix of the volume.
    void Render(const float mvp[16]);

    // The proxy polygons of the box for this frame, from the current matrices and viewport.
    void BuildProxyPolygons(const float mvp[16], ProxyPolygons& out) const;

    bool IsReady() const { return m_ready; }
    bool HasVolume() const { return m_hasVolume; }
    int TargetWidth() const { return targetWidth; }
    int TargetHeight() const { return targetHeight; }
    float SampleStep() const { return sampleStep; }
    const TransferFunctionTable& OpacityTable() const { return opacityTable; }
    const ColorBar& GetColorBar() const { return colorBar; }
    const float* BoxBounds() const { return boxBounds; }
    // Uploads of the transfer texture and reallocations of the 2-D targets so far.
    int TransferUploads() const { return m_transferUploads; }
    int TargetAllocations() const { return m_targetAllocations; }

    PlaneClipCallback clipCallback;  // empty = no near clip
    double clipDepth = 1e-4;         // window depth of the near-clip plane

private:
    bool CreateRenderTargets(int width, int height);
    bool CreateVolumeTextures();
    bool CreateTransferTexture();
    bool BuildQuadVertexArray();
    bool UploadTransferFunction();
    void ResizeRenderTargets(int width, int height);
    bool AllocateTargets(int width, int height);
    void DrawPolygons(const ProxyPolygons& polygons) const;

    TransferFunctionTable opacityTable;
    bool opacityDirty = false;
    ColorBar colorBar;
    bool colorDirty = false;
    GLuint entryExitProgram = 0;
    GLuint rayCastProgram = 0;
    vis_gl::Texture2D sceneColorTexture;
    vis_gl::Texture2D sceneDepthTexture;
    GLuint framebuffer = 0;
    vis_gl::Texture2D entryTexture;
    vis_gl::Texture2D exitTexture;
    vis_gl::Texture3D volumeTexture;
    vis_gl::Texture3D maskTexture;
    vis_gl::Texture1D transferTexture;
    GLuint quadVertexArray = 0;
    GLuint quadVertexBuffer = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    float boxBounds[6] = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    float sampleStep = 0.05f;

    bool m_ready = false;
    bool m_hasVolume = false;
    int m_transferUploads = 0;
    int m_targetAllocations = 0;
    std::vector<float> m_texels;  // transfer texels, kept to avoid reallocating
    std::vector<unsigned char> m_maskBytes;
};
