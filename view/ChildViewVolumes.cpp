// Volumes within an allowance per frame. Every volume ray-casts the window rectangle its box
// covers, so a scene of many large volumes would make every frame as slow as all of them
// together. A desktop frame casts volumes, in list order, for at most kVolumeAreaWindows client
// areas of pixels; at the first volume that would go beyond, the frame copies its picture so
// far (colour and depth) into an offscreen canvas and goes on without the rest, so that the
// user sees it at once. A zero-interval timer then draws the rest into the canvas, about one
// client area per step (kVolumeStepWindows), between which input and frames run; once all are
// drawn, one more frame copies the canvas in place of its volume pass and shows the complete
// picture, exactly the pixels a frame drawing every volume would show.
//
// Whatever changes the picture meanwhile (navigation, touch steps, a resize, a load, the tree,
// the buttons, the options: everything that bumps the view's picture count) or asks for
// another frame (an exposure) starts over: that frame draws within the allowance again, and
// a canvas drawn for a picture that has changed is never shown. Only the
// idle tick's frames (the button bar, the animation) wait for the complete picture, and
// neither the animation nor the animation cycles step meanwhile, so that an animated scene
// still completes each picture it shows. The head-mounted-display passes draw every volume in
// every frame.
#include <GL/gl.h>

#include <QTimer>

#include "ChildView.h"
#include "PhaseTrace.h"
#include "ViewportMath.h"
#include "VolumeCanvas.h"
#include "VrFrameHooks.h"

namespace {

// The render pass that draws the volume list.
const viewmath::RenderPass& VolumePass() {
    for (const viewmath::RenderPass& pass : viewmath::kRenderPasses) {
        if (pass.volumeList) {
            return pass;
        }
    }
    return viewmath::kRenderPasses[0];
}

}  // namespace

void CChildView::InitVolumeRefinement() {
    m_volumeTimer = new QTimer(this);
    m_volumeTimer->setInterval(0);
    connect(m_volumeTimer, &QTimer::timeout, this, &CChildView::RefineVolumesStep);
}

bool CChildView::VolumeRefinementPending() const {
    return m_volumeRefinement != VolumeRefinement::kNone;
}

bool CChildView::VolumeRefinementRunning() const {
    return m_volumeTimer && m_volumeTimer->isActive();
}

bool CChildView::HasVolumeCanvas() const {
    return m_volumeCanvas && m_volumeCanvas->Exists();
}

bool CChildView::VolumeCanvasFits() const {
    return HasVolumeCanvas() && m_volumeCanvas->Width() == ClientWidth() &&
           m_volumeCanvas->Height() == ClientHeight() && SceneObjectsRevision() == m_volumeRevision &&
           PictureRevision() == m_volumePicture;
}

int64 CChildView::VolumeAllowancePixels(double clientAreas) const {
    const double pixels = clientAreas * ClientWidth() * ClientHeight();
    return pixels < 9.0e18 ? static_cast<int64>(pixels) : INT64_MAX;
}

size_t CChildView::DrawVolumeSlice(size_t first, int64 allowance, int transparentPass, int phase) {
    const int w = ClientWidth();
    const int h = ClientHeight();
    int64 spent = 0;
    for (size_t i = first; i < m_volumeList.size(); ++i) {
        CGLObject* object = m_volumeList[i];
        if (!object || !object->visible || !CGLObject::LayerInPhase(object->layer, phase)) {
            continue;
        }
        SetObjectViewport(object, w, h);
        const int64 cost = object->PixelAreaInPass(phase);
        // The first volume that costs anything always draws, however large.
        if (spent > 0 && cost > allowance - spent) {
            return i;
        }
        spent += cost;
        object->DrawInPass(m_ptCursor, &m_viewport, transparentPass, phase);
    }
    return m_volumeList.size();
}

