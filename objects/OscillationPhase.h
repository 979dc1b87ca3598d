// The phase of the oscillating kinds (animated surface, oscillating vectors): where a point
// stands between its base position (0) and its full displacement (1) at an animation tick.
#pragma once

namespace oscillation {

// tick counts from 0; period is in ticks (below 1 counts as 1). With bounce every second
// period runs backwards, smooth eases with a half cosine, and signed maps 0..1 onto -1..1.
// A negative tick counts as 0.
double Phase(int tick, int period, bool bounce, bool smooth, bool isSigned);

}  // namespace oscillation
