// Mouse and keyboard input of the view: the key table, the Ctrl pause, left clicks offered to
// the scene objects first, the drag flags, and the choice between the view's own navigation
// (ChildViewNavigation.cpp) and one navigation controller per field.
//
// Qt delivers what the window messages carried: positions come in logical pixels and are
// scaled to the device pixels the GL viewport counts; a held key repeats its press, and the
// releases between its repeated presses are dropped (the key tracker keeps those Qt leaves
// unmarked from reaching the view; only the final release counts);
// mouse events that Qt or the system synthesised from touch or a pen are ignored, since touch
// reaches the view through its own path.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "AppState.h"
#include "ChildView.h"
#include "GLObjectFLD.h"
#include "HostServices.h"
#include "KeyTracker.h"
#include "Matrix4.h"
#include "MouseOperation.h"
#include "ViewNavigation.h"
#include "ViewSettings.h"
#include "VirtualKeys.h"

namespace {

using MouseOperationLibrary::kButtonLeft;
using MouseOperationLibrary::kButtonMiddle;
using MouseOperationLibrary::kButtonRight;
using MouseOperationLibrary::kKeyAlt;
using MouseOperationLibrary::kKeyCtrl;
using MouseOperationLibrary::kKeyShift;

constexpr int kBuiltInScheme = 7;

bool IsSynthesised(const QMouseEvent* event) {
    return event->source() != Qt::MouseEventNotSynthesized;
}

int ButtonBits(Qt::MouseButtons buttons) {
    return (buttons.testFlag(Qt::LeftButton) ? kButtonLeft : 0) |
           (buttons.testFlag(Qt::MiddleButton) ? kButtonMiddle : 0) |
           (buttons.testFlag(Qt::RightButton) ? kButtonRight : 0);
}

int ModifierBits(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::ControlModifier) ? kKeyCtrl : 0) |
           (modifiers.testFlag(Qt::ShiftModifier) ? kKeyShift : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? kKeyAlt : 0);
}

// The virtual-key code of a key the view handles (either Ctrl key as VK_CONTROL), else 0.
int ViewKey(const QKeyEvent* event) {
    const int key =
        platform::KeyTracker::VirtualKeyFromQt(event->key(), event->modifiers(), event->nativeVirtualKey());
    switch (key) {
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case 'A':
        case 'I':
        case 'R':
        case 'S':
        case 'X':
        case 'Y':
        case 'Z':
            return key;
        default:
            return 0;
    }
}

}  // namespace

void CChildView::InitInput() {
    // Moves arrive without buttons too (the controllers and the idle tick read them).
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

int CChildView::GetMouseOperationScheme(int id, int sub) {
    if (id == 0) {
        switch (sub) {
            case 1:
                return 2;
            case 2:
                return 1;
            case 3:
                return 3;
            case 4:
                return 4;
            default:
                return 5;
        }
    }
    if (id >= 1 && id <= 10) {
        return id + 4;
    }
    return 0;
}

bool CChildView::IsBuiltInNavigation() {
    const ViewSettings& settings = GetViewSettings();
    return GetMouseOperationScheme(settings.mouseOperation, settings.mouseOperationSub) == kBuiltInScheme;
}

int CChildView::GetModifierKeys() {
    return (host::IsKeyDown(VK_CONTROL) ? kKeyCtrl : 0) | (host::IsKeyDown(VK_SHIFT) ? kKeyShift : 0) |
           (host::IsKeyDown(VK_MENU) ? kKeyAlt : 0);
}

// ---- Qt events

void CChildView::mousePressEvent(QMouseEvent* event) {
    const double ratio = devicePixelRatioF();
    const POINT point{static_cast<int>(std::floor(event->position().x() * ratio)),
                      static_cast<int>(std::floor(event->position().y() * ratio))};
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton && IsSynthesised(event)) {
        return;
    }
    // Qt does not promise a move to the press point before the press: the cursor is brought
    // up to date here, so the objects are offered the click where it happened.
    m_ptPrevCursor = m_ptCursor;
    m_ptCursor = point;
    event->accept();
    if (button == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        HandleLButtonDown(point);
        return;
    }
    if (button != Qt::MiddleButton && button != Qt::RightButton) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // While a button is held Qt sends every move to this widget (an implicit grab), which is
    // the capture of the drag.
    if (button == Qt::MiddleButton) {
        m_bMiddleDrag = true;
    } else {
        m_bRightDrag = true;
    }
    if (!IsBuiltInNavigation()) {
        BeginDrag(point);
    }
}

