// The view's timers: the 10 ms idle tick (button bar, animation stepping, redraw on change)
// and the 50 ms cycle timer that plays the scene's animation cycles.
//
// A tick visits only the objects that animate (a list made again when the object list
// changes): a static scene of many objects costs no more than an empty one.
#include <QCursor>
#include <QTimer>

#include "AppState.h"
#include "ChildView.h"
#include "HostServices.h"
#include "IdleTick.h"
#include "VirtualKeys.h"

void CChildView::StartTimers() {
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setTimerType(Qt::PreciseTimer);
        connect(m_idleTimer, &QTimer::timeout, this, [this] { OnTimer(IDT_IDLE_TICK); });
        m_cycleTimer = new QTimer(this);
        m_cycleTimer->setTimerType(Qt::PreciseTimer);
        connect(m_cycleTimer, &QTimer::timeout, this, [this] { OnTimer(IDT_CYCLE); });
    }
    const AppState& app = GetAppState();
    // In the VR modes the application's idle handler runs the idle tick continuously.
    if (!app.oculus && !app.openVR) {
        m_idleTimer->start(10);
    }
    m_cycleTimer->start(50);
}

void CChildView::StopTimers() {
    if (m_idleTimer) {
        m_idleTimer->stop();
    }
    if (m_cycleTimer) {
        m_cycleTimer->stop();
    }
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
    return (m_idleTimer && m_idleTimer->isActive()) || (m_cycleTimer && m_cycleTimer->isActive());
}

bool CChildView::IdleTimerRunning() const {
    return m_idleTimer && m_idleTimer->isActive();
}

bool CChildView::IsViewVisible() const {
    return m_visibleSource ? m_visibleSource() : isVisible();
}

POINT CChildView::CursorInClient() const {
    if (m_cursorSource) {
        return m_cursorSource();
    }
    const QPoint p = mapFromGlobal(QCursor::pos());
    return POINT{p.x(), p.y()};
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
            // Holding Ctrl stops the cycles (and the object animation, through the input).
            if (IsViewVisible() && Cycle() >= 0 && !host::IsKeyDown(VK_LCONTROL) &&
                !host::IsKeyDown(VK_RCONTROL)) {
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

    // Only these can change their frames: the frames of the others are never looked at.
    const std::vector<CGLObject*>& objects = AnimatedObjects();
    if (idletick::AnimationDue(m_animTimer.Elapsed(), GetAnimationSpeed())) {
        for (CGLObject* object : objects) {
            object->AdvanceFrame();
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
    // A scene with animation cycles is redrawn on every tick.
    if (m_nButtonBarOffset != oldOffset || force || Cycle() >= 0) {
        RenderFrame();
    }
}
