// Particles, trails and glyph particles drawn for real into the offscreen framebuffer from
// records in both layouts, read back pixel by pixel.
#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "GLObjectPTC2.h"
#include "GLObjectPTC3.h"
#include "GLObjectPTCL.h"
#include "ParticleSeedsSupport.h"
#include "SceneParserSupport.h"

using namespace scenewriter;

namespace {

// Lit glyphs seen from +z under a white light from +z and no ambient light: the glyph's top
// face has the vertex normals (+-0.7, +-0.7, 1.7) / |V|, so it shows 1.7 / |V| of the colour.
const double kTopFaceLight = 1.7 / std::sqrt(0.49 + 0.49 + 2.89);

// Twelve colours apart from each other and from black, red in the lowest byte.
const uint32_t kPalette[12] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
                               0x0080FF, 0x8000FF, 0xFF0080, 0x80FF00, 0x00FF80, 0xFFFFFF};

QRgb Rgb(uint32_t colour, double factor = 1.0) {
    auto channel = [&](int shift) {
        return static_cast<int>(std::lround(((colour >> shift) & 0xFF) * factor));
    };
    return qRgb(channel(0), channel(8), channel(16));
}

bool Near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string Hex(QRgb pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", pixel & 0xFFFFFF);
    return text;
}

constexpr QRgb kBlack = 0xFF000000;

class ParticleGLTest : public GLFixture {
protected:
    void SetUp() override {
        m_width = m_height = 128;
        GLFixture::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_NORMALIZE);  // as the view's frame does
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glEnable(GL_LIGHT0);  // white, from +z in eye space, no ambient part
        host.viewSize = 0.3;  // no extra view scaling
        Clear();
    }
    void TearDown() override {
        host.parser.ClearObjects();
        GLFixture::TearDown();
    }
    void Clear(float grey = 0.0f) {
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Loads the scene through the walker; the objects belong to the host.
    void Load(const SceneWriter& writer) {
        host.parser.ClearObjects();
        ASSERT_EQ(host.Open(folder.Write("particles.Orbiscope", writer)), 1);
    }
    template <class T>
    T* Only() {
        const std::vector<CGLObject*> objects = host.parser.Objects();
        return objects.size() == 1 ? dynamic_cast<T*>(objects.front()) : nullptr;
    }
    // Through the per-object preamble with a camera that maps object units onto the
    // framebuffer's -1..1 (the preamble scales by 5).
    void Draw(CGLObject& object, int transparentPass) {
        const double camera[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1};
        object.SetMatrix(camera);
        object.DrawInPass({}, nullptr, transparentPass, 1);
        glFinish();
    }
    // The pixel under object point (x, y).
    QRgb At(double x, double y) {
        const int column = static_cast<int>(std::floor((x + 1.0) / 2.0 * Width()));
        const int row = static_cast<int>(std::floor((1.0 - y) / 2.0 * Height()));
        return PixelAt(std::clamp(column, 0, Width() - 1), std::clamp(row, 0, Height() - 1));
    }
    // Whether a pixel of the row through y, between x0 and x1, is near colour.
    bool RowHas(double y, double x0, double x1, QRgb colour, int tolerance = 2) {
        const QImage image = Grab();
        const int row = static_cast<int>(std::floor((1.0 - y) / 2.0 * Height()));
        for (int c = static_cast<int>((x0 + 1.0) / 2.0 * Width()); c <= (x1 + 1.0) / 2.0 * Width(); ++c) {
            if (Near(image.pixel(c, row), colour, tolerance)) {
                return true;
            }
        }
        return false;
    }

    ScratchFolder folder;
    FakeSceneHost host;
};

// Particle i at step j, 0.5 apart along x by step and along y by particle.
TrackPoint Grid(int i, int j) {
    return TrackPoint{0, -0.75f + 0.5f * j, -0.5f + 0.5f * i, 0.0f};
}

}  // namespace

