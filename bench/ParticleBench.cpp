// Glyph particle drawing speed, printed as ratios from one run: the frame time of 100,000
// particles drawn by the glyph particle object, as points and as the particle glyph (lit,
// a colour per particle), against a minimal loop drawing the same primitives from plain
// vertex arrays with the same states, in the same context and viewport. The object's path
// should not be slower by more than a factor of 1.5. The glyphs are also set against one draw
// of all their triangles placed beforehand (the least any drawing of them can cost).
//   xvfb-run -a build-dir/bench/particle_bench [particles (default 100000)]
#include <GL/gl.h>

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "FakeChildView.h"
#include "GLObjectPTC3.h"
#include "ParticleGlyph.h"
#include "ParticleRecords.h"
#include "SurfaceFormat.h"

using namespace scenewriter;

namespace {

// n particles of two steps spread over the square -0.9..0.9, each in a colour of its own.
GlyphParticleRecord MakeParticles(int n, int32_t type, float size, uint32_t flags) {
    GlyphParticleRecord rec;
    rec.glyphType = type;
    rec.glyphSize = size;
    rec.flags = flags;
    rec.particles = n;
    rec.steps = 2;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        const float x = -0.9f + 1.8f * next(), y = -0.9f + 1.8f * next(), z = -0.5f + next();
        const uint32_t colour = (seed >> 4) & 0xFFFFFF;
        for (int j = 0; j < 2; ++j) {
            rec.Add(colour, 0, {x + 0.01f * j, y, z});
        }
    }
    return rec;
}

std::unique_ptr<CGLObjectPTC3> Load(const GlyphParticleRecord& rec, FakeChildView& view) {
    return bench::ReadOnlyRecord<CGLObjectPTC3>(rec, view);
}

// The modelview the per-object preamble sets for a placement equal to the camera.
void LoadPreambleMatrix(const double camera[16]) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -5);
    glScaled(5, 5, 5);
    glMultMatrixd(camera);
}

struct Result {
    double objectWall, objectCpu, loopWall, loopCpu;
    QRgb objectPixel, loopPixel;
};

// Interleaved rounds, so that a busy machine slows both alike; medians of wall and CPU time.
template <class ObjectFrame, class LoopFrame>
Result Compare(QOpenGLFramebufferObject& fbo, ObjectFrame objectFrame, LoopFrame loopFrame) {
    Result result{};
    objectFrame();  // compiles the glyph list
    result.objectPixel = fbo.toImage().pixel(fbo.width() / 2, fbo.height() / 2);
    loopFrame();
    result.loopPixel = fbo.toImage().pixel(fbo.width() / 2, fbo.height() / 2);
    const bench::PairTimes times = bench::TimeInterleaved(objectFrame, loopFrame, 15, false);
    result.objectWall = times.firstWall;
    result.objectCpu = times.firstCpu;
    result.loopWall = times.secondWall;
    result.loopCpu = times.secondCpu;
    return result;
}

