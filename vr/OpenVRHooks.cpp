/*
 * Connects the OpenVR output to the view's frame. Each frame starts with a pose update. Passes 0
 * and 1 draw the eyes with the output's eye projection and inverse head matrix, and pass 2 draws a
 * spectator view placed by the application state. ControllerStep gathers controller reports,
 * accumulates them into frame controls and, when they changed, moves the camera of each active
 * field. The controls' poses and clip flags then drive the controller clip planes and the lines
 * drawn over the scene. AttachToView builds the hooks only when OpenVR_Init returns nonzero.
 */
#include "OpenVRHooks.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "AppState.h"
#include "ChildView.h"
#include "GLObjectFLD.h"
#include "OpenVROutput.h"
#include "VrAttach.h"

namespace openvr {

OpenVRFrameHooks::OpenVRFrameHooks(CChildView* view)
    : m_view(view), m_memory(GetAppState().controllerSlots) {}

bool OpenVRFrameHooks::HasSpectator() const {
    return GetAppState().camera;
}

void OpenVRFrameHooks::BeginFrame() {
    OpenVR_UpdateHMDMatrixPose();
}

void OpenVRFrameHooks::ControllerStep() {
    m_controls = vrcontrol::FrameControls();
    // Fills parallel arrays with, for each controller, one index, a 16-value matrix, a packet,
    // button bits and 5 x and y axis values. count is the number of controllers filled.
    const int count =
        OpenVR_GetControlerMatrix(m_indices, m_matrices, m_packets, m_pressed, m_touched, m_axisX, m_axisY);
    // With no controllers, m_controls keeps the default just assigned, so the clip and overlay
    // code sees no stale state from an earlier frame.
    if (count <= 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        vrcontrol::ControllerReport& r = m_reports[i];
        r.deviceIndex = m_indices[i];
        // Controller i's data start at 16 * i in the matrices and 5 * i in the axis arrays. For
        // example, the second controller's pose is m_matrices[16..31].
        std::memcpy(r.pose, m_matrices + 16 * i, sizeof r.pose);
        r.pressed = m_pressed[i];
        std::memcpy(r.axisX, m_axisX + 5 * i, sizeof r.axisX);
        std::memcpy(r.axisY, m_axisY + 5 * i, sizeof r.axisY);
    }
    // m_memory, built from the application's controller slots, carries state from one frame to the
    // next.
    m_controls = vrcontrol::Accumulate(m_reports, count, m_memory);
    if (!m_controls.changed) {
        return;
    }
    const std::vector<CGLObject*> objects = m_view->GetObjects();
    const std::vector<int> ids = m_view->GetActiveFieldIds();
    const double viewSize = m_view->GetViewSize();
    for (CGLObject* object : objects) {
        // Only "FLD " objects whose id is among the active field ids are moved. binary_search
        // needs those ids sorted ascending.
        if (!object || object->tag != L"FLD " || !std::binary_search(ids.begin(), ids.end(), object->id)) {
            continue;
        }
        if (auto* field = dynamic_cast<CGLObjectFLD*>(object)) {
            // A field without a camera frame (eye on its centre) keeps its camera.
            vrcontrol::MoveCamera(field->currentCamera, m_controls, viewSize);
        }
    }
}

void OpenVRFrameHooks::StartPass(int pass) {
    OpenVR_StartFrame(pass);
}

void OpenVRFrameHooks::EndPass(int pass) {
    OpenVR_EndFrame(pass);
}

void OpenVRFrameHooks::LoadProjection(int pass, int /*eye*/, const ViewportRecord& /*vp*/) {
    // Each eye pass multiplies that pass's eye projection by its inverse head matrix, both taken
    // from the output.
    if (pass == 0 || pass == 1) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMultMatrixd(OpenVR_GetEyeProjectionMatrix(pass));
        glMultMatrixd(OpenVR_GetHmdInverseMatrix(pass));
    } else if (pass == 2) {
        const double b = m_view->GetViewSize();
        const double* spectator = GetAppState().spectator;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A symmetric frustum with half-width b and half-height b * 540 / 960, from near 1 to far
        // 100. For example, b = 0.96 gives a half-height of 0.54.
        glFrustum(-b, b, -b * 540.0 / 960.0, b * 540.0 / 960.0, 1.0, 100.0);
        // Translates by spectator[0..2] first, then rotates by spectator[3] degrees about y.
        glRotated(spectator[3], 0.0, 1.0, 0.0);
        glTranslated(spectator[0], spectator[1], spectator[2]);
    }
}

