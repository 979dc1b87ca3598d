// Joins the Oculus output to the view's frame: the eye loop draws into the eye buffers with
// each eye's projection, and the frame ends with the submission and the mirror image.
#pragma once

#include "VrFrameHooks.h"

class CChildView;

namespace oculus {

class OculusFrameHooks : public IVrFrameHooks {
public:
    explicit OculusFrameHooks(CChildView* view) : m_view(view) {}
    bool IsOculus() const override { return true; }
    void BeginFrame() override;
    void BeginEye(int eye) override;
    void EndEye(int eye) override;
    // The eye's projection; with the near clip of the settings on and a volume in the scene,
    // with the settings' head-mounted-display near and far planes.
    void LoadProjection(int pass, int eye, const ViewportRecord& vp) override;
    void SubmitFrame() override;

private:
    CChildView* m_view;
};

// Sets the eye buffers up once the view has its context (now, when it has one) and then
// sends the view's frames to the headset. When that fails the message is shown and the
// program goes on as the desktop viewer (Oculus mode off).
void AttachToView(CChildView* view);

}  // namespace oculus
