// One frame of the view: the frame wrapper with its slow-frame rule, the frame body with the
// seven render passes, viewports and projections, lights, the gradient and the field frames.
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "AppState.h"
#include "ChildView.h"
#include "GLErrors.h"
#include "GLObjectFLD.h"
#include "GLObjectLIGH.h"
#include "Matrix4.h"
#include "PhaseTrace.h"
#include "ViewportMath.h"
#include "VrFrameHooks.h"

namespace {

// The largest material shininess the context accepts; 1 until a light has probed it.
int g_maxShininess = 1;
// Index of the Oculus eye being drawn; -1 outside the eye loop.
int g_oculusEye = -1;

const float kWholeClient[4] = {0.0f, 0.0f, 1.0f, 1.0f};

bool HasTag(const CGLObject* object, const wchar_t* tag) {
    return object && object->tag == tag;
}

void ColorBytes(uint32_t color, GLubyte rgb[3]) {
    rgb[0] = static_cast<GLubyte>(color & 0xFF);
    rgb[1] = static_cast<GLubyte>((color >> 8) & 0xFF);
    rgb[2] = static_cast<GLubyte>((color >> 16) & 0xFF);
}

// The largest value glMateriali(GL_SHININESS) accepts, by bisection between 0 and 100000.
// Returns 1 when even the start value fails (the next light then probes again).
int ProbeMaxShininess() {
    DrainGLErrors();
    int lo = 0;
    int hi = 100000;
    int v = 1;
    // Each round halves the interval at least every second step; 80 rounds are far more
    // than 2 x log2(100000).
    for (int round = 0; round < 80; ++round) {
        glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, v);
        if (glGetError() == GL_NO_ERROR) {
            if (hi - v <= 1) {
                return v;
            }
            lo = v;
            v = v + (hi - v) / 2;
        } else if (v != lo) {
            hi = v;
            v = lo;
        } else {
            return 1;
        }
    }
    return 1;
}

}  // namespace

int CChildView::MaxShininess() {
    return g_maxShininess;
}

void CChildView::ResetShininessProbe() {
    g_maxShininess = 1;
}

void CChildView::RenderFrame() {
    if (m_inFrame) {
        return;  // a handler running inside a frame asked for another one
    }
    // Whatever changed, the volumes still being drawn into the canvas no longer fit it: the
    // frame asked for starts them again.
    PictureChanged();
    AbandonVolumeRefinement();
    ++m_frameRequests;
    update();
    // Whatever asks for a frame changed something (visibility, buttons, cameras): one tick
    // more looks whether the idle timer has work again.
    WakeTimers();
}

// Steps 2 to 8 of a frame; Qt swaps the buffers after paintGL returns.
void CChildView::DrawFrame() {
    if (m_inFrame) {
        return;
    }
    m_inFrame = true;
    m_volumesDeferred = false;
    const phasetrace::Scope phase("draw");
    LayoutButtons();
    m_bSkipSlowFrameCheck = 0;
    const uint32_t t0 = VGLib::Timer::NowMs();
    MakeCurrent();
    DrawScene();
    ReleaseCurrent();
    m_lastFrameMs = VGLib::Timer::NowMs() - t0;
    m_nButtonMode = viewmath::ButtonModeAfterFrame(m_nButtonMode, m_bSkipSlowFrameCheck != 0, m_lastFrameMs);
    m_inFrame = false;
}

void CChildView::DrawScene() {
    IVrFrameHooks& vr = *m_vr;
    vr.BeginFrame();
    const int w = ClientWidth();
    const int h = ClientHeight();
    ClearFrame(w, h);
    if (vr.IsOpenVR()) {
        vr.ControllerStep();
    }

    // Oculus draws each eye in turn; OpenVR draws both eyes (and the spectator) as passes of
    // one eye loop; the desktop has one eye and one pass.
    const int eyes = vr.IsOculus() ? 2 : 1;
    const int passes = viewmath::PassCount(vr.IsOpenVR(), vr.HasSpectator());
    AppState& app = GetAppState();
    for (int eye = 0; eye < eyes; ++eye) {
        g_oculusEye = eye;
        if (vr.IsOculus()) {
            vr.BeginEye(eye);
        }
        for (int pass = 0; pass < passes; ++pass) {
            app.vrPass = pass;
            DrawViewPass(pass, w, h);
        }
        app.vrPass = -1;
        if (vr.IsOculus()) {
            vr.EndEye(eye);
        }
    }
    g_oculusEye = -1;
    glFlush();
    if (vr.IsOculus()) {
        vr.SubmitFrame();
    }
}