void CChildView::mouseReleaseEvent(QMouseEvent* event) {
    const double ratio = devicePixelRatioF();
    const POINT point{static_cast<int>(std::floor(event->position().x() * ratio)),
                      static_cast<int>(std::floor(event->position().y() * ratio))};
    const Qt::MouseButton button = event->button();
    event->accept();
    if (button == Qt::LeftButton) {
        if (!IsSynthesised(event)) {
            HandleLButtonUp(point);
        }
        return;
    }
    if (button != Qt::MiddleButton && button != Qt::RightButton) {
        return;
    }
    if (button == Qt::MiddleButton) {
        m_bMiddleDrag = false;
    } else {
        m_bRightDrag = false;
    }
    if (!IsBuiltInNavigation()) {
        EndDrag(point, button == Qt::MiddleButton ? kButtonMiddle : kButtonRight,
                ModifierBits(event->modifiers()));
    }
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    if (IsSynthesised(event)) {
        return;
    }
    event->accept();
    const double ratio = devicePixelRatioF();
    const POINT point{static_cast<int>(std::floor(event->position().x() * ratio)),
                      static_cast<int>(std::floor(event->position().y() * ratio))};
    OnMouseMove(point, ButtonBits(event->buttons()), ModifierBits(event->modifiers()));
}

void CChildView::wheelEvent(QWheelEvent* event) {
    event->accept();
    const double ratio = devicePixelRatioF();
    const POINT point{static_cast<int>(std::floor(event->position().x() * ratio)),
                      static_cast<int>(std::floor(event->position().y() * ratio))};
    // The vertical wheel, 120 a notch, positive away from the user.
    OnMouseWheel(event->angleDelta().y(), point, ButtonBits(event->buttons()),
                 ModifierBits(event->modifiers()));
}

void CChildView::keyPressEvent(QKeyEvent* event) {
    const int key = ViewKey(event);
    if (key == 0) {
        QOpenGLWidget::keyPressEvent(event);  // not one of the view's keys: the parent may want it
        return;
    }
    event->accept();
    // Auto-repeat presses come through: a held arrow key repeats its step.
    OnKeyDown(key);
}

