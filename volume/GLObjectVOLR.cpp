/*
 * Implements the VOLR scene object. It reads a volume and its appearance from a tagged record, and
 * keeps a VolumeRenderer built from them. ReadData2 fills the volume and appearance and then
 * builds the renderer. EnsureRenderer rebuilds the renderer whenever its context serial differs
 * from the current one, so that Draw and DrawPixelArea always work with GL objects of the current
 * context. RegisterVolumeObjects gives the factory a constructor and the support test.
 */
#include "GLObjectVOLR.h"

#include <GL/gl.h>

#include <algorithm>

#include "GLEntryPoints.h"
#include "Matrix4.h"
#include "ObjectFactory.h"
#include "PolygonClip.h"
#include "ViewSettings.h"

CGLObjectVOLR::CGLObjectVOLR(IChildView* ownerView) : CGLObject(L"VOLR", ownerView) {}

CGLObjectVOLR::~CGLObjectVOLR() {
    ReleaseGL();
    volume.reset();
    renderer.reset();
}

// The owner's context is made current so that the version query has a context to ask; with a null
// owner, whatever context is current is asked.
bool CGLObjectVOLR::IsVolumeRenderingSupported(IChildView* ownerView) {
    if (ownerView) {
        ownerView->MakeCurrent();
    }
    // Both the GL version and the GLSL version must be at least 4.0.
    const bool supported = IsGLVersionAtLeast("4.0", 0) && IsGLVersionAtLeast("4.0", 1);
    if (ownerView) {
        ownerView->ReleaseCurrent();
    }
    return supported;
}

void CGLObjectVOLR::EnsureGLEntryPoints() {
    InitGLOnce();
}

void CGLObjectVOLR::ReadData(int64& offset, const FileImage& image, int length) {
    // Only the tagged layout is read; for other layouts the object is left as it was.
    if (!IsTaggedLayout()) {
        return;
    }
    offset -= 4;
    ReadData2(offset, image, length);
}

void CGLObjectVOLR::ReadData2(int64& offset, const FileImage& image, int /*length*/) {
    VolumeRecord record;
    ItemReader items;
    AddVolumeItems(items, record);
    ReadTaggedRecord(offset, image, items);
    FinishVolumeRecord(record);
    volume = std::make_unique<VolumeData>(std::move(record.volume));

    // Reset to defaults first, so no value from an earlier read survives.
    appearance = Appearance();
    appearance.colours = std::move(record.colors);
    appearance.colourRange[0] = record.colorRange[0];
    appearance.colourRange[1] = record.colorRange[1];
    appearance.outOfRangeMode = record.outOfRangeMode;
    appearance.opacity = BuildOpacityTable(record);
    appearance.step = static_cast<float>(record.opacityStep);
    BuildRenderer();
}

void CGLObjectVOLR::BuildRenderer() {
    EnsureGLEntryPoints();
    renderer = std::make_unique<VolumeRenderer>();
    renderer->Initialize(100, 100);
    renderer->SetTransferFunction(appearance.colours, appearance.colourRange[0], appearance.colourRange[1],
                                  appearance.outOfRangeMode);
    renderer->SetOpacityTable(appearance.opacity);
    renderer->SetStep(appearance.step);
    // Dereferences volume, so this is reached only after ReadData2 has set the volume, or from
    // EnsureRenderer when the volume exists.
    renderer->SetVolume(*volume);
}

void CGLObjectVOLR::ReleaseGL() {
    // The volume and appearance are kept, so EnsureRenderer can build the renderer again later.
    renderer.reset();
}

namespace {

// The model-view-projection matrix of the current matrices, in single precision.
void CurrentMvp(float mvp[16]) {
    double modelview[16];
    double projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    double product[16];
    // Projection times model-view, taken from the fixed-function matrix stacks.
    MultiplyMatrix4(product, projection, modelview);
    for (int i = 0; i < 16; ++i) {
        mvp[i] = static_cast<float>(product[i]);
    }
}

}  // namespace

bool CGLObjectVOLR::EnsureRenderer() {
    if (volume && (!renderer || renderer->ContextSerial() != CurrentContextSerial())) {
        // Released because the context went away, or made while another context (or none)
        // was current: its textures and the shared set belong to this context only.
        BuildRenderer();
    }
    // False when there is no volume, or when the renderer holds no volume.
    return renderer && renderer->HasVolume();
}

int64 CGLObjectVOLR::DrawPixelArea() {
    if (!EnsureRenderer()) {
        return 0;
    }
    float mvp[16];
    CurrentMvp(mvp);
    // Asks the renderer for the pixel area of the ray cast under the current matrices; 0 when
    // there is nothing to draw.
    return renderer->RayCastArea(mvp);
}

void CGLObjectVOLR::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int /*transparentPass*/) {
    if (!EnsureRenderer()) {
        return;
    }
    float mvp[16];
    CurrentMvp(mvp);
    // States an earlier object may have left that the ray caster's passes do not set: a mesh
    // drawn in line mode would leave the full-viewport quad as its outline.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glFrontFace(GL_CCW);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_STIPPLE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const ViewSettings& settings = GetViewSettings();
    // The callback is cleared when near clipping is off, so a setting from an earlier frame does
    // not persist.
    if (settings.nearClipEnabled != 0) {
        renderer->clipCallback = &ClipProxyPolygon;
        renderer->clipDepth = static_cast<double>(settings.nearClipPosition);
    } else {
        renderer->clipCallback = nullptr;
    }
    renderer->Render(mvp);
}

void RegisterVolumeObjects() {
    // Registers a maker for the VOLR object together with the test that decides whether volume
    // rendering is available.
    ObjectFactory::RegisterVolumeObject(
        [](IChildView* owner) -> std::unique_ptr<CGLObject> {
            return std::make_unique<CGLObjectVOLR>(owner);
        },
        &CGLObjectVOLR::IsVolumeRenderingSupported);
}
