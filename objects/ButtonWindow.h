// The child window a toggle button shows itself in while the view is in window mode. The
// window belongs to the platform layer; the button reaches it through this interface and
// creates it through a factory that the view installs. Without a factory (window-free
// tests, tools) no window is made and a button in window mode shows nothing.
#pragma once

#include <functional>
#include <memory>

#include "DeviceContext.h"

class CGLObjectBTN;
class IChildView;

class IButtonWindow {
public:
    virtual ~IButtonWindow() = default;
    // Rectangle in the parent's client pixels.
    virtual RECT GetRect() const = 0;
    // Moves and sizes the window and asks for a repaint.
    virtual void Move(const RECT& rect) = 0;
    virtual bool IsShown() const = 0;
    virtual void Show(bool show) = 0;
    // Paints the picture now (normal while the button is on, dimmed while off).
    virtual void Redraw() = 0;
    // A disabled window takes no mouse input.
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled() const = 0;
};

// Makes the window of button (a child of owner's window with the given child id), or null.
using ButtonWindowFactory =
    std::function<std::unique_ptr<IButtonWindow>(CGLObjectBTN& button, IChildView& owner, unsigned id)>;

void SetButtonWindowFactory(ButtonWindowFactory factory);
std::unique_ptr<IButtonWindow> CreateButtonWindow(CGLObjectBTN& button, IChildView& owner, unsigned id);