void CChildView::keyReleaseEvent(QKeyEvent* event) {
    const int key = ViewKey(event);
    if (key == 0) {
        QOpenGLWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A held key sends releases marked as auto-repeat between its repeated presses; the key is
    // released only once, at the end.
    if (event->isAutoRepeat()) {
        return;
    }
    OnKeyUp(key);
}

// ---- Handlers

void CChildView::HandleLButtonDown(POINT point) {
    const bool dragging = m_bLeftDrag || m_bMiddleDrag || m_bRightDrag;
    if (!dragging) {
        const std::vector<CGLObject*>& objects = SceneObjects();
        if (!objects.empty()) {
            // Every object is asked, also after one has taken the click.
            int taken = 0;
            for (CGLObject* object : objects) {
                if (object && object->OnLButtonDown(m_ptCursor)) {
                    taken = 1;
                }
            }
            if (taken) {
                RenderFrame();
                return;
            }
        }
    }
    m_bLeftDrag = true;
    if (!IsBuiltInNavigation()) {
        BeginDrag(point);
    }
}

void CChildView::HandleLButtonUp(POINT point) {
    if (m_bLeftDrag || m_bMiddleDrag || m_bRightDrag) {
        m_bLeftDrag = false;
        if (!IsBuiltInNavigation()) {
            EndDrag(point, kButtonLeft);
        }
        return;
    }
    // The press went to an object: its release does too (a toggle button switches here).
    for (CGLObject* object : SceneObjects()) {
        if (object) {
            object->OnLButtonUp(m_ptCursor);
        }
    }
    RenderFrame();
}

void CChildView::OnMouseMove(POINT point, int buttons, int keys) {
    m_ptPrevCursor = m_ptCursor;
    m_ptCursor = point;
    if (IsBuiltInNavigation()) {
        const POINT delta{m_ptCursor.x - m_ptPrevCursor.x, m_ptCursor.y - m_ptPrevCursor.y};
        NavigateByDelta(0, &delta);
    } else {
        NavigateWithMouseOperations(&point, 0, 0, buttons, keys);
    }
    RenderFrame();
    OnIdleTick();
}

void CChildView::OnMouseWheel(int zDelta, POINT point, int buttons, int keys) {
    m_nWheelDelta = static_cast<int16_t>(zDelta);
    if (IsBuiltInNavigation()) {
        const POINT none{0, 0};
        NavigateByDelta(0, &none);
        RenderFrame();
    } else if (NavigateWithMouseOperations(&point, zDelta, 2, buttons, keys)) {
        RenderFrame();
    }
    m_nWheelDelta = 0;
}

void CChildView::BeginDrag(POINT point) {
    const int w = ClientWidth();
    const int h = ClientHeight();
    const std::vector<int> ids = GetActiveFieldIds();
    const std::vector<CGLObjectFLD*> fields = FieldObjects();
    // Controllers pair with fields by position; fields beyond the list have none.
    const size_t count = std::min(fields.size(), m_mouseOperations.size());
    for (size_t i = 0; i < count; ++i) {
        MouseOperationLibrary::IMouseOperation* controller = m_mouseOperations[i];
        CGLObjectFLD* field = fields[i];
        if (!controller || !std::binary_search(ids.begin(), ids.end(), field->id)) {
            continue;
        }
        const float* f = field->viewportFraction;
        controller->ButtonDown(point.x, point.y);
        controller->SetViewportSize(static_cast<int>(w * (f[2] - f[0])), static_cast<int>(h * (f[3] - f[1])));
        controller->SetRotationCenter(0.0, 0.0, 0.0);
    }
}

void CChildView::EndDrag(POINT point, int buttonBit, int keys) {
    if (NavigateWithMouseOperations(&point, 0, 1, buttonBit, keys)) {
        RenderFrame();
    }
}

bool CChildView::NavigateWithMouseOperations(const POINT* point, int wheelDelta, int kind, int buttons,
                                             int keys) {
    if (!point) {
        return false;
    }
    const ViewSettings& settings = GetViewSettings();
    const int scheme = GetMouseOperationScheme(settings.mouseOperation, settings.mouseOperationSub);
    if (keys < 0) {
        keys = GetModifierKeys();
    }
    const std::vector<int> ids = GetActiveFieldIds();
    MakeCurrent();
    bool changed = false;
    const int w = ClientWidth();
    const int h = ClientHeight();
    const std::vector<CGLObjectFLD*> fields = FieldObjects();
    const size_t count = std::min(fields.size(), m_mouseOperations.size());
    for (size_t i = 0; i < count; ++i) {
        CGLObjectFLD* field = fields[i];
        MouseOperationLibrary::IMouseOperation* controller = m_mouseOperations[i];
        if (!controller || !std::binary_search(ids.begin(), ids.end(), field->id)) {
            continue;
        }
        double v[16];
        if (!CameraIsFinite(field->currentCamera) || !field->currentCamera.GetViewMatrix(v)) {
            continue;  // no view to hand over
        }
        double p[3] = {0.0, 0.0, 0.0};
        if (m_bRotateAboutModelCentre) {
            const float* b = field->bbox;
            TransformPoint(v, (static_cast<double>(b[0]) + b[1]) / 2.0,
                           (static_cast<double>(b[2]) + b[3]) / 2.0, (static_cast<double>(b[4]) + b[5]) / 2.0,
                           p);
        }
        // The controller works on the view scaled by 5, with the pivot at the origin.
        double n[16];
        double t[16];
        MakeTranslationMatrix(-p[0], -p[1], -p[2], t);
        MultiplyMatrix4(n, t, v);
        double s[16];
        MakeUniformScaleMatrix(5.0, s);
        MultiplyMatrix4InPlace(s, n);
        const float* f = field->viewportFraction;
        const int viewport[4] = {static_cast<int>(w * f[0]), static_cast<int>(h * f[1]),
                                 static_cast<int>((f[2] - f[0]) * w), static_cast<int>((f[3] - f[1]) * h)};
        bool result = false;
        switch (kind) {
            case 0:
                result = controller->MoveMatrix(scheme, keys, buttons, point->x, point->y, field->projection,
                                                viewport, n);
                break;
            case 1:
                result = controller->ButtonUpMatrix(scheme, keys, buttons, point->x, point->y, n);
                break;
            case 2:
                result = controller->WheelMatrix(scheme, keys, point->x, point->y,
                                                 static_cast<double>(static_cast<int16_t>(wheelDelta)),
                                                 field->projection, viewport, n);
                break;
            default:
                break;
        }
        if (!result) {
            continue;
        }
        MakeUniformScaleMatrix(0.2, s);
        MultiplyMatrix4InPlace(s, n);
        MakeTranslationMatrix(p[0], p[1], p[2], t);
        MultiplyMatrix4InPlace(t, n);
        LookAtCamera camera = field->currentCamera;
        if (camera.SetViewMatrix(n) > 0.0 && CameraIsFinite(camera)) {
            field->currentCamera = camera;
            changed = true;
            PictureChanged();
        }
    }
    setFocus(Qt::OtherFocusReason);
    ReleaseCurrent();
    return changed;
}

void CChildView::OnKeyDown(int key) {
    const double k = ScaleFactorK();
    const bool ctrl = host::IsKeyDown(VK_CONTROL);
    const bool shift = host::IsKeyDown(VK_SHIFT);
    AppState& app = GetAppState();
    if (key == VK_CONTROL) {
        m_bCtrlPause = true;
        const std::vector<CGLObject*>& objects = SceneObjects();
        for (CGLObject* object : objects) {
            if (object) {
                object->anim.paused = true;
            }
        }
        if (!objects.empty()) {
            RenderFrame();
        }
        return;
    }
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) {
        return;
    }
    if (app.openVR) {
        // The spectator camera of the head-mounted display; frames are drawn continuously.
        app.frustumCountdown = 300;
        double* spectator = app.spectator;
        switch (key) {
            case VK_LEFT:
                (shift ? spectator[3] : spectator[0]) += shift ? -1.0 : 0.03;
                break;
            case VK_RIGHT:
                (shift ? spectator[3] : spectator[0]) += shift ? 1.0 : -0.03;
                break;
            case VK_UP:
                (shift ? spectator[1] : spectator[2]) += shift ? -0.03 : 0.03;
                break;
            default:
                (shift ? spectator[1] : spectator[2]) += shift ? 0.03 : -0.03;
                break;
        }
        return;
    }
    if (ClientWidth() <= 0) {
        return;  // no width: the step would be infinite
    }
    double m[16];
    switch (key) {
        case VK_LEFT:
            MakeXYTranslationMatrix(-3.0 * k, 0.0, m);
            break;
        case VK_RIGHT:
            MakeXYTranslationMatrix(3.0 * k, 0.0, m);
            break;
        case VK_UP:
            if (ctrl) {
                MakeUniformScaleMatrix(1.02, m);
            } else {
                MakeXYTranslationMatrix(0.0, 3.0 * k, m);
            }
            break;
        default:
            if (ctrl) {
                MakeUniformScaleMatrix(1.0 / 1.02, m);
            } else {
                MakeXYTranslationMatrix(0.0, -3.0 * k, m);
            }
            break;
    }
    const std::vector<int> ids = GetActiveFieldIds();
    for (CGLObjectFLD* field : FieldObjects()) {
        if (std::binary_search(ids.begin(), ids.end(), field->id)) {
            ApplyCameraMatrix(field->currentCamera, m, nullptr);  // the model centre plays no part
        }
    }
    RenderFrame();
}

