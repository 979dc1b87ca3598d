// Line and arrow object speed, printed as ratios from one run: the frame time (both render
// passes) of
//   1. one million static segments drawn as plain smoothed lines,
//   2. 100,000 arrows with stroked heads (mode 1), with filled heads (mode 2) and solid 3D
//      arrows (mode 3),
// each against a minimal loop drawing the same primitives from plain vertex arrays built
// beforehand, with the same states, in the same context and viewport. The object's path must
// not be slower by more than half (ratio 1.5). Solid arrows are one display list per arrow
// placed by its own matrix; their loop places one vertex-array model per arrow the same way.
//   xvfb-run -a build-dir/bench/line_bench [segments (default 1000000)] [arrows (default 100000)]
#include <GL/gl.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "FakeChildView.h"
#include "GLObjectLINE.h"
#include "LineSegments.h"
#include "SceneRecordsLINE.h"
#include "SurfaceFormat.h"

using namespace scenewriter;

namespace {

// count short segments scattered over -0.9..0.9 in x and y, random directions at the ends.
LineRecord Scatter(int count, uint32_t flags, int32_t mode, float length) {
    LineRecord rec;
    rec.flags = flags;
    rec.mode = mode;
    rec.color = SurfaceMesh::Rgb(240, 200, 80);
    rec.lineWidth = 1;
    rec.headWidth = 1;
    rec.headLength = 1;
    rec.min[0] = rec.min[1] = rec.min[2] = -1;
    rec.range[0] = rec.range[1] = rec.range[2] = 2;
    // A fixed seed gives every scenario the same scattered points, so runs can be compared and the
    // arrow modes share one layout.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-0.9f, 0.9f), unit(-1.0f, 1.0f);
    // Each segment adds two points, so 2 × count avoids regrowth during the loop.
    rec.points.reserve(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float x = place(random), y = place(random), z = 0.5f * place(random);
        const float dx = unit(random), dy = unit(random), dz = unit(random);
        // The epsilon keeps the division finite if all three draws are zero; otherwise the far end
        // lies `length` away from the near one.
        const float n = std::sqrt(dx * dx + dy * dy + dz * dz) + 1e-6f;
        // Both endpoints share one random triple, drawn apart from the segment's own direction.
        const float nx = unit(random), ny = unit(random), nz = unit(random);
        const int32_t a = rec.AddPoint(x, y, z, nx, ny, nz);
        const int32_t b =
            rec.AddPoint(x + length * dx / n, y + length * dy / n, z + length * dz / n, nx, ny, nz);
        rec.AddSegment(a, b);
    }
    return rec;
}

std::unique_ptr<CGLObjectLINE> Load(const LineRecord& rec, FakeChildView& view) {
    return bench::ReadOnlyRecord<CGLObjectLINE>(rec, view);
}

// The preamble's model-view matrix for the camera the bench uses (object units onto -1..1).
void LoadObjectMatrix() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The net scale is 5 × 0.2 = 1, so object units stay as they are and are only pushed 5 back
    // along −z.
    glTranslated(0, 0, -5);
    glScaled(5, 5, 5);
    glScaled(0.2, 0.2, 0.2);
}

struct Baseline {
    std::vector<float> lines;      // GL_LINES, xyz
    std::vector<float> triangles;  // GL_TRIANGLES, xyz
    // 16 doubles per arrow in the column order glMultMatrixd reads.
    std::vector<double> arrows;    // placement matrices
};

