#include "ListRecorder.h"

#include <algorithm>
#include <climits>

#include "AppState.h"
#include "GLObject.h"
#include "HostServices.h"
#include "PhaseTrace.h"

std::wstring ListRecorder::RecordingTitle() {
    return GetAppState().englishUI ? L"glEndList finished." : L"glEndList \u3092\u5b9f\u884c\u4e2d...";
}

bool ListRecorder::Step(const std::vector<CGLObject*>& objects, unsigned revision, bool cyclesPlay,
                        uint32_t nowMs) {
    if (!m_revisionSeen || revision != m_revision) {
        m_revisionSeen = true;
        m_revision = revision;
        m_changedAt = nowMs;
    }
    const bool settled = !cyclesPlay || nowMs - m_changedAt >= kSettleMs;
    int youngest = INT_MIN;
    for (const CGLObject* object : objects) {
        if (object) {
            youngest = std::max(youngest, object->generation);
        }
    }
    // Objects of older loads have outlived a cycle step: they stay while the cycles play.
    auto recordable = [&](const CGLObject* object) {
        return object && object->visible && (settled || object->generation < youngest);
    };
    int64 pending = 0;
    for (const CGLObject* object : objects) {
        if (recordable(object)) {
            pending += object->PendingListVertices();
        }
    }
    if (pending == 0) {
        EndBatch();
        return false;
    }
    if (!m_inBatch) {
        m_inBatch = true;
        // A batch done within one step is over before the title could be seen.
        if (pending > kStepVertices) {
            m_savedTitle = host::GetWindowTitle();
            host::SetWindowTitle(RecordingTitle());
            m_titleShown = true;
        }
    }
    int64 recorded = 0;
    for (CGLObject* object : objects) {
        if (recorded >= kStepVertices) {
            break;
        }
        if (recordable(object) && object->PendingListVertices() > 0) {
            recorded += object->CompileList(kStepVertices - recorded);
        }
    }
    if (recorded == 0) {
        EndBatch();  // the context gives no list names: the objects keep drawing from arrays
        return false;
    }
    return true;
}

void ListRecorder::EndBatch() {
    if (!m_inBatch) {
        return;
    }
    m_inBatch = false;
    if (m_titleShown) {
        m_titleShown = false;
        // A load that set its own title meanwhile keeps it.
        if (host::GetWindowTitle() == RecordingTitle()) {
            host::SetWindowTitle(m_savedTitle);
        }
    }
    phasetrace::Mark("lists-recorded", true);
}