void CChildView::OnKeyUp(int key) {
    const std::vector<int> ids = GetActiveFieldIds();
    const bool shift = host::IsKeyDown(VK_SHIFT);
    switch (key) {
        case VK_CONTROL:
            ResumeAnimations();
            if (!SceneObjects().empty()) {
                RenderFrame();
            }
            return;
        case 'A':
            if (!m_constraintMarks[kMarkA]) {
                ApplyPreset(m_timerA, ids,
                            [this](const LookAtCamera& s, LookAtCamera& r) { SnapToNearestAxis(s, r); });
            }
            break;
        case 'I':
            if (!m_constraintMarks[kMarkI]) {
                ApplyPreset(m_timerI, ids, [this, shift](const LookAtCamera& s, LookAtCamera& r) {
                    IsometricView(s, r, shift);
                });
            }
            break;
        case 'R':
            for (CGLObjectFLD* field : FieldObjects()) {
                if (std::binary_search(ids.begin(), ids.end(), field->id)) {
                    field->ResetView();
                }
            }
            break;
        case 'S':
            m_bRotateAboutModelCentre = !m_bRotateAboutModelCentre;
            break;
        case 'X':
            if (!m_constraintMarks[kMarkX]) {
                ApplyPreset(m_timerX, ids, [this, shift](const LookAtCamera& s, LookAtCamera& r) {
                    LookAlongX(s, r, shift);
                });
            }
            break;
        case 'Y':
            if (!m_constraintMarks[kMarkY]) {
                ApplyPreset(m_timerY, ids, [this, shift](const LookAtCamera& s, LookAtCamera& r) {
                    LookAlongY(s, r, shift);
                });
            }
            break;
        case 'Z':
            if (!m_constraintMarks[kMarkZ]) {
                ApplyPreset(m_timerZ, ids,
                            [this](const LookAtCamera& s, LookAtCamera& r) { LookAlongZ(s, r); });
            }
            break;
        default:
            return;
    }
    RenderFrame();
}

void CChildView::ResumeAnimations() {
    if (!m_bCtrlPause) {
        return;
    }
    for (CGLObject* object : SceneObjects()) {
        if (object) {
            object->anim.paused = false;
        }
    }
    m_bCtrlPause = false;
}
