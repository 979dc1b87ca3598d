/*
 * Implements the idle-tick decisions declared in the header as plain functions of their arguments.
 * Only UpdateButtonBar and FramesChanged keep state, and they keep it only in the ButtonBar or the
 * seen vector that the caller owns and passes in.
 */
#include "IdleTick.h"

#include <algorithm>

namespace idletick {

bool InButtonBarZone(bool hasTree, POINT cursor, int clientWidth, int clientHeight) {
    const bool insideClient =
        cursor.x >= 0 && cursor.y >= 0 && cursor.x < clientWidth && cursor.y < clientHeight;
    // Without a tree, y alone decides: a cursor at (5000, 10) counts as in the band then, but not
    // with a tree.
    return (!hasTree || insideClient) && cursor.y < kButtonBarZone;
}

POINT PointerAfterLeaving(POINT last, int clientWidth, int clientHeight) {
    if (last.x < 0 || last.y < 0 || last.x >= clientWidth || last.y >= clientHeight) {
        return last;
    }
    const int toTop = last.y;
    const int toLeft = last.x;
    const int toRight = clientWidth - 1 - last.x;
    const int toBottom = clientHeight - 1 - last.y;
    // Ties go in the order top, left, right, bottom: in a 100 x 100 client, last (0, 0) has toTop
    // = toLeft = 0 and becomes (0, -1).
    const int nearest = std::min(std::min(toTop, toLeft), std::min(toRight, toBottom));
    if (toTop == nearest) {
        return POINT{last.x, -1};
    }
    if (toLeft == nearest) {
        return POINT{-1, last.y};
    }
    if (toRight == nearest) {
        return POINT{clientWidth, last.y};
    }
    // Bottom is reached only when it is strictly nearer than the other three, for example (50, 99)
    // in 100 x 100 gives (50, 100).
    return POINT{last.x, clientHeight};
}

void UpdateButtonBar(ButtonBar& bar, bool inZone, uint32_t now) {
    if (inZone) {
        bar.lastSeen = now;
        bar.offset = 0;
    } else if (now - bar.lastSeen > kButtonBarHoldMs && bar.offset != -kButtonBarZone) {
        bar.offset = -kButtonBarZone;
    }
}

bool AnimationDue(uint32_t elapsedMs, int fps) {
    // At 30 fps the animation is due at 34 ms (1020) but not at 33 ms (990).
    return elapsedMs * static_cast<uint32_t>(fps) >= 1000u;
}

bool FramesChanged(std::vector<int>& seen, const std::vector<int>& frames, bool alreadyForced) {
    // The resize comes first so that seen[i] exists for every frame index.
    seen.resize(frames.size(), 0);
    bool changed = false;
    if (!alreadyForced) {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i] != seen[i]) {
                changed = true;
                break;
            }
        }
    }
    // The frames are copied even when the redraw is forced, so the next tick compares against
    // these frames.
    std::copy(frames.begin(), frames.end(), seen.begin());
    return changed;
}

int NextCycle(int cycle, int count) {
    // With count 3, cycle 2 gives 0; with count 0, cycle 4 gives 5.
    return count > 0 ? (cycle + 1) % count : cycle + 1;
}

bool CycleRedrawFits(int stepDueInMs, uint32_t frameMs) {
    // A last frame of 30 ms with a step due in 20 ms gives false; with the step due in 40 ms it
    // gives true.
    return stepDueInMs < 0 || static_cast<uint32_t>(stepDueInMs) >= frameMs;
}

}  // namespace idletick