// At a given frame each particle shows at its own position of that step in its own colour,
// and nothing shows at the other steps: a swapped particle/step order or colours read 8
// bytes wide land elsewhere or in other colours.
TEST_F(ParticleGLTest, EachParticleAtItsOwnStepPlaceInItsOwnColour) {
    constexpr int kParticles = 3, kSteps = 4;
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        GlyphParticleRecord glyphs;
        glyphs.glyphType = 3;
        glyphs.glyphSize = 10.0f;
        glyphs.particles = kParticles;
        glyphs.steps = kSteps;
        for (int i = 0; i < kParticles; ++i) {
            for (int j = 0; j < kSteps; ++j) {
                const TrackPoint p = Grid(i, j);
                glyphs.Add(kPalette[i * kSteps + j], 0, {p.x, p.y, p.z});
            }
        }
        ParticleTrailRecord trails;
        trails.Fill(kParticles, kSteps, Grid);
        trails.glyphSize = 10.0f;
        trails.trailInterval = kSteps;
        trails.colors = {kPalette[0], kPalette[4], kPalette[8]};
        ParticleRecord particles;
        particles.Fill(kParticles, kSteps, Grid);
        particles.glyphSize = 10.0f;

        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(kind == 0 ? "glyphs" : kind == 1 ? "trails" : "particles");
            SceneWriter writer(version);
            if (kind == 0) {
                glyphs.Write(writer, CommonFields{});
            } else if (kind == 1) {
                trails.Write(writer, CommonFields{});
            } else {
                particles.Write(writer, CommonFields{});
            }
            Load(writer);
            CGLObject* object = host.parser.Objects().at(0);
            // The particle object's frame runs in steps of two, and past the last step nothing shows.
            for (int frame : kind == 2 ? std::vector<int>{0, 2, 4} : std::vector<int>{0, 1, 3}) {
                SCOPED_TRACE(frame);
                object->anim.frame = frame;
                Clear();
                Draw(*object, 0);
                for (int i = 0; i < kParticles; ++i) {
                    for (int j = 0; j < kSteps; ++j) {
                        const TrackPoint p = Grid(i, j);
                        QRgb expected = kBlack;
                        if (j == frame) {
                            expected = kind == 0   ? Rgb(kPalette[i * kSteps + j])
                                       : kind == 1 ? Rgb(kPalette[i * kSteps], kTopFaceLight)
                                                   : Rgb(0xEE5522, kTopFaceLight);
                        }
                        EXPECT_TRUE(Near(At(p.x, p.y), expected))
                            << "particle " << i << " step " << j << ": " << Hex(At(p.x, p.y)) << " for "
                            << Hex(expected);
                    }
                }
            }
        }
    }
}

// The glyph list is compiled once, with the slow-frame check skipped, and released.
TEST_F(ParticleGLTest, GlyphListIsBuiltOnceAndReleased) {
    SceneWriter writer(2);
    SmallTrails().Write(writer, CommonFields{});
    Load(writer);
    auto* trails = Only<CGLObjectPTC2>();
    ASSERT_NE(trails, nullptr);
    host.skipSlowFrameCheck = 0;
    Draw(*trails, 0);
    const int list = trails->m_nList;
    EXPECT_TRUE(list > 0 && glIsList(static_cast<GLuint>(list)));
    EXPECT_EQ(host.skipSlowFrameCheck, 1);
    Draw(*trails, 0);
    EXPECT_EQ(trails->m_nList, list);
    trails->ReleaseGL();
    EXPECT_EQ(trails->m_nList, -1);
    EXPECT_FALSE(glIsList(static_cast<GLuint>(list)));
}

// The trail shows the current step and every interval-th step before it, down to step 0;
// an interval of 0 or below, or beyond the frame, shows the current step only.
TEST_F(ParticleGLTest, TrailsHaveTheirLength) {
    constexpr int kSteps = 6;
    auto along = [](int, int j) { return TrackPoint{0, -0.75f + 0.3f * j, 0.0f, 0.0f}; };
    struct Case {
        int interval;
        int frame;
        std::vector<int> shown;
    };
    const std::vector<Case> cases = {
        {2, 5, {5, 3, 1}}, {1, 3, {3, 2, 1, 0}}, {4, 5, {5, 1}}, {0, 4, {4}}, {-3, 2, {2}}, {999999, 5, {5}},
    };
    for (int version : {0, 2}) {
        for (const Case& c : cases) {
            for (bool glyphKind : {false, true}) {
                SCOPED_TRACE(std::to_string(version) + (glyphKind ? " glyphs" : " trails") + " interval " +
                             std::to_string(c.interval) + " frame " + std::to_string(c.frame));
                SceneWriter writer(version);
                if (glyphKind) {
                    GlyphParticleRecord rec;
                    rec.glyphType = 3;
                    rec.glyphSize = 8.0f;
                    rec.trailStep = c.interval;
                    rec.particles = 1;
                    rec.steps = kSteps;
                    for (int j = 0; j < kSteps; ++j) {
                        const TrackPoint p = along(0, j);
                        rec.Add(0x00FFFF, 0, {p.x, p.y, p.z});
                    }
                    rec.Write(writer, CommonFields{});
                } else {
                    ParticleTrailRecord rec;
                    rec.Fill(1, kSteps, along);
                    rec.colors = {0x00FFFF};
                    rec.glyphSize = 8.0f;
                    rec.trailInterval = c.interval;
                    rec.Write(writer, CommonFields{});
                }
                Load(writer);
                CGLObject* object = host.parser.Objects().at(0);
                object->anim.frame = c.frame;
                Clear();
                Draw(*object, 0);
                for (int j = 0; j < kSteps; ++j) {
                    const bool expected = std::find(c.shown.begin(), c.shown.end(), j) != c.shown.end();
                    const QRgb pixel = At(along(0, j).x, 0.0);
                    EXPECT_EQ(pixel != kBlack, expected) << "step " << j << ": " << Hex(pixel);
                }
            }
        }
    }
}