// The primitives the object draws for this camera (viewer on +z, lift 0.005 along z), built
// once, without the object's code.
Baseline BuildBaseline(const CGLObjectLINE& line) {
    Baseline out;
    // Lines are lifted 0.005 toward the viewer; the filled head triangles below are not.
    const float o = 0.005f;
    const int32_t mode = line.m_style.EffectiveMode();
    // Each entry reads two indices, at 2i and 2i + 1, one segment's ends.
    for (int64 i = 0; i < line.m_aCounts.GetSize(); ++i) {
        const auto& a = line.m_aPoints[line.m_aIndices[2 * i]];
        const auto& b = line.m_aPoints[line.m_aIndices[2 * i + 1]];
        const float z =
            line.m_aDirections[line.m_aIndices[2 * i]].z + line.m_aDirections[line.m_aIndices[2 * i + 1]].z;
        // A segment whose two direction z values sum to exactly zero goes into no list.
        if (z == 0) {
            continue;
        }
        // Modes 0 to 2 draw the shaft as a line; mode 3 draws it only as part of the solid arrow.
        if (mode != 3) {
            out.lines.insert(out.lines.end(), {a.x, a.y, a.z + o, b.x, b.y, b.z + o});
        }
        // u runs from b back to a, so the head's tip sits at b and its wings lie toward a.
        const float ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
        const float length = std::sqrt(ux * ux + uy * uy + uz * uz);
        // A zero-length segment keeps its shaft line but gets no head or solid arrow.
        if (length == 0) {
            continue;
        }
        if (mode == 3) {
            const double dx = -ux / length, dy = -uy / length, dz = -uz / length;
            const double across = std::sqrt(dx * dx + dy * dy);
            // x is the unit vector across d in the xy plane, and y = d × x, so the columns x, y
            // and d scaled by length, with a as the origin, carry the unit arrow's z axis from a
            // to b.
            const double xx = -dy / across, xy = dx / across;
            const double yx = -dz * xy, yy = dz * xx, yz = dx * xy - dy * xx;
            const double m[16] = {
                length * xx, length * xy, 0,           0, length * yx, length * yy, length * yz, 0,
                length * dx, length * dy, length * dz, 0, a.x,         a.y,         a.z,         1};
            out.arrows.insert(out.arrows.end(), m, m + 16);
            continue;
        }
        // Side = (u x (0, 0, 1)) x 0.2 for head width 1; h = 0.3 x length for head length 1.
        const float h = 0.3f * length;
        // The side vector is u's xy part turned a quarter and scaled by 0.2 / length; with ± it
        // makes the left and right wings.
        const float sx = 0.2f * uy / length, sy = -0.2f * ux / length;
        const float lx = b.x + h * (ux / length + sx), ly = b.y + h * (uy / length + sy),
                    lz = b.z + h * uz / length;
        const float rx = b.x + h * (ux / length - sx), ry = b.y + h * (uy / length - sy), rz = lz;
        // Mode 1 adds two stroke lines from the tip, mode 2 one filled triangle, and mode 0
        // nothing beyond the shaft.
        if (mode == 1) {
            out.lines.insert(out.lines.end(),
                             {b.x, b.y, b.z + o, lx, ly, lz + o, b.x, b.y, b.z + o, rx, ry, rz + o});
        } else if (mode == 2) {
            out.triangles.insert(out.triangles.end(), {b.x, b.y, b.z, lx, ly, lz, rx, ry, rz});
        }
    }
    return out;
}

// The unit arrow as triangles with normals, for the solid arrows' loop.
void UnitArrowTriangles(const CGLObjectLINE& line, std::vector<float>& positions,
                        std::vector<float>& normals) {
    // With width and head values of 1, the shaft radius is 0.1, the head starts at z 0.4 and its
    // base radius is 0.2.
    const float r1 = 0.1f * line.m_style.lineWidth, zh = 1 - 0.6f * line.m_style.headLength;
    const float r2 = 0.2f * line.m_style.headWidth * line.m_style.headLength;
    auto put = [&](float nx, float ny, float nz, float x, float y, float z) {
        normals.insert(normals.end(), {nx, ny, nz});
        positions.insert(positions.end(), {x, y, z});
    };
    // Each of the 10 slices adds 6 shaft, 3 head and 6 cap vertices: 150 vertices, 50 triangles
    // for the whole model.
    for (int k = 0; k < 10; ++k) {
        const double a0 = k / 10.0 * 2 * M_PI, a1 = (k + 1) / 10.0 * 2 * M_PI;
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        put(c0, s0, 0, r1 * c0, r1 * s0, 0);  // shaft quad as two triangles
        put(c1, s1, 0, r1 * c1, r1 * s1, 0);
        put(c1, s1, 0, r1 * c1, r1 * s1, zh);
        put(c0, s0, 0, r1 * c0, r1 * s0, 0);
        put(c1, s1, 0, r1 * c1, r1 * s1, zh);
        put(c0, s0, 0, r1 * c0, r1 * s0, zh);
        // The head uses flat radial normals with no z part.
        put(c0, s0, 0, r2 * c0, r2 * s0, zh);  // head triangle
        put(c1, s1, 0, r2 * c1, r2 * s1, zh);
        put(c0, s0, 0, 0, 0, 1);
        for (float r : {r1, r2}) {  // cap slices
            // The cap at z 0 closes the shaft and the one at zh closes the head's base; both face
            // −z.
            const float z = r == r1 ? 0 : zh;
            put(0, 0, -1, 0, 0, z);
            put(0, 0, -1, r * c0, r * s0, z);
            put(0, 0, -1, r * c1, r * s1, z);
        }
    }
}

struct Result {
    double object, loop;
};

