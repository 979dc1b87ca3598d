// The child window of a toggle button in the view's window mode: a small widget over the
// view that paints the button's picture, normal while the button is on and dimmed while it
// is off, and hands its mouse input to the view at once (press, release, move), so that a
// click on the window counts exactly like a click on a button drawn with OpenGL.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "ButtonWindow.h"
#include "SceneTypes.h"

class CGLObjectBTN;
class IChildView;

class CWndBtn : public QWidget {
public:
    explicit CWndBtn(QWidget* parent);

    // Builds both pictures from the button's and takes the child id. The window starts
    // hidden and empty; the button sizes, moves and shows it.
    bool Create(CGLObjectBTN* button, IChildView* owner, unsigned id);
    // Paints now.
    void Redraw();
    // The picture painted in the current state of the button, top row first.
    QImage CurrentPicture() const;

    CGLObjectBTN* button = nullptr;  // not owned: the button owns the window
    unsigned childId = 0;
    int width = 0;
    int height = 0;
    // B, G, R, 0 a pixel, rows bottom first (a 32-bit bottom-up DIB).
    std::vector<unsigned char> normalBits;
    std::vector<unsigned char> dimmedBits;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The event's position in the view's client pixels (device pixels, as the GL viewport).
    POINT InView(const QMouseEvent* event) const;
};

// The factory the view installs: a CWndBtn parented to the owner's window.
std::unique_ptr<IButtonWindow> MakeButtonWindow(CGLObjectBTN& button, IChildView& owner, unsigned id);
