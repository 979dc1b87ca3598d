// Display lists recorded after the frame that shows the scene: until its lists exist an object
// draws from its arrays (the same pixels), and the view hands the recording to this class in
// idle time, a bounded number of vertices per step so that input stays responsive. The window
// title says that lists are being built once around a batch that takes more than one step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SceneTypes.h"

class CGLObject;

class ListRecorder {
public:
    // Vertices recorded per step: some 20 ms of recording.
    static constexpr int64 kStepVertices = 131072;
    // In a scene that plays animation cycles the objects of the latest load are replaced by
    // the next step (every 50 ms) and are not recorded until the object list has stayed
    // unchanged this long (the cycles stopped: Ctrl held, the view hidden).
    static constexpr uint32_t kSettleMs = 150;

    // One step over the scene's objects; needs the view's context current. revision changes
    // whenever objects enter or leave the list; cyclesPlay is whether cycle steps replace
    // objects; nowMs is a millisecond clock (wrapping). Records lists of visible objects that
    // are not about to be replaced, about kStepVertices in all. Returns whether another step
    // should follow; false once nothing recordable is left (the batch then ends and the title
    // comes back).
    bool Step(const std::vector<CGLObject*>& objects, unsigned revision, bool cyclesPlay, uint32_t nowMs);
    // Ends the batch now: the title comes back unless something else has replaced it since.
    void EndBatch();
    bool InBatch() const { return m_inBatch; }
    // The window title while a batch is recorded (the interface language's text).
    static std::wstring RecordingTitle();

private:
    bool m_inBatch = false;
    bool m_titleShown = false;
    std::wstring m_savedTitle;
    bool m_revisionSeen = false;
    unsigned m_revision = 0;
    uint32_t m_changedAt = 0;
};
