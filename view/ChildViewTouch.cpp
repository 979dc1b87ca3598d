// Touch input of the view: Qt's touch events feed a manipulation processor; its steps, and
// after a flick the steps of an inertia processor run by the 5 ms inertia timer, reach the
// view's own navigation through two event sinks. One finger turns the fields, two fingers pan
// and pinch-zoom them.
//
// Contacts are handed over in hundredths of a device pixel, so translation steps arrive in
// hundredths too (the navigation divides them by 100). Mouse events that Qt would make from
// touch never come: the view accepts every touch event (and ignores synthesised ones anyway).
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QTouchEvent>
#include <cmath>

#include "ChildView.h"
#include "InertiaProcessor.h"
#include "ManipulationEventSink.h"
#include "ManipulationProcessor.h"

Q_DECLARE_LOGGING_CATEGORY(lcViewTrace)

struct CChildView::TouchInput {
    platform::ManipulationProcessor manipulation;
    platform::InertiaProcessor inertia{[] { return VGLib::Timer::NowMs(); }};
    // Declared after the processors: they detach from them when destroyed.
    CManipulationEventSink sink1;  // manipulation
    CManipulationEventSink sink2;  // inertia
    double lastDistance = 0.0;     // of the last two-point event, in pixels (trace only)
};

bool CChildView::InitTouch() {
    if (m_touch) {
        return true;
    }
    setAttribute(Qt::WA_AcceptTouchEvents);
    auto touch = std::make_shared<TouchInput>();
    auto trace = [](const char* line) { qCDebug(lcViewTrace, "%s", line); };
    auto onDelta = [this](float tx, float ty, float scale, float expansion, float rotation) {
        OnManipulationDelta(tx, ty, scale, expansion, rotation);
    };
    // The last steps before a completion would otherwise wait for a tick that no longer sees
    // the delta flags (the completion clears them): each completion asks for one frame.
    auto onCompleted = [this] { RenderFrame(); };
    const InertiaTimerTarget window{[this] {
                                        StartInertiaTimer([this] {
                                            if (m_touch) {
                                                m_touch->inertia.Process();
                                            }
                                        });
                                    },
                                    [this] { StopInertiaTimer(); }};

    touch->sink1.trace = trace;
    touch->sink1.delta.connect(onDelta);
    if (!touch->sink1.ConnectManipulationProcessor(&touch->manipulation, &touch->inertia)) {
        return false;
    }
    touch->sink1.SetWindow(window);
    touch->sink1.completed.connect(onCompleted);
    touch->sink2.trace = trace;
    if (!touch->sink2.ConnectInertiaProcessor(&touch->inertia)) {
        return false;
    }
    touch->sink2.SetWindow(window);
    touch->sink2.delta.connect(onDelta);
    touch->sink2.completed.connect(onCompleted);
    m_touch = std::move(touch);
    return true;
}

bool CChildView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            OnTouch(static_cast<QTouchEvent*>(event));
            event->accept();  // accepted touch is not turned into mouse events
            return true;
        default:
            return QOpenGLWidget::event(event);
    }
}

void CChildView::OnTouch(QTouchEvent* event) {
    qCDebug(lcViewTrace, "OnTouch");
    if (!m_touch) {
        return;
    }
    platform::ManipulationProcessor& processor = m_touch->manipulation;
    if (event->type() == QEvent::TouchCancel) {
        // The system took the contacts away: the gesture ends where it is.
        processor.CompleteManipulation();
        return;
    }
    const uint32_t now = VGLib::Timer::NowMs();
    const double scale = devicePixelRatioF() * 100.0;
    const QList<QEventPoint>& points = event->points();
    for (const QEventPoint& point : points) {
        const auto id = static_cast<uint32_t>(point.id());
        const auto x = static_cast<float>(point.position().x() * scale);
        const auto y = static_cast<float>(point.position().y() * scale);
        switch (point.state()) {
            case QEventPoint::Pressed:
                processor.ProcessDownWithTime(id, x, y, now);
                break;
            case QEventPoint::Updated:
                processor.ProcessMoveWithTime(id, x, y, now);
                break;
            case QEventPoint::Released:
                processor.ProcessUpWithTime(id, x, y, now);
                break;
            default:
                break;  // a contact that stayed where it was makes no step
        }
    }
    if (points.size() == 2) {
        const QPointF d = points[0].position() - points[1].position();
        const double distance = std::hypot(d.x(), d.y()) * devicePixelRatioF();
        qCDebug(lcViewTrace, "distance = %g, dt = %g", distance, distance - m_touch->lastDistance);
        m_touch->lastDistance = distance;
    }
}

void CChildView::OnManipulationDelta(float tx, float ty, float scale, float, float) {
    // A step that is not a number moves nothing; the rest is clamped into the int range.
    if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(scale)) {
        return;
    }
    const POINT translation{platform::TruncateDeltaToInt(tx), platform::TruncateDeltaToInt(ty)};
    if (scale != 1.0f) {
        // The coast of a pinch does not go on scaling.
        if (m_touch && m_touch->sink2.IsDeltaDuringInertia()) {
            return;
        }
        const POINT factor{platform::TruncateDeltaToInt(static_cast<double>(scale) * 100000.0), 0};
        NavigateByDelta(1, &factor);
        NavigateByDelta(2, &translation);
    } else if (tx != 0.0f || ty != 0.0f) {
        NavigateByDelta(3, &translation);
    }
    // No frame here: the idle tick draws while a sink reports steps.
}

bool CChildView::TouchDeltaPending() const {
    return m_touch && (m_touch->sink1.IsDeltaDuringManipulation() || m_touch->sink2.IsDeltaDuringInertia());
}

bool CChildView::InertiaRunning() const {
    return m_inertiaTimer && m_inertiaTimer->isActive();
}

const CManipulationEventSink* CChildView::ManipulationSink() const {
    return m_touch ? &m_touch->sink1 : nullptr;
}

const CManipulationEventSink* CChildView::InertiaSink() const {
    return m_touch ? &m_touch->sink2 : nullptr;
}