void CChildView::ClearFrame(int w, int h) {
    const bool vrMode = m_vr->IsOculus() || m_vr->IsOpenVR();
    glDepthMask(GL_TRUE);
    glEnable(GL_NORMALIZE);
    if (!vrMode) {
        glEnable(GL_SCISSOR_TEST);
        // The last frame left the viewport and scissor box of its last field; after the
        // window has grown, a clear under that box would leave a strip of stale pixels.
        glViewport(0, 0, w, h);
        glScissor(0, 0, w, h);
    }
    GLubyte bg[3];
    ColorBytes(m_backgroundColor, bg);
    glClearColor(bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CChildView::DrawViewPass(int pass, int w, int h) {
    IVrFrameHooks& vr = *m_vr;
    if (vr.IsOpenVR()) {
        // Where the pass appears in the window. The eye passes then draw into their own
        // framebuffers; the spectator pass draws here directly.
        const viewmath::PixelRect sub = viewmath::OpenVRWindowViewport(w, h, pass, vr.HasSpectator());
        glViewport(sub.x, sub.y, sub.w, sub.h);
        if (pass < 2) {
            vr.StartPass(pass);
        }
    }
    if (m_bGradient == 1) {
        DrawBackgroundGradient();
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetupLights();
    ApplyFieldCameras();
    m_nPolygonCount = 0;
    SplitVolumeObjects();

    SetViewport(w, h, kWholeClient);
    if (vr.IsOpenVR()) {
        vr.ClipPlanesOn();
    }
    DrawRenderPasses();
    if (vr.IsOpenVR()) {
        vr.DrawOverlays();
    }
    SetViewport(w, h, kWholeClient);
    DrawFieldFrames();
    if (vr.IsOpenVR() && pass < 2) {
        vr.EndPass(pass);
    }
}

void CChildView::SetupLights() {
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    for (int i = 0; i < 8; ++i) {
        glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
    }
    unsigned lightIndex = 0;
    for (CGLObject* object : SceneObjects()) {
        if (HasTag(object, L"LIGH")) {
            if (auto* light = dynamic_cast<CGLObjectLIGH*>(object)) {
                // A ninth light asks for an enum OpenGL rejects; the error is harmless.
                SetupLight(light, GL_LIGHT0 + lightIndex);
            }
            ++lightIndex;
        }
    }
}

void CChildView::ApplyFieldCameras() {
    // The view matrix of a field is computed once per run of objects that share it.
    const std::vector<CGLObject*>& objects = SceneObjects();
    double view[16];
    IdentityMatrix4(view);
    if (GetFileHeader()->version >= 2) {
        // An object without a field link takes the camera of the nearest linked object
        // before it (the identity when there is none).
        const CGLObjectFLD* previous = nullptr;
        for (CGLObject* object : objects) {
            if (!object) {
                continue;
            }
            if (object->field && object->field != previous) {
                object->field->currentCamera.GetViewMatrix(view);
            }
            previous = object->field;
            object->SetMatrix(view);
        }
        return;
    }
    // Older files have no field links: everything is seen through the last field's camera.
    const CGLObjectFLD* last = nullptr;
    for (CGLObject* object : objects) {
        if (HasTag(object, L"FLD ")) {
            if (auto* field = dynamic_cast<CGLObjectFLD*>(object)) {
                last = field;
            }
        }
    }
    if (last) {
        last->currentCamera.GetViewMatrix(view);
    }
    for (CGLObject* object : objects) {
        if (object) {
            object->SetMatrix(view);
        }
    }
}

void CChildView::SplitVolumeObjects() {
    // The lists are kept between frames so that a steady frame allocates nothing.
    m_volumeList.clear();
    m_otherList.clear();
    for (CGLObject* object : SceneObjects()) {
        if (object) {
            (HasTag(object, L"VOLR") ? m_volumeList : m_otherList).push_back(object);
        }
    }
}

void CChildView::DrawRenderPasses() {
    for (const viewmath::RenderPass& rp : viewmath::kRenderPasses) {
        if (!rp.volumeList) {
            DrawObjectList(m_otherList, rp.depthTest, rp.transparentPass, rp.phase);
            continue;
        }
        if (!m_volumeList.empty()) {
            DrawVolumePass(rp);
        }
    }
    // The canvas lives only while volumes wait for it (ChildViewVolumes.cpp).
    if (!VolumeRefinementPending()) {
        ReleaseVolumeCanvas();
    }
}

void CChildView::SetViewport(int width, int height, const float fraction[4]) {
    const bool vrMode = m_vr->IsOculus() || m_vr->IsOpenVR();
    if (!vrMode) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
    }
    m_viewport =
        viewmath::FieldViewport(width, height, fraction, {m_nAspectMode, m_bPerspective, m_dHalfSize});
    SetProjection(&m_viewport);
    if (!vrMode) {
        const int w = m_viewport.right - m_viewport.left;
        const int h = m_viewport.top - m_viewport.bottom;
        glViewport(m_viewport.left, m_viewport.bottom, w, h);
        glScissor(m_viewport.left, m_viewport.bottom, w, h);
    }
}

void CChildView::SetProjection(const ViewportRecord* vp) {
    if (m_vr->IsOpenVR()) {
        m_vr->LoadProjection(GetAppState().vrPass, g_oculusEye, *vp);
        return;
    }
    if (m_vr->IsOculus() && g_oculusEye >= 0) {
        m_vr->LoadProjection(GetAppState().vrPass, g_oculusEye, *vp);
        return;
    }
    if (m_bPerspective) {
        glFrustum(vp->xmin, vp->xmax, vp->ymin, vp->ymax, 1.0, 100.0);
    } else {
        glOrtho(vp->xmin, vp->xmax, vp->ymin, vp->ymax, -100.0, 100.0);
    }
}

void CChildView::SetObjectViewport(CGLObject* object, int w, int h) {
    if (object->field) {
        SetViewport(w, h, object->field->viewportFraction);
        glGetDoublev(GL_PROJECTION_MATRIX, object->field->projection);
    } else {
        SetViewport(w, h, kWholeClient);
    }
}

void CChildView::DrawObjectList(const std::vector<CGLObject*>& list, bool depthTest, int transparentPass,
                                int phase) {
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    const int w = ClientWidth();
    const int h = ClientHeight();
    for (CGLObject* object : list) {
        // An object of another layer draws nothing in this pass, and the next object that
        // draws sets its own viewport and projection: its field's viewport is not set up.
        if (!object || !object->visible || !CGLObject::LayerInPhase(object->layer, phase)) {
            continue;
        }
        SetObjectViewport(object, w, h);
        if (object->fixed && object->tag == L"SKY ") {
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            SetProjection(&m_viewport);
            object->DrawInPass(m_ptCursor, &m_viewport, transparentPass, phase);
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
        } else {
            object->DrawInPass(m_ptCursor, &m_viewport, transparentPass, phase);
        }
    }
}

void CChildView::DrawBackgroundGradient() {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    // A textured surface of the last frame leaves texturing on; it would tint the gradient.
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLubyte top[3];
    GLubyte bottom[3];
    ColorBytes(m_gradientTopColor, top);
    ColorBytes(m_gradientBottomColor, bottom);
    glBegin(GL_TRIANGLE_STRIP);
    glColor3ubv(bottom);
    glVertex2i(-1, -1);
    glVertex2i(1, -1);
    glColor3ubv(top);
    glVertex2i(-1, 1);
    glVertex2i(1, 1);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void CChildView::SetupLight(CGLObjectLIGH* light, unsigned glLight) {
    if (!light) {
        return;
    }
    // The model-view matrix is the identity here: positions are in eye coordinates.
    light->ApplyTo(glLight);
    if (g_maxShininess == 1) {
        g_maxShininess = ProbeMaxShininess();
    }
    const float shininess = std::min(static_cast<float>(g_maxShininess), light->Values().shininess);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

void CChildView::DrawFieldFrames() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
    // The last object drawn may have been a textured surface.
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0.5f, 0.5f, 0.5f);
    for (CGLObject* object : SceneObjects()) {
        if (!HasTag(object, L"FLD ")) {
            continue;
        }
        const auto* field = dynamic_cast<const CGLObjectFLD*>(object);
        if (!field) {
            continue;
        }
        const float* f = field->viewportFraction;
        glBegin(GL_LINE_LOOP);
        glVertex2f(2 * f[0] - 1, 2 * f[1] - 1);
        glVertex2f(2 * f[2] - 1, 2 * f[1] - 1);
        glVertex2f(2 * f[2] - 1, 2 * f[3] - 1);
        glVertex2f(2 * f[0] - 1, 2 * f[3] - 1);
        glEnd();
    }
}

void CChildView::GetSceneBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin,
                                float& zmax) {
    xmin = ymin = zmin = FLT_MAX;
    xmax = ymax = zmax = -FLT_MAX;
    for (CGLObject* object : SceneObjects()) {
        if (!object || !object->visible || object->fixed) {
            continue;
        }
        xmin = std::min(xmin, object->bbox[0]);
        xmax = std::max(xmax, object->bbox[1]);
        ymin = std::min(ymin, object->bbox[2]);
        ymax = std::max(ymax, object->bbox[3]);
        zmin = std::min(zmin, object->bbox[4]);
        zmax = std::max(zmax, object->bbox[5]);
    }
}