void OpenVRFrameHooks::ClipPlanesOn() {
    // The plane (0, -1, 0, 0) keeps points with y <= 0 in the controller's frame, which is the
    // side below the controller.
    static const GLdouble kBelowController[4] = {0.0, -1.0, 0.0, 0.0};
    glMatrixMode(GL_MODELVIEW);
    // Plane k belongs to controller k. glClipPlane takes the plane through the modelview loaded
    // just before it, so each plane follows its controller's pose.
    for (int k = 0; k < 2; ++k) {
        glLoadMatrixd(m_controls.pose[k]);
        if (m_controls.clip[k]) {
            glClipPlane(GL_CLIP_PLANE0 + k, kBelowController);
            glEnable(GL_CLIP_PLANE0 + k);
        }
    }
}

void OpenVRFrameHooks::DrawOverlays() {
    for (int k = 0; k < 2; ++k) {
        // The clip planes are switched off before the overlays so that the spectator frustum and
        // the controller lines are not cut.
        if (m_controls.clip[k]) {
            glDisable(GL_CLIP_PLANE0 + k);
        }
    }
    glDisable(GL_DEPTH_TEST);
    DrawSpectatorFrustum();
    DrawBeams();
}

void OpenVRFrameHooks::DrawSpectatorFrustum() {
    AppState& app = GetAppState();
    // Drawn only while the countdown is positive, and each call uses up one frame of it.
    if (!app.camera || app.frustumCountdown <= 0) {
        return;
    }
    --app.frustumCountdown;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Undoes the spectator projection's rotation and translation in reverse order, so the lines
    // sit where the spectator camera is.
    glTranslated(-app.spectator[0], -app.spectator[1], -app.spectator[2]);
    glRotated(-app.spectator[3], 0.0, 1.0, 0.0);
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    // Near (n = 1) and far (n = 100) rectangles, each scaled by n to match the pass 2 frustum.
    for (const double n : {1.0, 100.0}) {
        const double b = m_view->GetViewSize() * n;
        const double h = b * 540.0 / 960.0;
        const double corners[4][2] = {{b, h}, {-b, h}, {-b, -h}, {b, -h}};
        for (const auto& c : corners) {
            glVertex3d(0, 0, 0);
            glVertex3d(c[0], c[1], -n);
        }
        for (int i = 0; i < 4; ++i) {
            glVertex3d(corners[i][0], corners[i][1], -n);
            glVertex3d(corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], -n);
        }
    }
    glEnd();
}

void OpenVRFrameHooks::DrawBeams() {
    glMatrixMode(GL_MODELVIEW);
    for (int k = 0; k < 2; ++k) {
        glLoadMatrixd(m_controls.pose[k]);
        glDisable(GL_LIGHTING);
        glLineWidth(3.0f);
        glBegin(GL_LINES);
        // A clipping controller shows the clip plane's square just below it. Otherwise controller
        // 0 shows a red arrow pointing back at its origin, and controller 1 shows a green arrow
        // pointing away along -z.
        if (m_controls.clip[k]) {
            glColor3f(0, 1, 1);
            const float square[5][3] = {{-0.5f, -0.01f, 0},
                                        {-0.5f, -0.01f, -1},
                                        {0.5f, -0.01f, -1},
                                        {0.5f, -0.01f, 0},
                                        {-0.5f, -0.01f, 0}};
            for (int i = 0; i < 4; ++i) {
                glVertex3fv(square[i]);
                glVertex3fv(square[i + 1]);
            }
        } else if (k == 0) {
            glColor3f(1, 0, 0);
            glVertex3f(0, 0, -0.25f);
            glVertex3f(0, 0, 0);
            glVertex3f(0, 0, 0);
            glVertex3f(0.05f, 0, -0.05f);
            glVertex3f(0, 0, 0);
            glVertex3f(-0.05f, 0, -0.05f);
        } else {
            glColor3f(0, 1, 0);
            glVertex3f(0, 0, 0);
            glVertex3f(0, 0, -0.25f);
            glVertex3f(0, 0, -0.25f);
            glVertex3f(0.05f, 0, -0.2f);
            glVertex3f(0, 0, -0.25f);
            glVertex3f(-0.05f, 0, -0.2f);
        }
        glEnd();
    }
}

void AttachToView(CChildView* view) {
    vrattach::AttachOutput(
        view,
        [view]() -> std::unique_ptr<IVrFrameHooks> {
            return OpenVR_Init() != 0 ? std::make_unique<OpenVRFrameHooks>(view) : nullptr;
        },
        GetAppState().openVR);
}

}  // namespace openvr
