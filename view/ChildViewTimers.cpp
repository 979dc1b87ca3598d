// The view's timers: the 10 ms idle tick (button bar, animation stepping, redraw on change)
// and the 50 ms cycle timer that plays the scene's animation cycles; and the pointer position
// the idle tick reads, followed through the view's pointer events.
//
// A tick of a static scene does next to nothing: it visits only the objects that animate (a
// list made again when the object list changes) and takes the pointer from the last pointer
// event rather than asking the window system, which would cost a round trip to the display
// server a hundred times a second.
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

#include "AppState.h"
#include "ChildView.h"
#include "HostServices.h"
#include "IdleTick.h"
#include "VirtualKeys.h"

void CChildView::StartTimers() {
    // The view's own pointer events and its child windows' (installing again is harmless).
    installEventFilter(this);
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setTimerType(Qt::PreciseTimer);
        connect(m_idleTimer, &QTimer::timeout, this, [this] {
            OnTimer(IDT_IDLE_TICK);
            if (m_idleTimer->isActive() && IdleTickSettled()) {
                m_idleTimer->stop();
            }
        });
        m_cycleTimer = new QTimer(this);
        m_cycleTimer->setTimerType(Qt::PreciseTimer);
        connect(m_cycleTimer, &QTimer::timeout, this, [this] { OnTimer(IDT_CYCLE); });
        // A speed above 0 gives the animated objects steps to take again; a near clip changes
        // the picture. (The frame wakes the timers.)
        AddOptionsListener(this, [this] {
            PictureChanged();
            RenderFrame();
        });  // removed by the destructor
    }
    const AppState& app = GetAppState();
    m_timersOn = true;
    // In the VR modes the application's idle handler runs the idle tick continuously.
    m_idleTimerOn = !app.oculus && !app.openVR;
    if (m_idleTimerOn) {
        m_idleTimer->start(10);
    }
    m_cycleTimer->stop();
    WakeTimers();
}

void CChildView::StopTimers() {
    m_timersOn = false;
    m_idleTimerOn = false;
    if (m_idleTimer) {
        m_idleTimer->stop();
    }
    if (m_cycleTimer) {
        m_cycleTimer->stop();
    }
}

void CChildView::WakeTimers() {
    if (!m_timersOn) {
        return;
    }
    // A running timer keeps its phase: waking never delays a tick or a cycle step.
    if (m_idleTimerOn && !m_idleTimer->isActive()) {
        m_idleTimer->start(10);
    }
    if (Cycle() >= 0) {
        if (!m_cycleTimer->isActive()) {
            m_cycleTimer->start(50);
        }
    } else {
        m_cycleTimer->stop();
    }
}

bool CChildView::IdleTickSettled() {
    // A cursor source of a test can move without any event that would wake the timer.
    if (m_cursorSource) {
        return false;
    }
    // The bar is where it stays until the pointer moves: shown with the pointer in its band,
    // or out of view.
    const bool inZone = idletick::InButtonBarZone(m_bHasTree, CursorInClient(), width(), height());
    if (m_nButtonBarOffset != (inZone ? 0 : -idletick::kButtonBarZone)) {
        return false;
    }
    // Objects to step (Ctrl held pauses them, but its release comes as a key event).
    if (GetAnimationSpeed() > 0 && !AnimatedObjects().empty()) {
        return false;
    }
    // A scene with cycles is redrawn on every tick; touch steps are drawn by the tick.
    return Cycle() < 0 && !TouchDeltaPending() && !InertiaRunning();
}

void CChildView::StartInertiaTimer(std::function<void()> step) {
    m_inertiaStep = std::move(step);
    if (!m_inertiaTimer) {
        m_inertiaTimer = new QTimer(this);
        m_inertiaTimer->setTimerType(Qt::PreciseTimer);
        connect(m_inertiaTimer, &QTimer::timeout, this, [this] { OnTimer(IDT_INERTIA); });
    }
    m_inertiaTimer->start(5);
}

void CChildView::StopInertiaTimer() {
    if (m_inertiaTimer) {
        m_inertiaTimer->stop();
    }
    m_inertiaStep = nullptr;
}

bool CChildView::TimersRunning() const {
    return m_timersOn;
}

bool CChildView::IdleTimerRunning() const {
    return m_idleTimerOn;
}

bool CChildView::IdleTimerAwake() const {
    return m_idleTimer && m_idleTimer->isActive();
}

bool CChildView::CycleTimerAwake() const {
    return m_cycleTimer && m_cycleTimer->isActive();
}

bool CChildView::IsViewVisible() const {
    return m_visibleSource ? m_visibleSource() : isVisible();
}

POINT CChildView::CursorInClient() const {
    if (m_cursorSource) {
        return m_cursorSource();
    }
    if (!m_pointerKnown) {
        // Before the first pointer event: once from the window system.
        auto* self = const_cast<CChildView*>(this);
        const QPoint p = mapFromGlobal(QCursor::pos());
        self->m_pointer = POINT{p.x(), p.y()};
        self->m_pointerKnown = true;
    }
    return m_pointer;
}