Result Compare(const char* name, const std::function<void()>& objectFrame,
               const std::function<void()>& loopFrame, int frames) {
    // The object's frame is passed first, so firstWall is its time and secondWall the arrays'
    // time, in seconds as the ms print shows.
    const bench::PairTimes times = bench::TimeInterleaved(objectFrame, loopFrame, frames);
    const Result r{times.firstWall, times.secondWall};
    std::printf("%-34s object %8.1f ms, arrays %8.1f ms, ratio %.2f (limit 1.50)\n", name, r.object * 1e3,
                r.loop * 1e3, r.object / r.loop);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument reads as 0 and is raised to 1.
    const int segments = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const int arrows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;

    // The default format is installed before the application object exists.
    platform::InstallDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    bench::OffscreenGL gl;
    if (!gl.Create(1024, 768)) {
        return 1;
    }
    bench::SetOrthoSceneStates(1024, 768);
    std::printf("renderer: %s\n", bench::RendererName());
    std::printf("%d segments, %d arrows, 1024 x 768, both passes per frame\n", segments, arrows);

    FakeChildView view;
    view.header.version = 2;
    view.viewSize = 0.3;
    // The uniform 0.2 scale is the same one LoadObjectMatrix applies to the loop.
    const double camera[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1};

    struct Scenario {
        const char* name;
        int count;
        uint32_t flags;
        int32_t mode;
        float length;
    };
    const Scenario scenarios[] = {
        {"static segments (plain lines)", segments, 0x3, 0, 0.02f},
        {"arrows, stroked heads (mode 1)", arrows, 0x10003, 1, 0.05f},
        {"arrows, filled heads (mode 2)", arrows, 0x10003, 2, 0.05f},
        {"solid 3D arrows (mode 3)", arrows, 0x10003, 3, 0.05f},
    };
    bool within = true;
    for (const Scenario& s : scenarios) {
        // The record is built and loaded before any timing, so only drawing is measured.
        const std::unique_ptr<CGLObjectLINE> line = Load(Scatter(s.count, s.flags, s.mode, s.length), view);
        line->SetMatrix(camera);
        // The baseline's arrays and matrices are built once here, outside the timed frames.
        const Baseline base = BuildBaseline(*line);
        std::vector<float> modelPositions, modelNormals;
        UnitArrowTriangles(*line, modelPositions, modelNormals);
        // The loop's colour is the record's 240, 200, 80 on a 0..1 scale.
        const float r = 240 / 255.0f, g = 200 / 255.0f, b = 80 / 255.0f;

        auto objectFrame = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Both render passes, 0 and 1, make up one object frame.
            line->DrawInPass({}, nullptr, 0, 1);
            line->DrawInPass({}, nullptr, 1, 1);
            // glFinish makes each frame's time include the GPU's work, not just the queued calls.
            glFinish();
        };
        auto loopFrame = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            LoadObjectMatrix();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glEnableClientState(GL_VERTEX_ARRAY);
            // Solid arrows are lit and neither smoothed nor blended; each gets its own matrix and
            // draw call, as each object arrow has its own display list.
            if (s.mode == 3) {
                const float material[4] = {r, g, b, 0.5f};
                glEnable(GL_LIGHTING);
                glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
                glDisable(GL_LINE_SMOOTH);
                glDisable(GL_BLEND);
                glEnableClientState(GL_NORMAL_ARRAY);
                glVertexPointer(3, GL_FLOAT, 0, modelPositions.data());
                glNormalPointer(GL_FLOAT, 0, modelNormals.data());
                for (size_t i = 0; i < base.arrows.size(); i += 16) {
                    glPushMatrix();
                    glMultMatrixd(&base.arrows[i]);
                    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(modelPositions.size() / 3));
                    glPopMatrix();
                }
                glDisableClientState(GL_NORMAL_ARRAY);
            } else {
                glEnable(GL_LINE_SMOOTH);
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDisable(GL_LIGHTING);
                glColor4f(r, g, b, 1);
                glLineWidth(1);
                // Only mode 2 fills triangles; they go before the lines.
                if (!base.triangles.empty()) {
                    glVertexPointer(3, GL_FLOAT, 0, base.triangles.data());
                    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(base.triangles.size() / 3));
                }
                glVertexPointer(3, GL_FLOAT, 0, base.lines.data());
                glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(base.lines.size() / 3));
            }
            glDisableClientState(GL_VERTEX_ARRAY);
            glDepthMask(GL_TRUE);
            glFinish();
        };
        const Result result = Compare(s.name, objectFrame, loopFrame, 9);
        // The limit only decides the closing message; the exit status is 0 in both cases.
        within = within && result.object / result.loop <= 1.5;
    }
    std::printf("%s\n", within ? "all within the limit" : "OVER THE LIMIT");
    return 0;
}
