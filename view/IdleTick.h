// The decisions of the view's idle tick and cycle timer, free of the window: whether the
// button bar is shown, whether the animation is due, whether any object's frame changed,
// which animation cycle comes next. The view feeds them the cursor, the clock and the objects.
#pragma once

#include <cstdint>
#include <vector>

#include "SceneTypes.h"

namespace idletick {

// Height of the band at the top of the view in which the button bar is shown, in pixels;
// also the distance the bar moves out of view.
constexpr int kButtonBarZone = 128;
// How long the bar stays after the cursor left the band, in milliseconds.
constexpr uint32_t kButtonBarHoldMs = 1000;

// Whether the cursor (client pixels, top-left origin) counts as inside the bar's band. With
// an object tree the cursor must also lie inside the client area; without one any point
// above y = 128, including points above the window, counts.
bool InButtonBarZone(bool hasTree, POINT cursor, int clientWidth, int clientHeight);

// Where the pointer is taken to be once it has left the client area, its last position inside
// being last: one pixel beyond the edge nearest to that position (the top edge when two are
// as near), so that it counts as outside the client while keeping the height it left at. A
// last position already outside is kept.
POINT PointerAfterLeaving(POINT last, int clientWidth, int clientHeight);

// The bar's offset and the time the cursor was last seen in its band.
struct ButtonBar {
    int offset = 0;  // 0 shown, -128 out of view
    uint32_t lastSeen = 0;
};

// One tick: in the band the bar comes back at once; outside it leaves in one step once the
// hold time has passed (unsigned difference, so a clock wrap does not matter).
void UpdateButtonBar(ButtonBar& bar, bool inZone, uint32_t now);

// Whether the objects advance now: elapsed x fps reaches 1000 (32-bit unsigned product, as
// the stopwatch counts). fps 0 never advances.
bool AnimationDue(uint32_t elapsedMs, int fps);

// Compares the objects' animation frames with those seen at the last tick and remembers the
// new ones; seen grows or shrinks to the object count, new entries starting at 0. Returns
// whether any frame differs (only looked at when nothing else forces a redraw).
bool FramesChanged(std::vector<int>& seen, const std::vector<int>& frames, bool alreadyForced);

// The cycle shown after cycle: wraps at count, or just counts on when the count is unknown.
int NextCycle(int cycle, int count);

// Whether a tick redraws a scene with animation cycles that nothing else asks to redraw: not
// when the next cycle step is due (stepDueInMs, -1 when none is coming) before a frame as long
// as the last one (frameMs) would be done. The step draws its own frame; a redraw of the block
// already shown would only hold the step back.
bool CycleRedrawFits(int stepDueInMs, uint32_t frameMs);

}  // namespace idletick