void Print(const char* what, const Result& r) {
    std::printf("%s\n", what);
    std::printf("  object: %.1f ms (CPU %.1f ms); plain arrays: %.1f ms (CPU %.1f ms)\n", r.objectWall * 1e3,
                r.objectCpu * 1e3, r.loopWall * 1e3, r.loopCpu * 1e3);
    std::printf("  ratio object / arrays: %.2f (CPU %.2f); limit 1.50\n", r.objectWall / r.loopWall,
                r.objectCpu / r.loopCpu);
    std::printf("  centre pixel: object #%06x, arrays #%06x\n", r.objectPixel & 0xFFFFFF,
                r.loopPixel & 0xFFFFFF);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    platform::InstallDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    const int size = 512;
    bench::OffscreenGL gl;
    if (!gl.Create(size, size)) {
        return 1;
    }
    QOpenGLFramebufferObject& fbo = gl.Framebuffer();
    bench::SetOrthoSceneStates(size, size);
    std::printf("renderer: %s; %d particles\n", bench::RendererName(), n);

    FakeChildView view;
    view.header.version = 2;
    view.viewSize = 0.3;
    const double camera[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1};

    // 1. Points of 2 pixels, unlit, a colour each.
    {
        const std::unique_ptr<CGLObjectPTC3> points = Load(MakeParticles(n, 6, 2.0f, 0), view);
        points->SetMatrix(camera);
        std::vector<float> xyz;
        std::vector<GLubyte> rgb;
        for (int i = 0; i < n; ++i) {
            const auto& p = points->m_positions[static_cast<size_t>(i) * 2];
            const uint32_t c = points->m_colors[static_cast<size_t>(i) * 2];
            xyz.insert(xyz.end(), {p.x, p.y, p.z});
            rgb.insert(rgb.end(), {static_cast<GLubyte>(c), static_cast<GLubyte>(c >> 8),
                                   static_cast<GLubyte>(c >> 16)});
        }
        auto objectFrame = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            points->DrawInPass({}, nullptr, 0, 1);
            glFinish();
        };
        auto loopFrame = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            LoadPreambleMatrix(camera);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            glDisable(GL_LIGHTING);
            glPointSize(2.0f);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, xyz.data());
            glColorPointer(3, GL_UNSIGNED_BYTE, 0, rgb.data());
            glDrawArrays(GL_POINTS, 0, n);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
            glFinish();
        };
        Print("points (glyph type 6)", Compare(fbo, objectFrame, loopFrame));
    }

    // 2. The particle glyph, lit, a colour each: the loop draws the glyph's triangles from a
    // vertex array once per particle, with the same material change and placement.
    {
        const std::unique_ptr<CGLObjectPTC3> glyphs = Load(MakeParticles(n, 3, 1.0f, 0x800), view);
        glyphs->SetMatrix(camera);
        std::vector<float> triangles, normals;
        for (const auto& face : particleglyph::Faces()) {
            const int corners = face[3] < 0 ? 3 : 4;
            auto put = [&](int k) {
                const float* v = particleglyph::Vertices()[face[k]];
                const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                triangles.insert(triangles.end(), {0.5f * v[0], 0.5f * v[1], 0.5f * v[2]});
                normals.insert(normals.end(), {v[0] / length, v[1] / length, v[2] / length});
            };
            // The face's fan in reverse order, as the glyph winds it.
            for (int t = corners - 1; t >= 2; --t) {
                put(corners - 1);
                put(t - 1);
                put(t - 2);
            }
        }
        const GLsizei glyphVertices = static_cast<GLsizei>(triangles.size() / 3);
        const double s = 0.02;
        auto objectFrame = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glyphs->DrawInPass({}, nullptr, 0, 1);
            glFinish();
        };
        auto loopFrame = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            LoadPreambleMatrix(camera);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glEnable(GL_LIGHTING);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, triangles.data());
            glNormalPointer(GL_FLOAT, 0, normals.data());
            double m[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
            for (int i = 0; i < n; ++i) {
                const auto& p = glyphs->m_positions[static_cast<size_t>(i) * 2];
                const uint32_t c = glyphs->m_colors[static_cast<size_t>(i) * 2];
                const GLfloat rgba[4] = {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                         ((c >> 16) & 0xFF) / 255.0f, 0.5f};
                glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba);
                m[12] = p.x;
                m[13] = p.y;
                m[14] = p.z;
                glPushMatrix();
                glMultMatrixd(m);
                glDrawArrays(GL_TRIANGLES, 0, glyphVertices);
                glPopMatrix();
            }
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
            glFinish();
        };
        Print("particle glyph (glyph type 3, lit)", Compare(fbo, objectFrame, loopFrame));

        // For comparison: every glyph's triangles placed beforehand in one array with a colour
        // per vertex, drawn with one call (memory no object could spend: 28 bytes per vertex).
        std::vector<float> allPositions, allNormals;
        std::vector<GLubyte> allColours;
        allPositions.reserve(static_cast<size_t>(n) * triangles.size());
        allNormals.reserve(static_cast<size_t>(n) * normals.size());
        allColours.reserve(static_cast<size_t>(n) * glyphVertices * 4);
        for (int i = 0; i < n; ++i) {
            const auto& p = glyphs->m_positions[static_cast<size_t>(i) * 2];
            const uint32_t c = glyphs->m_colors[static_cast<size_t>(i) * 2];
            for (GLsizei v = 0; v < glyphVertices; ++v) {
                allPositions.insert(allPositions.end(), {static_cast<float>(p.x + s * triangles[3 * v]),
                                                         static_cast<float>(p.y + s * triangles[3 * v + 1]),
                                                         static_cast<float>(p.z + s * triangles[3 * v + 2])});
                allNormals.insert(allNormals.end(), {normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]});
                allColours.insert(allColours.end(), {static_cast<GLubyte>(c), static_cast<GLubyte>(c >> 8),
                                                     static_cast<GLubyte>(c >> 16), 128});
            }
        }
        auto oneDrawFrame = [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            LoadPreambleMatrix(camera);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glEnable(GL_LIGHTING);
            glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, allPositions.data());
            glNormalPointer(GL_FLOAT, 0, allNormals.data());
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, allColours.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(allPositions.size() / 3));
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
            glDisable(GL_COLOR_MATERIAL);
            glFinish();
        };
        Print("particle glyph against one draw of all glyphs placed beforehand",
              Compare(fbo, objectFrame, oneDrawFrame));
    }
    return 0;
}