// One glyph of each family at a known place: the arrow points along the track and its
// width follows the stored direction; the plate reaches from the particle forwards; the
// point is a square of the glyph size in pixels whatever the scale; a mesh's z axis runs
// along the track and its x axis against the stored direction.
TEST_F(ParticleGLTest, EachGlyphFamilyAtItsPlace) {
    struct Probe {
        double x, y;
        bool inside;
    };
    struct Case {
        const char* name;
        int32_t type;
        float size;
        float trackDirection;  // +1: the track runs along +x; -1: along -x
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        // Size 5: scale 0.1; tip 0.5 ahead, base 0.2 to either side.
        {"arrow forwards",
         4,
         5.0f,
         1.0f,
         {{0.15, 0, true}, {0.3, 0.05, true}, {-0.1, 0, false}, {0.3, 0.18, false}}},
        {"arrow backwards", 4, 5.0f, -1.0f, {{-0.15, 0, true}, {0.15, 0, false}}},
        // Size 20: scale 0.4; the plate covers x 0..0.4 and y -0.4..0.4 ahead of the particle.
        {"plate", 5, 20.0f, 1.0f, {{0.2, 0.3, true}, {0.2, -0.3, true}, {-0.1, 0, false}, {0.2, 0.5, false}}},
        {"plate backwards", 5, 20.0f, -1.0f, {{-0.2, 0.3, true}, {0.1, 0, false}}},
        // 8 pixels across, 4 on either side of the particle (a pixel is 1/64 unit).
        {"point", 6, 8.0f, 1.0f, {{0.0, 0.0, true}, {2.5 / 64, 2.5 / 64, true}, {6.5 / 64, 0, false}}},
        // The triangle (0, 0), (0.4, 0), (0, 0.2) at scale 0.1, on the side of the direction.
        {"mesh", 7, 5.0f, 1.0f, {{0.1, 0.05, true}, {0.1, -0.05, false}, {-0.1, 0.05, false}}},
    };
    for (int version : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(version) + " " + c.name);
            GlyphParticleRecord rec;
            rec.glyphType = c.type;
            rec.glyphSize = c.size;
            rec.particles = 1;
            rec.steps = 3;
            for (int j = 0; j < 3; ++j) {
                rec.Add(0x40C0FF, 0, {c.trackDirection * 0.5f * (j - 1), 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
            }
            // In mesh coordinates: (x, y, z) shows at (z, -x, -y) of the glyph.
            rec.meshVertices = {{0, 0, 0}, {0, 0, 4}, {-2, 0, 0}};
            SceneWriter writer(version);
            rec.Write(writer, CommonFields{});
            Load(writer);
            auto* glyphs = Only<CGLObjectPTC3>();
            ASSERT_NE(glyphs, nullptr);
            glyphs->anim.frame = 1;  // at the origin
            Clear();
            Draw(*glyphs, 0);
            for (const Probe& probe : c.probes) {
                const QRgb pixel = At(probe.x, probe.y);
                EXPECT_EQ(pixel, probe.inside ? Rgb(0x40C0FF) : kBlack)
                    << probe.x << ", " << probe.y << ": " << Hex(pixel);
            }
        }
    }
}

