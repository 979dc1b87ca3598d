// The display settings of the view that a scene's environment record sets. The view
// implements it beside IChildView; the environment object finds it through its owner, so no
// scene object needs the view class itself.
#pragma once

#include <cstdint>

class IEnvironmentTarget {
public:
    virtual ~IEnvironmentTarget() = default;

    // How the half size is fitted to the viewport: 0 horizontal half-extent, 1 vertical,
    // 2 the shorter side.
    virtual void SetAspectMode(int mode) = 0;
    // 1 perspective projection, 0 orthographic.
    virtual void SetPerspective(int perspective) = 0;
    // Half size of the projection window (scene units; the view reads it back as
    // IChildView::GetViewSize).
    virtual void SetHalfSize(double halfSize) = 0;
    // 1: images and labels invert their blending for a bright background.
    virtual void SetBrightBackground(int bright) = 0;
    // 1 draws the two-colour background gradient; the record keeps the current value when it
    // has no gradient item, so the switch is read back.
    virtual int GetGradient() = 0;
    virtual void SetGradient(int gradient) = 0;
    // Colour words: red in the lowest byte, then green and blue; the fourth byte is not used.
    virtual void SetBackgroundColor(uint32_t color) = 0;
    virtual void SetGradientTopColor(uint32_t color) = 0;
    virtual void SetGradientBottomColor(uint32_t color) = 0;
    // Declutter level of the text labels (IChildView::GetLabelDeclutter).
    virtual void SetLabelDeclutter(int level) = 0;
};
