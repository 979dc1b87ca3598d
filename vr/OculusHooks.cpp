/*
 * Adapts the Oculus output to the view's frame hooks. Each hook forwards to the matching Oculus
 * output call. AttachToView hands the attach code a factory that builds the hooks only when the
 * eye buffers could be set up.
 */
#include "OculusHooks.h"

#include "AppState.h"
#include "ChildView.h"
#include "OculusOutput.h"
#include "ViewSettings.h"
#include "VrAttach.h"

namespace oculus {

void OculusFrameHooks::BeginFrame() {
    BeginOculusFrame();
}

void OculusFrameHooks::BeginEye(int eye) {
    BeginOculusEye(eye);
}

void OculusFrameHooks::EndEye(int eye) {
    EndOculusEye(eye);
}

void OculusFrameHooks::LoadProjection(int /*pass*/, int eye, const ViewportRecord& /*vp*/) {
    // The output's state holds poses and buffers for eyes 0 and 1 only, so any other index leaves
    // the projection as it is.
    if (eye < 0 || eye > 1) {
        return;
    }
    const ViewSettings& settings = GetViewSettings();
    if (settings.nearClipEnabled && m_view->HasVolume()) {
        SetOculusProjectionNearFar(eye, settings.vrNearPlane, settings.vrFarPlane);
    } else {
        SetOculusProjection(eye);
    }
}

void OculusFrameHooks::SubmitFrame() {
    SubmitOculusFrame();
}

void AttachToView(CChildView* view) {
    vrattach::AttachOutput(
        view,
        [view]() -> std::unique_ptr<IVrFrameHooks> {
            return InitOculusBuffers() ? std::make_unique<OculusFrameHooks>(view) : nullptr;
        },
        GetAppState().oculus);
}

}  // namespace oculus