bool CChildView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // Input and window changes that a tick may have to answer (the bar, touch steps, a
        // size that moves the pointer out of the client): the sleeping idle timer wakes.
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::Resize:
        case QEvent::Show:
            WakeTimers();
            break;
        default:
            break;
    }
    switch (event->type()) {
        case QEvent::ChildPolished:
            // A button window: the pointer over it is over the view too.
            if (watched == this) {
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                    child->installEventFilter(this);
                }
            }
            break;
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Qt's own enter events carry the position; a bare one sent by hand does not.
            const auto* pointerEvent = dynamic_cast<const QSinglePointEvent*>(event);
            if (widget == nullptr || pointerEvent == nullptr) {
                break;
            }
            // Client pixels of the view (logical, as the idle tick counts them).
            QPointF at = pointerEvent->position();
            if (widget != this) {
                at = widget->mapTo(this, at);
            }
            m_pointer = POINT{static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
            m_pointerKnown = true;
            break;
        }
        case QEvent::Leave:
            // Entering a button window is no leave of the view (Qt sends none then).
            if (watched == this && m_pointerKnown) {
                m_pointer = idletick::PointerAfterLeaving(m_pointer, width(), height());
            }
            break;
        default:
            break;
    }
    return false;
}

const std::vector<CGLObject*>& CChildView::AnimatedObjects() {
    const unsigned revision = SceneObjectsRevision();
    if (!m_animatedKnown || revision != m_animatedRevision) {
        m_animatedObjects.clear();
        for (CGLObject* object : SceneObjects()) {
            if (object && object->IsAnimated()) {
                m_animatedObjects.push_back(object);
            }
        }
        m_animatedRevision = revision;
        m_animatedKnown = true;
    }
    return m_animatedObjects;
}

void CChildView::OnTimer(int id) {
    switch (id) {
        case IDT_IDLE_TICK:
            if (!m_bInSizeMove && !m_bSizing && !m_bMoving && !m_bInIdleTick && IsViewVisible()) {
                m_bInIdleTick = 1;
                OnIdleTick();
                m_bInIdleTick = 0;
            }
            break;
        case IDT_CYCLE:
            // Holding Ctrl stops the cycles (and the object animation, through the input). As
            // the animation does, a step waits for the volumes still being completed: each
            // block is shown whole before the next replaces it.
            if (IsViewVisible() && Cycle() >= 0 && !host::IsKeyDown(VK_LCONTROL) &&
                !host::IsKeyDown(VK_RCONTROL) && !VolumeRefinementPending()) {
                StepCycle();
            }
            break;
        case IDT_INERTIA:
            if (m_inertiaStep) {
                // A copy: the step may stop the timer, which drops the stored function.
                const std::function<void()> step = m_inertiaStep;
                step();
            }
            break;
        default:
            break;
    }
}

void CChildView::StepCycle() {
    if (m_loading || Cycle() < 0) {
        return;
    }
    // A failed reload leaves the scene as it was; the cycle still advances.
    LoadFile(m_strFilePath, Cycle());
    m_nLoadGeneration += 1;
    m_parser->SetCurrentCycle(idletick::NextCycle(Cycle(), CycleCount()));
    // The step's frame is asked for now, not left to the next tick, which may pass on its
    // redraw to let the following step come in time.
    RenderFrame();
    WakeTimers();
}

void CChildView::OnIdleTick() {
    const POINT cursor = CursorInClient();
    const int oldOffset = m_nButtonBarOffset;
    idletick::ButtonBar bar{m_nButtonBarOffset, m_dwButtonBarTick};
    idletick::UpdateButtonBar(bar, idletick::InButtonBarZone(m_bHasTree, cursor, width(), height()),
                              VGLib::Timer::NowMs());
    m_nButtonBarOffset = bar.offset;
    m_dwButtonBarTick = bar.lastSeen;

    const AppState& app = GetAppState();
    // A touch step since the last tick must be drawn too.
    bool force = app.oculus || app.openVR || TouchDeltaPending();
    // While volumes left out of the shown frame are drawn into the canvas, the frame that
    // shows them comes by itself, and the animation waits for it: a step now would leave the
    // canvas behind the scene (ChildViewVolumes.cpp).
    const bool completing = VolumeRefinementPending();

    // Only these can change their frames: the frames of the others are never looked at.
    const std::vector<CGLObject*>& objects = AnimatedObjects();
    if (!completing && idletick::AnimationDue(m_animTimer.Elapsed(), GetAnimationSpeed())) {
        for (CGLObject* object : objects) {
            const int before = object->anim.frame;
            object->AdvanceFrame();
            if (object->anim.frame != before) {
                PictureChanged();
            }
        }
        m_animTimer.Start();
    }
    std::vector<int>& frames = m_tickFrames;
    frames.clear();
    for (const CGLObject* object : objects) {
        frames.push_back(object->anim.frame);
    }
    if (idletick::FramesChanged(m_seenFrames, frames, force)) {
        force = true;
    }
    // A scene with animation cycles is redrawn on every tick, unless the next cycle step would
    // have to wait for that frame. While the volumes are completed, what changes the picture
    // under the canvas starts them over: touch steps (they moved the cameras) and buttons drawn
    // by OpenGL that move with the bar.
    const bool cycleRedraw =
        Cycle() >= 0 &&
        idletick::CycleRedrawFits(
            m_cycleTimer && m_cycleTimer->isActive() ? m_cycleTimer->remainingTime() : -1, m_lastFrameMs);
    const bool barMoved = m_nButtonBarOffset != oldOffset;
    if ((barMoved || force || cycleRedraw) &&
        (!completing || TouchDeltaPending() || (barMoved && m_nButtonMode == 0 && !m_buttonRow.empty()))) {
        RenderFrame();
    }
}
