#include "WndBtn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "ChildView.h"
#include "GLObjectBTN.h"

namespace {

// The window as the button sees it. The view may delete its child windows before the button
// goes (when the view itself is destroyed); the guarded pointer then just turns null.
class ButtonWindowHandle : public IButtonWindow {
public:
    explicit ButtonWindowHandle(CWndBtn* window) : m_window(window) {}
    ~ButtonWindowHandle() override { delete m_window.data(); }

    RECT GetRect() const override {
        if (!m_window) {
            return RECT{};
        }
        const double ratio = m_window->devicePixelRatioF();
        const QRect g = m_window->geometry();
        return RECT{static_cast<int>(std::lround(g.left() * ratio)),
                    static_cast<int>(std::lround(g.top() * ratio)),
                    static_cast<int>(std::lround((g.left() + g.width()) * ratio)),
                    static_cast<int>(std::lround((g.top() + g.height()) * ratio))};
    }
    void Move(const RECT& r) override {
        if (!m_window) {
            return;
        }
        const double ratio = m_window->devicePixelRatioF();
        m_window->setGeometry(static_cast<int>(std::lround(r.left / ratio)),
                              static_cast<int>(std::lround(r.top / ratio)),
                              static_cast<int>(std::lround((r.right - r.left) / ratio)),
                              static_cast<int>(std::lround((r.bottom - r.top) / ratio)));
        m_window->update();
    }
    // Whether the window is meant to be shown (a hidden parent hides it on screen anyway).
    bool IsShown() const override { return m_window && !m_window->isHidden(); }
    void Show(bool show) override {
        if (m_window) {
            m_window->setVisible(show);
        }
    }
    void Redraw() override {
        if (m_window) {
            m_window->Redraw();
        }
    }
    void Enable(bool enable) override {
        if (m_window) {
            m_window->setEnabled(enable);
        }
    }
    bool IsEnabled() const override { return m_window && m_window->isEnabled(); }

private:
    QPointer<CWndBtn> m_window;
};

}  // namespace

CWndBtn::CWndBtn(QWidget* parent) : QWidget(parent) {
    setVisible(false);
    // Moves without a held button reach the view too: they keep its cursor position current.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CWndBtn::Create(CGLObjectBTN* btn, IChildView* owner, unsigned id) {
    if (!btn || !btn->HasPicture()) {
        return false;
    }
    button = btn;
    childId = id;
    width = btn->width;
    height = btn->height;
    const bool bright = owner && owner->GetBrightBackground() != 0;
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    normalBits.assign(bytes, 0);
    dimmedBits.assign(bytes, 0);
    for (size_t p = 0; p + 3 < bytes; p += 4) {
        // The button's bytes are R, G, B; a DIB pixel is B, G, R.
        normalBits[p + 0] = btn->image[p + 2];
        normalBits[p + 1] = btn->image[p + 1];
        normalBits[p + 2] = btn->image[p + 0];
        for (size_t k = 0; k < 3; ++k) {
            const int c = normalBits[p + k];
            dimmedBits[p + k] = static_cast<unsigned char>(bright ? 255 - (255 - c) / 3 : c / 3);
        }
    }
    return true;
}

QImage CWndBtn::CurrentPicture() const {
    QImage picture(width, height, QImage::Format_RGB32);
    const std::vector<unsigned char>& bits = (button && button->state) ? normalBits : dimmedBits;
    for (int row = 0; row < height; ++row) {
        // Bottom-up rows: the first row of the bits is the bottom row on screen.
        const unsigned char* in = bits.data() + static_cast<size_t>(height - 1 - row) * width * 4;
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int col = 0; col < width; ++col) {
            out[col] = qRgb(in[4 * col + 2], in[4 * col + 1], in[4 * col + 0]);
        }
    }
    return picture;
}

void CWndBtn::Redraw() {
    repaint();
}

void CWndBtn::paintEvent(QPaintEvent*) {
    if (width <= 0 || height <= 0) {
        return;
    }
    QPainter painter(this);
    // The window is the picture's size in device pixels, so nothing is stretched.
    painter.drawImage(QRectF(0, 0, width / devicePixelRatioF(), height / devicePixelRatioF()),
                      CurrentPicture());
}

POINT CWndBtn::InView(const QMouseEvent* event) const {
    const QPointF p = mapToParent(event->position());
    const double ratio = devicePixelRatioF();
    return POINT{static_cast<int>(std::floor(p.x() * ratio)), static_cast<int>(std::floor(p.y() * ratio))};
}

void CWndBtn::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointer<CWndBtn> self(this);
    if (auto* view = qobject_cast<CChildView*>(parentWidget())) {
        view->OnButtonWndLButtonDown(InView(event));
    }
    if (self) {
        update();
    }
}

void CWndBtn::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointer<CWndBtn> self(this);
    if (auto* view = qobject_cast<CChildView*>(parentWidget())) {
        view->OnButtonWndLButtonUp(InView(event));
    }
    // The view may have reloaded the scene meanwhile and this window gone with its button.
    if (self) {
        update();
    }
}

void CWndBtn::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (auto* view = qobject_cast<CChildView*>(parentWidget())) {
        view->OnButtonWndMouseMove(InView(event));
    }
}

std::unique_ptr<IButtonWindow> MakeButtonWindow(CGLObjectBTN& button, IChildView& owner, unsigned id) {
    CWnd* parentWnd = owner.GetWnd();
    QWidget* parent = parentWnd ? parentWnd->GetWidget() : nullptr;
    if (!parent) {
        return nullptr;
    }
    auto* window = new CWndBtn(parent);
    if (!window->Create(&button, &owner, id)) {
        delete window;
        return nullptr;
    }
    return std::make_unique<ButtonWindowHandle>(window);
}
