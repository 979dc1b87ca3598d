// The scene object of "VOLR" records: a scalar field on a regular grid inside an axis-aligned
// box, with a validity mask, a colour bar, an opacity curve and an opacity step, ray-cast over
// whatever the view has drawn before it. It needs OpenGL 4.0 with GLSL 4.00; the scene walker
// asks IsVolumeRenderingSupported before it makes one.
#pragma once

#include <memory>

#include "GLObject.h"
#include "VolumeData.h"
#include "VolumeRenderer.h"

class CGLObjectVOLR : public CGLObject {
public:
    explicit CGLObjectVOLR(IChildView* owner);
    // Releases the renderer's OpenGL objects: the owner's context must be current.
    ~CGLObjectVOLR() override;

    // Whether the owner's context has OpenGL 4.0 and GLSL 4.00. Asked with the owner's context
    // made current; before that context exists the answer is no, and nothing is remembered.
    static bool IsVolumeRenderingSupported(IChildView* owner);

    // Version 2 and later: the tagged record (ReadData2). Older files have no volume layout:
    // nothing is read and the object draws nothing. Needs the owner's context current (the
    // renderer's OpenGL objects are made here).
    void ReadData(int64& offset, const FileImage& image, int length) override;
    // offset stands at the record's length word; advances past the record.
    void ReadData2(int64& offset, const FileImage& image, int length);
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // The common animation counter; the picture does not depend on it, so the view's tick
    // neither steps nor watches it: a scene of volumes is static, and its costly frames are
    // drawn only when something changes.
    void AdvanceFrame() override { StepAnimation(); }
    bool IsAnimated() const override { return false; }
    // Frees the renderer's OpenGL objects (the view's context is going away); the last volume
    // of the context to let go frees the programs and targets they share. The next Draw makes
    // them again from the record kept in memory.
    void ReleaseGL() override;
    // Ray-casts the volume with the current matrices and the view settings' near clip. Draws
    // nothing without a renderer or with a grid that cannot be drawn.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;
    // The pixels Draw would ray-cast with the current matrices and viewport (the renderer's
    // RayCastArea); makes the renderer again first where Draw would.
    int64 DrawPixelArea() override;

    // Loads the OpenGL entry points once per process (with a current context).
    static void EnsureGLEntryPoints();

    const VolumeRenderer* Renderer() const { return renderer.get(); }
    VolumeRenderer* Renderer() { return renderer.get(); }
    const VolumeData* Volume() const { return volume.get(); }

private:
    // What the record says about showing the grid, kept to rebuild the renderer.
    struct Appearance {
        std::vector<int32_t> colours;
        double colourRange[2] = {0.0, 1.0};
        int outOfRangeMode = 1;
        TransferFunctionTable opacity;
        float step = 0.0f;
    };
    void BuildRenderer();
    // Makes the renderer when it was released or belongs to another context; whether there
    // is one with a grid to draw.
    bool EnsureRenderer();

    std::unique_ptr<VolumeRenderer> renderer;
    std::unique_ptr<VolumeData> volume;
    Appearance appearance;
};

// Lets the scene walker make volume objects (call once at start-up).
void RegisterVolumeObjects();