// Which pass draws what: translucent trails only in the transparent pass, added to what is
// there; glyph solids and their wire overlay each in the pass their flags name; the particle
// object only in the opaque pass.
TEST_F(ParticleGLTest, EachPartDrawsInItsOwnPass) {
    constexpr uint32_t kFill = 0x0000C0;  // red 192
    constexpr uint32_t kWire = 0xC00000;  // blue 192
    struct Case {
        const char* name;
        uint32_t flags;
        bool fillOpaque, fillTransparent, wireOpaque, wireTransparent;
    };
    const std::vector<Case> cases = {
        {"solid only", 0x0, true, false, false, false},
        {"translucent", 0x08, false, true, false, false},
        {"overlay", 0x40, true, false, true, false},
        {"translucent, overlay opaque", 0x08 | 0x40, false, true, true, false},
        {"overlay translucent", 0x80 | 0x100, true, false, false, true},
        {"both translucent", 0x10 | 0x80 | 0x200, false, true, false, true},
    };
    for (const Case& c : cases) {
        for (int pass : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " pass " + std::to_string(pass));
            GlyphParticleRecord rec;
            rec.glyphType = 5;
            rec.glyphSize = 20.0f;
            rec.flags = c.flags;
            rec.wireColor = kWire;
            rec.particles = 1;
            rec.steps = 2;
            rec.Add(kFill, 0, {-0.2f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
            rec.Add(kFill, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
            SceneWriter writer(2);
            rec.Write(writer, CommonFields{});
            Load(writer);
            auto* glyphs = Only<CGLObjectPTC3>();
            ASSERT_NE(glyphs, nullptr);
            glyphs->anim.frame = 1;
            Clear();
            Draw(*glyphs, pass);
            const bool fill = pass ? c.fillTransparent : c.fillOpaque;
            const bool wire = pass ? c.wireTransparent : c.wireOpaque;
            EXPECT_EQ(At(0.2, 0.1), fill ? Rgb(kFill) : kBlack) << Hex(At(0.2, 0.1));
            // The plate's edge at y = 0.4 in the wire colour (blue; the fill has none).
            bool edge = false;
            const QImage image = Grab();
            for (int row = 36; row <= 40; ++row) {
                for (int column = 68; column < 88; ++column) {
                    edge = edge || qBlue(image.pixel(column, row)) >= 180;
                }
            }
            EXPECT_EQ(edge, wire);
        }
    }

    // Translucent trails add to what is drawn; the particle object keeps to the opaque pass.
    SceneWriter writer(2);
    ParticleTrailRecord trails = SmallTrails();
    trails.translucent = 1;
    trails.glyphSize = 10.0f;
    trails.Write(writer, CommonFields{});
    SmallParticles().Write(writer, CommonFields{});
    Load(writer);
    auto* ptc2 = dynamic_cast<CGLObjectPTC2*>(host.parser.Objects().at(0));
    auto* ptcl = dynamic_cast<CGLObjectPTCL*>(host.parser.Objects().at(1));
    ASSERT_TRUE(ptc2 && ptcl);
    const TrackPoint first = SmallTrails().points[0];
    Clear(0.1f);
    const QRgb grey = At(first.x, first.y);
    Draw(*ptc2, 0);
    Draw(*ptcl, 1);
    EXPECT_EQ(Grab(), [&] {
        Clear(0.1f);
        glFinish();
        return Grab();
    }()) << "nothing in the other pass";
    Draw(*ptc2, 1);
    const QRgb added = At(first.x, first.y);
    EXPECT_TRUE(Near(added, qRgb(qRed(grey) + static_cast<int>(std::lround(255 * kTopFaceLight)),
                                 qGreen(grey), qBlue(grey))))
        << Hex(added);
}

// Lit mesh glyphs: given normals are used (here edge-on to the light: dark); without them, or
// with a count that does not pair with the vertices, each triangle gets its flat normal
// (here towards the light: full colour).
TEST_F(ParticleGLTest, LitMeshNormalsGivenOrFlat) {
    struct Case {
        const char* name;
        std::vector<Float3> normals;
        bool bright;
    };
    const std::vector<Case> cases = {
        {"given", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, false},
        {"absent", {}, true},
        {"one short", {{1, 0, 0}, {1, 0, 0}}, true},
    };
    for (int version : {0, 2}) {
        for (const Case& c : cases) {
            if (version < 2 && !c.normals.empty() && c.normals.size() != 3) {
                continue;  // the legacy layout holds no normals or one per vertex
            }
            SCOPED_TRACE(std::to_string(version) + " " + c.name);
            GlyphParticleRecord rec;
            rec.glyphType = 7;
            rec.glyphSize = 5.0f;
            rec.flags = 0x800;
            rec.particles = 1;
            rec.steps = 2;
            rec.Add(0x00FF00, 0, {-0.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
            rec.Add(0x00FF00, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
            rec.meshVertices = {{0, 0, 0}, {0, 0, 4}, {-2, 0, 0}};
            rec.meshNormals = c.normals;
            SceneWriter writer(version);
            rec.Write(writer, CommonFields{});
            Load(writer);
            auto* glyphs = Only<CGLObjectPTC3>();
            ASSERT_NE(glyphs, nullptr);
            if (version < 2) {
                glyphs->m_nFlags = 0x800;  // the legacy layout carries no flags
            }
            glyphs->anim.frame = 1;
            Clear();
            Draw(*glyphs, 0);
            const QRgb pixel = At(0.1, 0.05);
            EXPECT_TRUE(Near(pixel, c.bright ? qRgb(0, 255, 0) : kBlack)) << Hex(pixel);
        }
    }
}

// Hostile records that load draw every frame in both passes without reading past their lists.
TEST_F(ParticleGLTest, HostileRecordsThatLoadDrawSafely) {
    for (const HostileParticleScene& scene : HostileParticleScenes()) {
        if (scene.refused) {
            continue;
        }
        SCOPED_TRACE(scene.name);
        host.parser.ClearObjects();
        ASSERT_EQ(host.Open(folder.Write("hostile.Orbiscope", scene.bytes)), 1);
        for (CGLObject* object : host.parser.Objects()) {
            for (int frame = 0; frame < 6; ++frame) {
                object->anim.frame = frame;
                Draw(*object, 0);
                Draw(*object, 1);
            }
            object->ReleaseGL();
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The wire overlay of the particle glyph outlines its faces: no edge of the triangles the
// faces are drawn with crosses a square face (the top and bottom squares' diagonals would
// run through the glyph's centre as seen from +z).
TEST_F(ParticleGLTest, GlyphWireOverlayOutlinesWholeFaces) {
    GlyphParticleRecord rec;
    rec.glyphType = 3;
    rec.glyphSize = 20.0f;
    rec.flags = 0x08 | 0x40;  // solid in the transparent pass, the overlay in the opaque one
    rec.wireColor = 0xFFFFFF;
    rec.particles = 1;
    rec.steps = 1;
    rec.Add(0x0000FF, 0, {0.0f, 0.0f, 0.0f});
    SceneWriter writer(2);
    rec.Write(writer, CommonFields{});
    Load(writer);
    auto* glyphs = Only<CGLObjectPTC3>();
    ASSERT_NE(glyphs, nullptr);
    Draw(*glyphs, 0);
    // The top square spans +-0.14 units; its edges are drawn, its inside is not.
    EXPECT_TRUE(RowHas(0.14, -0.1, 0.1, qRgb(255, 255, 255)) ||
                RowHas(0.14 - 1.0 / 64, -0.1, 0.1, qRgb(255, 255, 255)));
    for (double d : {0.0, 0.03, -0.05}) {
        EXPECT_EQ(At(d, d), kBlack) << d;
        EXPECT_EQ(At(d, -d), kBlack) << d;
    }
}

// Every object sets the states it draws with: particles drawn after a glyph particle's wire
// overlay (which leaves line mode and no lighting) are still filled and lit.
TEST_F(ParticleGLTest, ParticlesAfterAWireOverlayAreFilled) {
    GlyphParticleRecord overlay;
    overlay.glyphType = 5;
    overlay.glyphSize = 20.0f;
    overlay.flags = 0x08 | 0x40;  // only the overlay in the opaque pass
    overlay.particles = 1;
    overlay.steps = 1;
    overlay.Add(0x0000FF, 0, {0.5f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f});
    ParticleRecord particles;
    particles.Fill(1, 1, [](int, int) { return TrackPoint{0, 0.0f, 0.0f, 0.0f}; });
    particles.glyphSize = 10.0f;
    SceneWriter writer(2);
    overlay.Write(writer, CommonFields{});
    particles.Write(writer, CommonFields{});
    Load(writer);
    for (CGLObject* object : host.parser.Objects()) {
        Draw(*object, 0);
    }
    EXPECT_TRUE(Near(At(0.0, 0.0), Rgb(0xEE5522, kTopFaceLight))) << Hex(At(0.0, 0.0));
}