void CChildView::DrawVolumePass(const viewmath::RenderPass& pass) {
    // The ray caster changes state freely; everything comes back afterwards.
    glPushAttrib(0xFFFFF);
    if (m_vr->IsOculus() || m_vr->IsOpenVR()) {
        AbandonVolumeRefinement();
        DrawObjectList(m_volumeList, pass.depthTest, pass.transparentPass, pass.phase);
        glPopAttrib();
        return;
    }
    const int w = ClientWidth();
    const int h = ClientHeight();
    GLint frameBuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &frameBuffer);
    if (m_volumeRefinement == VolumeRefinement::kDrawn && VolumeCanvasFits()) {
        // Every volume is in the canvas, over the same picture this frame has drawn so far.
        m_volumeCanvas->PaintColourInto(static_cast<GLuint>(frameBuffer));
        m_volumeRefinement = VolumeRefinement::kNone;
        glPopAttrib();
        return;
    }
    AbandonVolumeRefinement();
    if (pass.depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    size_t next =
        DrawVolumeSlice(0, VolumeAllowancePixels(m_volumeAreaAllowance), pass.transparentPass, pass.phase);
    if (next < m_volumeList.size()) {
        if (!m_volumeCanvas) {
            m_volumeCanvas = std::make_unique<VolumeCanvas>();
        }
        if (m_volumeCanvas->Capture(static_cast<GLuint>(frameBuffer), w, h)) {
            m_volumeRefinement = VolumeRefinement::kRunning;
            m_nextVolume = next;
            m_volumeRevision = SceneObjectsRevision();
            m_volumePicture = PictureRevision();
            m_volumesDeferred = true;
            m_volumeTimer->start();
        } else {
            // No canvas: this frame draws them all, as it would without an allowance.
            DrawVolumeSlice(next, INT64_MAX, pass.transparentPass, pass.phase);
        }
    }
    glPopAttrib();
}

void CChildView::RefineVolumesStep() {
    if (m_volumeRefinement != VolumeRefinement::kRunning) {
        m_volumeTimer->stop();
        return;
    }
    if (m_loading || m_inPaint || m_inFrame) {
        return;  // a nested event loop inside a load or a frame; the next step comes after it
    }
    if (!m_glReady || !VolumeCanvasFits()) {
        // Changed without asking for a frame: the frame that shows the change starts over.
        if (AbandonVolumeRefinement()) {
            update();
        }
        return;
    }
    const phasetrace::Scope phase("refine-volumes");
    MakeCurrent();
    const ViewportRecord viewport = m_viewport;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(0xFFFFF);
    size_t next = m_nextVolume;
    {
        const VolumeCanvas::Target canvas(*m_volumeCanvas);
        // As in the frame's volume pass: each field's viewport and scissor box.
        glEnable(GL_SCISSOR_TEST);
        const viewmath::RenderPass& pass = VolumePass();
        if (pass.depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // Steps of one client area: input and frames asked for meanwhile wait at most one
        // window of ray casting.
        next = DrawVolumeSlice(m_nextVolume, VolumeAllowancePixels(kVolumeStepWindows), pass.transparentPass,
                               pass.phase);
    }
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    m_viewport = viewport;
    ReleaseCurrent();
    m_nextVolume = next;
    if (next >= m_volumeList.size()) {
        m_volumeRefinement = VolumeRefinement::kDrawn;
        m_volumeTimer->stop();
        update();  // the frame that shows the complete picture
    }
}

bool CChildView::AbandonVolumeRefinement() {
    const bool pending = m_volumeRefinement != VolumeRefinement::kNone;
    m_volumeRefinement = VolumeRefinement::kNone;
    if (m_volumeTimer) {
        m_volumeTimer->stop();
    }
    return pending;
}

void CChildView::ReleaseVolumeCanvas() {
    if (!HasVolumeCanvas()) {
        return;
    }
    if (m_glReady && context()) {
        MakeCurrent();
        m_volumeCanvas->Release();
        ReleaseCurrent();
    } else {
        m_volumeCanvas->Forget();  // deleting would reach another context's names
    }
}
