// Display lists recorded after the frame that shows the scene: the objects draw their first
// frames from their arrays, and once a frame has reached the screen the view records their
// lists in short steps from a zero-interval timer, between which input and frames run.
#include <QTimer>

#include "ChildView.h"
#include "Stopwatch.h"

void CChildView::InitListRecording() {
    m_listTimer = new QTimer(this);
    m_listTimer->setInterval(0);
    connect(m_listTimer, &QTimer::timeout, this, &CChildView::RecordListsStep);
    // Every shown frame of the scene may show objects without lists (a load, a cycle step, a
    // context made again); a step finds out and stops the timer when there are none. Frames
    // that only cleared the window (before the scene could be seen) start nothing: the lists
    // wait for the frame that shows the scene. Connected before the view's own slot, which
    // clears the flag.
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_sceneFrameUnshown && !m_listTimer->isActive()) {
            m_listTimer->start();
        }
    });
}

void CChildView::RecordListsStep() {
    if (!m_glReady) {
        m_listTimer->stop();
        return;
    }
    if (m_loading || m_inPaint || m_inFrame) {
        return;  // a nested event loop inside a load or a frame; the next step comes after it
    }
    MakeCurrent();
    const bool more =
        m_listRecorder.Step(SceneObjects(), SceneObjectsRevision(), Cycle() >= 0, VGLib::Timer::NowMs());
    ReleaseCurrent();
    if (!more) {
        m_listTimer->stop();
    }
}

bool CChildView::ListRecordingPending() const {
    return m_listTimer && m_listTimer->isActive();
}
