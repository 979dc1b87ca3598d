// Joins the OpenVR output to the view's frame: the head pose first, then the hand
// controllers, then per eye its framebuffer, its projection and the submission, and in every
// pass the controllers' clip planes, beams and the spectator's frustum.
#pragma once

#include <cstdint>

#include "VRControllerStep.h"
#include "VrFrameHooks.h"

class CChildView;

namespace openvr {

class OpenVRFrameHooks : public IVrFrameHooks {
public:
    explicit OpenVRFrameHooks(CChildView* view);
    bool IsOpenVR() const override { return true; }
    bool HasSpectator() const override;
    void BeginFrame() override;
    void ControllerStep() override;
    void StartPass(int pass) override;
    void EndPass(int pass) override;
    void LoadProjection(int pass, int eye, const ViewportRecord& vp) override;
    void ClipPlanesOn() override;
    void DrawOverlays() override;

    const vrcontrol::FrameControls& Controls() const { return m_controls; }

private:
    void DrawSpectatorFrustum();
    void DrawBeams();

    CChildView* m_view;
    vrcontrol::ControllerMemory m_memory;
    vrcontrol::FrameControls m_controls;
    // What the output reports, at most 15 controllers; kept so that a frame allocates nothing.
    uint32_t m_indices[15] = {};
    double m_matrices[15 * 16] = {};
    uint32_t m_packets[15] = {};
    uint64_t m_pressed[15] = {};
    uint64_t m_touched[15] = {};
    float m_axisX[15 * 5] = {};
    float m_axisY[15 * 5] = {};
    vrcontrol::ControllerReport m_reports[15];
};

// Starts the runtime once the view has its context (now, when it has one) and then sends the
// view's frames to the headset. When the start fails its message has been shown and the
// program goes on as the desktop viewer (OpenVR mode off).
void AttachToView(CChildView* view);

}  // namespace openvr
