/*
 * Builds the scenes for benchmarks of a cycling viewer and reads their timings back.
 * WriteSceneFrame writes the environment, light and field records. CutIntoPieces splits a triangle
 * sheet into small records, WriteSurfaces writes them under successive ids, and SheetSideFor picks
 * the sheet side for a triangle count. RunCycles starts the viewer and waits for its first shown
 * frame. It then pairs begin and end "parse" marks into walks and splits each period between
 * consecutive walk starts into walk, drawing (from Drawings) and the rest, reporting medians.
 */
#include "ViewerCycles.h"

#include <algorithm>
#include <map>
#include <utility>

#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"

namespace bench {

namespace {

// Takes v by value, so the sort leaves the caller's vector as it was. For an even count this is
// the upper median: with four values, index 2 is the larger of the two middle ones. An empty list
// gives 0 instead of indexing past the end.
double MedianOf(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

void WriteSceneFrame(scenewriter::SceneWriter& writer) {
    scenewriter::CommonFields none;
    scenewriter::EnvironmentRecord env;
    env.perspective = 0;
    env.aspectMode = 0;
    env.halfSize = 1.1f;
    env.windowSize = std::pair<int32_t, int32_t>{kCycleWindowWidth, kCycleWindowHeight};
    env.backgroundColor = scenewriter::SurfaceMesh::Rgb(255, 255, 255);
    env.Write(writer, none);
    scenewriter::CommonFields light;
    light.id = 30;
    scenewriter::LightRecord().Write(writer, light);
    scenewriter::CommonFields field;
    field.id = 1;
    field.fieldId = 1;
    scenewriter::FieldRecord().Write(writer, field);
}

std::vector<scenewriter::PolyRecord> CutIntoPieces(const scenewriter::PolyRecord& sheet, int trianglesEach,
                                                   size_t maxPieces) {
    std::vector<scenewriter::PolyRecord> pieces;
    const size_t triangles = sheet.polygonSizes.size();
    // Runs start every trianglesEach triangles: with 120 triangles and 50 each, they start at 0,
    // 50 and 100, and the last holds 20. The loop stops early once maxPieces records exist.
    for (size_t first = 0; first < triangles && pieces.size() < maxPieces; first += trianglesEach) {
        scenewriter::PolyRecord piece;
        piece.surfaceFlags = sheet.surfaceFlags;
        piece.color = sheet.color;
        std::copy(std::begin(sheet.min), std::end(sheet.min), piece.min);
        std::copy(std::begin(sheet.range), std::end(sheet.range), piece.range);
        // Maps a sheet vertex index to its index in this piece. A vertex shared by several
        // triangles of the run is copied once, and the piece's vertices are numbered from 0 in
        // order of first use. The sheet's indices are read three per triangle.
        std::map<int32_t, int32_t> local;
        const size_t last = std::min(triangles, first + static_cast<size_t>(trianglesEach));
        for (size_t t = first; t < last; ++t) {
            for (int k = 0; k < 3; ++k) {
                const int32_t v = sheet.indices[3 * t + k];
                auto found = local.find(v);
                if (found == local.end()) {
                    found = local.emplace(v, static_cast<int32_t>(piece.vertices.size())).first;
                    piece.vertices.push_back(sheet.vertices[static_cast<size_t>(v)]);
                }
                piece.indices.push_back(found->second);
            }
            piece.polygonSizes.push_back(3);
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

void WriteSurfaces(scenewriter::SceneWriter& writer, const std::vector<scenewriter::PolyRecord>& surfaces,
                   int firstId) {
    for (size_t i = 0; i < surfaces.size(); ++i) {
        scenewriter::CommonFields common;
        common.id = firstId + static_cast<int>(i);
        common.fieldId = 1;
        writer.Object("POLY", common, surfaces[i].Tagged(), surfaces[i].Legacy());
    }
}

int SheetSideFor(size_t triangles) {
    int side = 3;
    // Grows side from 3 until 2*(side-1)^2 reaches the count. For 1000 triangles, side 23 gives
    // 968 and side 24 gives 1058, so the result is 24.
    while (2 * static_cast<size_t>(side - 1) * static_cast<size_t>(side - 1) < triangles) {
        ++side;
    }
    return side;
}

std::vector<Drawing> Drawings(const std::vector<ViewerProcess::Mark>& marks) {
    std::vector<Drawing> drawings;
    double since = -1;
    for (const ViewerProcess::Mark& mark : marks) {
        if (mark.phase != "draw") {
            continue;
        }
        // A begin mark opens a drawing and the next end mark closes it. An end with no open begin
        // is skipped, and a second begin before an end restarts the timing from the later mark.
        if (mark.begin) {
            since = mark.ms;
        } else if (since >= 0) {
            drawings.push_back({since, mark.ms - since});
            since = -1;
        }
    }
    return drawings;
}

CycleRun RunCycles(const std::string& viewer, const std::string& scene, const std::string& home,
                   double watchMs, double timeoutMs) {
    CycleRun run;
    ViewerProcess process;
    if (!process.Start(viewer, scene, home)) {
        return run;
    }
    const double shownAt = process.WaitForShownFrame(timeoutMs);
    if (shownAt < 0) {
        return run;
    }
    // Watched for watchMs, and then until six steps have been seen.
    const double until = process.NowMs() + watchMs;
    int stepsSeen = 0;
    // The predicate counts finished parse steps. Reading stops once the watch time has passed and
    // six steps have ended, or after watchMs + timeoutMs at most.
    process.ReadUntil(
        [&](const ViewerProcess::Mark& mark) {
            if (mark.phase == "parse" && !mark.begin) {
                ++stepsSeen;
            }
            return mark.ms > until && stepsSeen >= 6;
        },
        watchMs + timeoutMs);
    std::vector<std::pair<double, double>> walks;  // start, duration
    double since = -1;
    for (const ViewerProcess::Mark& mark : process.Marks()) {
        // Marks up to the first shown frame are dropped, so loading does not count as a step.
        if (mark.ms <= shownAt || mark.phase != "parse") {
            continue;
        }
        if (mark.begin) {
            since = mark.ms;
        } else if (since >= 0) {
            walks.emplace_back(since, mark.ms - since);
            since = -1;
        }
    }
    // A period runs from one walk start to the next, so two walks give one period; with fewer,
    // steps stays 0.
    if (walks.size() < 2) {
        return run;
    }
    const std::vector<Drawing> drawings = Drawings(process.Marks());
    std::vector<double> periods, walkMs, drawMs, otherMs;
    for (size_t i = 0; i + 1 < walks.size(); ++i) {
        const double begin = walks[i].first;
        const double end = walks[i + 1].first;
        double drawn = 0;
        for (const Drawing& d : drawings) {
            // A drawing is charged to the period in which it starts, even if it ends after the
            // next walk begins, so otherMs can come out negative.
            if (d.start >= begin && d.start < end) {
                drawn += d.ms;
            }
        }
        periods.push_back(end - begin);
        walkMs.push_back(walks[i].second);
        drawMs.push_back(drawn);
        otherMs.push_back(end - begin - walks[i].second - drawn);
    }
    run.steps = static_cast<int>(periods.size());
    // Spans the first to the last walk start, i.e. all counted periods together.
    run.seconds = (walks.back().first - walks.front().first) / 1000.0;
    run.periodMs = MedianOf(periods);
    run.walkMs = MedianOf(walkMs);
    run.drawMs = MedianOf(drawMs);
    run.otherMs = MedianOf(otherMs);
    return run;
}

}  // namespace bench
