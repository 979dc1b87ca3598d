// The points at which a head-mounted-display output joins the view's frame. The view calls
// them in the order of its frame; the desktop output answers "not in VR" and does nothing.
// The VR outputs derive from this and are installed with CChildView::SetVrHooks.
#pragma once

struct ViewportRecord;

class IVrFrameHooks {
public:
    virtual ~IVrFrameHooks() = default;

    virtual bool IsOculus() const { return false; }
    virtual bool IsOpenVR() const { return false; }
    // OpenVR spectator pass (a third pass in the upper half of the window).
    virtual bool HasSpectator() const { return false; }

    // Start of the frame body (pose update, Oculus frame begin).
    virtual void BeginFrame() {}
    // After the clear: the hand controllers may move the field cameras (OpenVR).
    virtual void ControllerStep() {}
    virtual void BeginEye(int /*eye*/) {}
    virtual void EndEye(int /*eye*/) {}
    // OpenVR passes 0 and 1: bind the eye's framebuffer, set its viewport and clear it.
    virtual void StartPass(int /*pass*/) {}
    // OpenVR passes 0 and 1: submit the eye image and show it in the window sub-viewport.
    virtual void EndPass(int /*pass*/) {}
    // Loads the projection of an OpenVR pass, or of an Oculus eye (eye 0 or 1), on the
    // projection stack; the view loads its own outside the VR modes.
    virtual void LoadProjection(int /*pass*/, int /*eye*/, const ViewportRecord& /*vp*/) {}
    // OpenVR: clip planes before the passes, and the overlays (frustum, beams) after them.
    virtual void ClipPlanesOn() {}
    virtual void DrawOverlays() {}
    // After the eye loop: Oculus frame submission and mirror blit.
    virtual void SubmitFrame() {}
};
