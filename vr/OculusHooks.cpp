#include "OculusHooks.h"

#include "AppState.h"
#include "ChildView.h"
#include "OculusOutput.h"
#include "ViewSettings.h"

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

namespace {

void SetUp(CChildView* view) {
    view->MakeCurrent();
    if (InitOculusBuffers()) {
        view->AdoptVrHooks(std::make_unique<OculusFrameHooks>(view));
    } else {
        GetAppState().oculus = false;
        view->SetVrHooks(nullptr);
    }
}

}  // namespace

void AttachToView(CChildView* view) {
    if (view->ContextReady()) {
        SetUp(view);
        return;
    }
    QObject::connect(
        view, &CChildView::contextReady, view, [view] { SetUp(view); }, Qt::SingleShotConnection);
}

}  // namespace oculus
