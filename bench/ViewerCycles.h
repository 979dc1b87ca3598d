// What the benchmarks of the running viewer share about scenes of many surface records: the
// scene's frame (environment, light, field), a wavy sheet cut into records of a few triangles,
// and the animation-cycle steps of a running viewer read back from its phase marks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "SceneWriter.h"
#include "SurfaceRecords.h"
#include "ViewerLaunch.h"

namespace bench {

constexpr int kCycleWindowWidth = 960;
constexpr int kCycleWindowHeight = 540;
constexpr int kTrianglesPerPiece = 50;

// Environment (white background, orthographic, the window size), a light and one field: what
// every viewer scene of surface pieces has outside its surfaces.
void WriteSceneFrame(scenewriter::SceneWriter& writer);

// The sheet's triangles cut into runs of trianglesEach (the last run may be shorter), each
// run a record of its own with only the vertices it uses and the sheet's quantisation box:
// the same triangles at the same places. At most maxPieces records.
std::vector<scenewriter::PolyRecord> CutIntoPieces(const scenewriter::PolyRecord& sheet, int trianglesEach,
                                                   size_t maxPieces);

// Surfaces of distinct ids (from firstId), so that the walker merges none of them.
void WriteSurfaces(scenewriter::SceneWriter& writer, const std::vector<scenewriter::PolyRecord>& surfaces,
                   int firstId);

// The side of a wavy sheet (MakeWavySheet) with at least the given number of triangles.
int SheetSideFor(size_t triangles);

// One drawing of the scene ("draw" phase, list recording included), read from the marks.
struct Drawing {
    double start;
    double ms;
};
std::vector<Drawing> Drawings(const std::vector<ViewerProcess::Mark>& marks);

// What one run of a cycling scene showed after its first frame: medians over the periods
// from the start of one step to the start of the next.
struct CycleRun {
    int steps = 0;
    double seconds = 0;
    double periodMs = 0;  // a step to the next
    double walkMs = 0;    // the walk of the step ("parse")
    double drawMs = 0;    // drawing in the period (the new block's lists recorded)
    double otherMs = 0;   // the rest: idle ticks, events, waiting for the timer
};

// Starts the viewer on a cycling scene and watches its steps for watchMs after the first
// shown frame, and on until six steps have been seen; the first frame and the steps after the
// watch are each waited for at most timeoutMs. No steps (steps 0) when no frame or fewer than
// two steps came.
CycleRun RunCycles(const std::string& viewer, const std::string& scene, const std::string& home,
                   double watchMs, double timeoutMs = 120000);

}  // namespace bench
