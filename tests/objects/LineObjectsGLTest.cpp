// Lines, arrows, dashes, oscillating vectors and fans drawn for real into the offscreen
// framebuffer and read back pixel by pixel, from records in both layouts.
#include <GL/gl.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CRandom.h"
#include "GLFixture.h"
#include "GLObjectFAN.h"
#include "GLObjectLIN2.h"
#include "GLObjectLINE.h"
#include "LineSceneSupport.h"
#include "SceneRecordsFAN.h"
#include "SceneRecordsLINE.h"

using namespace scenewriter;

namespace {

constexpr uint32_t kAdditive = 0x4000000;  // crisp lines: no smoothing, added to the background

bool Near(QRgb pixel, int r, int g, int b, int tolerance = 3) {
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

bool Black(QRgb pixel) {
    return Near(pixel, 0, 0, 0, 0);
}

// A record over the box -1..1 on every axis with the given style.
LineRecord Style(bool oscillating, uint32_t flags, int32_t mode, uint32_t color) {
    LineRecord rec;
    rec.oscillating = oscillating;
    rec.flags = flags;
    rec.mode = mode;
    rec.color = color;
    rec.lineWidth = 3;
    rec.min[0] = rec.min[1] = rec.min[2] = -1;
    rec.range[0] = rec.range[1] = rec.range[2] = 2;
    return rec;
}

// A segment from a to b whose ends point along n (facing test); displaced by d in "LIN2".
void Segment(LineRecord& rec, std::array<float, 3> a, std::array<float, 3> b,
             std::array<float, 3> n = {0, 0, 1}, std::array<float, 3> d = {0, 0, 0}) {
    const int32_t i = rec.AddPoint(a[0], a[1], a[2], n[0], n[1], n[2], d[0], d[1], d[2]);
    const int32_t j = rec.AddPoint(b[0], b[1], b[2], n[0], n[1], n[2], d[0], d[1], d[2]);
    rec.AddSegment(i, j);
}

class LineGLTest : public GLFixture {
protected:
    void SetUp() override {
        m_width = m_height = 128;
        GLFixture::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -100, 100);
        view.viewSize = 0.3;  // no extra view scaling
        // The view's framebuffer has no alpha channel; keep the fixture's at 1 so that the
        // read-back colours are the drawn ones (solid arrows are drawn with alpha 0.5).
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        Clear();
    }
    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Draws through the per-object preamble in one pass (0 opaque, 1 transparent) with a
    // camera that maps object units onto the framebuffer's -1..1, the viewer on +z.
    void DrawObject(CGLObject& object, int transparentPass) {
        const double camera[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1};
        object.SetMatrix(camera);
        object.DrawInPass({}, nullptr, transparentPass, 1);
        glFinish();
    }
    // The pixel under object point (x, y).
    QRgb At(float x, float y) {
        const int column = static_cast<int>((x + 1.0f) / 2.0f * Width());
        const int row = static_cast<int>((1.0f - y) / 2.0f * Height());
        return PixelAt(std::min(column, Width() - 1), std::min(row, Height() - 1));
    }
    LineObjects Load(const LineRecord& rec, int version) {
        SceneWriter writer(version);
        rec.Write(writer, CommonFields{});
        return LoadLineScene(writer, view);
    }
    void SetUpLight() {
        const float none[4] = {0, 0, 0, 1};
        glEnable(GL_LIGHT0);  // white, from +z in eye space
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    }

    FakeChildView view;
};

struct Probe {
    float x, y;
    bool lit;
};

}  // namespace

// Each mode draws its lines in the transparent pass and its solid parts in the opaque pass, at
// the places its geometry gives; the head spreads across the view direction.
TEST_F(LineGLTest, LinesAndArrowHeadsLandOnTheirPixelsInTheirPass) {
    const uint32_t color = SurfaceMesh::Rgb(200, 100, 50);
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t mode;
        int pass;
        std::vector<Probe> probes;
    };
    // Segment from (-0.5, 0.25) to the tip (0.5, 0.25). Head width 5 and length 1 put the
    // head's corners at (0.2, 0.55) and (0.2, -0.05).
    const std::vector<Case> cases = {
        {"plain line",
         0x2 | kAdditive,
         0,
         1,
         {{0, 0.25f, true}, {-0.45f, 0.25f, true}, {0.7f, 0.25f, false}}},
        {"plain line, opaque pass", 0x2 | kAdditive, 0, 0, {{0, 0.25f, false}}},
        {"mode inactive", 0x2 | kAdditive, 3, 1, {{0, 0.25f, true}, {0.35f, 0.4f, false}}},
        {"mode 0", 0x10002 | kAdditive, 0, 1, {{0, 0.25f, true}, {0.35f, 0.4f, false}}},
        {"strokes",
         0x10002 | kAdditive,
         1,
         1,
         {{0, 0.25f, true}, {0.35f, 0.4f, true}, {0.35f, 0.1f, true}, {0.3f, 0.32f, false}}},
        {"strokes, opaque pass", 0x10002 | kAdditive, 1, 0, {{0, 0.25f, false}, {0.35f, 0.4f, false}}},
        {"filled head, opaque pass",
         0x10002 | kAdditive,
         2,
         0,
         {{0.3f, 0.32f, true}, {0.3f, 0.18f, true}, {-0.3f, 0.25f, false}}},
        {"filled head, line in the transparent pass",
         0x10002 | kAdditive,
         2,
         1,
         {{-0.3f, 0.25f, true}, {0.3f, 0.35f, false}}},
        {"unknown mode", 0x10002 | kAdditive, 7, 1, {{0, 0.25f, false}}},
    };
    for (int version : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " v" + std::to_string(version));
            LineRecord rec = Style(false, c.flags, c.mode, color);
            rec.headWidth = 5;
            rec.headLength = 1;
            Segment(rec, {-0.5f, 0.25f, 0}, {0.5f, 0.25f, 0});
            const LineObjects objects = Load(rec, version);
            ASSERT_EQ(objects.size(), 1u);
            Clear();
            DrawObject(*objects[0], c.pass);
            for (const Probe& p : c.probes) {
                SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
                const QRgb pixel = At(p.x, p.y);
                EXPECT_TRUE(p.lit ? Near(pixel, 200, 100, 50) : Black(pixel)) << std::hex << pixel;
            }
        }
    }
}

// The flags choose the facing drawn: the summed end directions against the view axis.
TEST_F(LineGLTest, FacingFlagsPickSegmentsByTheirDirections) {
    struct Case {
        uint32_t flags;
        float nz;  // direction of both ends along the view axis
        bool drawn;
    };
    const std::vector<Case> cases = {
        {0x2, 1, true}, {0x2, -1, false}, {0x1, -1, true}, {0x1, 1, false}, {0x3, -1, true}, {0x0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " nz " + std::to_string(c.nz));
        LineRecord rec = Style(false, c.flags | kAdditive, 0, SurfaceMesh::Rgb(255, 255, 255));
        Segment(rec, {-0.5f, 0, 0}, {0.5f, 0, 0}, {c.nz == 0 ? 1.0f : 0.0f, 0, c.nz});
        const LineObjects objects = Load(rec, 2);
        Clear();
        DrawObject(*objects[0], 1);
        EXPECT_EQ(!Black(At(0, 0)), c.drawn);
    }

    // Ends pointing opposite ways sum to a facing value of exactly 0: drawn by no flags.
    LineRecord rec = Style(false, 0x3 | kAdditive, 0, SurfaceMesh::Rgb(255, 255, 255));
    const int32_t a = rec.AddPoint(-0.5f, 0, 0, 0, 0, 1);
    const int32_t b = rec.AddPoint(0.5f, 0, 0, 0, 0, -1);
    rec.AddSegment(a, b);
    const LineObjects objects = Load(rec, 2);
    Clear();
    DrawObject(*objects[0], 1);
    EXPECT_TRUE(Black(At(0, 0)));
}

// Solid arrows are lit models in the opaque pass; an arrow along the z axis uses a fallback
// side axis and a zero-length one is skipped, neither leaves NaNs behind.
TEST_F(LineGLTest, SolidArrowsDrawLitInTheOpaquePassOnly) {
    SetUpLight();
    glEnable(GL_DEPTH_TEST);  // as the view draws the scene: the near side of the shaft shows
    for (int version : {0, 2}) {
        for (bool oscillating : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (oscillating ? " LIN2" : " LINE"));
            LineRecord rec = Style(oscillating, 0x10003, 3, SurfaceMesh::Rgb(255, 0, 0));
            rec.lineWidth = 1;  // shaft radius 0.1
            rec.headWidth = 1;
            rec.headLength = 1;  // head from y = -0.1 to the tip, radius 0.2 at its base
            Segment(rec, {-0.6f, -0.5f, 0}, {-0.6f, 0.5f, 0});
            Segment(rec, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});  // along z, towards the viewer
            Segment(rec, {0.5f, -0.5f, 0}, {0.5f, -0.5f, 0});       // zero length
            const LineObjects objects = Load(rec, version);
            view.skipSlowFrameCheck = 0;
            Clear();
            DrawObject(*objects[0], 1);
            EXPECT_TRUE(Black(At(-0.6f, -0.2f))) << "nothing in the transparent pass";
            Clear();
            DrawObject(*objects[0], 0);
            const QRgb shaft = At(-0.6f, -0.3f);
            EXPECT_GT(qRed(shaft), 150);
            EXPECT_LT(qGreen(shaft), 10);
            EXPECT_GT(qRed(At(-0.45f, 0.0f)), 100) << "head wider than the shaft";
            EXPECT_TRUE(Black(At(-0.45f, -0.3f))) << "shaft radius";
            // Seen tip-on: the head's normals are radial, so only the ambient light shows.
            EXPECT_GT(qRed(At(0.5f, 0.5f)), 40) << "arrow along z";
            EXPECT_TRUE(Black(At(0.5f, -0.5f))) << "zero length";
            EXPECT_EQ(view.skipSlowFrameCheck, 1) << "a list compiled or a model drawn immediately";
            GLfloat matrix[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
            for (float m : matrix) {
                EXPECT_TRUE(std::isfinite(m));
            }
        }
    }
}

// A dash sits where the frame and the segment's random value put it, fades by its place in
// the cycle, and is in the same place on every draw of that frame.
TEST_F(LineGLTest, DashesSitWhereTheRandomSequencePutsThem) {
    for (int version : {0, 2}) {
        for (bool bright : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (bright ? " bright" : " dark"));
            LineRecord rec = Style(false, 0x10002, 4, SurfaceMesh::Rgb(255, 255, 255));
            Segment(rec, {-0.5f, 0.3f, 0}, {0.5f, 0.3f, 0});
            Segment(rec, {-0.5f, -0.3f, 0}, {0.5f, -0.3f, 0});
            const LineObjects objects = Load(rec, version);
            view.brightBackground = bright ? 1 : 0;
            objects[0]->anim.frame = 4;
            // The sequence from seed 0 gives 38 and 7719: (4 + 38) mod 12 = 6 puts the first
            // dash's middle at t = 6 / 5.5 - 1, from x = -0.609 to -0.209 with fade 0.909;
            // (4 + 7719) mod 12 = 7 puts the second from -0.427 to -0.027 with fade 0.727.
            const double fade0 = 1.0 - (6 / 5.5 - 1.0);
            const double fade1 = 1.0 - (7 / 5.5 - 1.0);
            const double scale = bright ? 1.0 : 0.5;
            QImage first;
            for (int draw = 0; draw < 2; ++draw) {
                CRandom::Seed(12345);  // whatever came before, each draw restarts the sequence
                Clear();
                DrawObject(*objects[0], 1);
                EXPECT_EQ(CRandom::Next(), 21238) << "one value per segment was drawn";
                if (draw == 0) {
                    first = Grab();
                } else {
                    EXPECT_EQ(Grab(), first) << "same frame, same dashes";
                }
            }
            const int level0 = static_cast<int>(std::lround(255 * scale * fade0));
            const int level1 = static_cast<int>(std::lround(255 * scale * fade1));
            EXPECT_TRUE(Near(At(-0.4f, 0.3f), level0, level0, level0)) << std::hex << At(-0.4f, 0.3f);
            EXPECT_TRUE(Black(At(0.0f, 0.3f)));
            EXPECT_TRUE(Black(At(-0.8f, 0.3f)));
            EXPECT_TRUE(Near(At(-0.2f, -0.3f), level1, level1, level1)) << std::hex << At(-0.2f, -0.3f);
            EXPECT_TRUE(Black(At(-0.48f, -0.3f)));
            EXPECT_TRUE(Black(At(0.1f, -0.3f)));
        }
    }
}

// With the default oscillation (period 12, bounce, smooth) the points reach half their
// displacement at tick 6 and all of it at tick 12.
TEST_F(LineGLTest, OscillatingVectorStandsAtThePhaseOfItsTick) {
    struct Case {
        int ticks;
        float y;
    };
    const double quarter = 0.5 - std::cos(0.25 * M_PI) * 0.5;
    const std::vector<Case> cases = {
        {0, -0.5f}, {3, static_cast<float>(-0.5 + quarter)}, {6, 0.0f}, {12, 0.5f}, {18, 0.0f}, {24, -0.5f}};
    for (int version : {0, 2}) {
        LineRecord rec = Style(true, 0x2 | kAdditive, 0, SurfaceMesh::Rgb(0, 255, 0));
        Segment(rec, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, 1}, {0, 1, 0});
        const LineObjects objects = Load(rec, version);
        auto* lin2 = dynamic_cast<CGLObjectLIN2*>(objects[0].get());
        ASSERT_NE(lin2, nullptr);
        int ticks = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE("v" + std::to_string(version) + " tick " + std::to_string(c.ticks));
            while (ticks < c.ticks) {
                lin2->AdvanceFrame();
                ++ticks;
            }
            Clear();
            DrawObject(*lin2, 1);
            EXPECT_TRUE(Near(At(0, c.y), 0, 255, 0));
            EXPECT_TRUE(Black(At(0, c.y + 0.1f)));
            EXPECT_TRUE(Black(At(0, c.y - 0.1f)));
        }
    }
}

// A fan's square moves by one step per tick, paused or not, and is lit by its own normal.
TEST_F(LineGLTest, FanSquareMovesByOneStep) {
    SetUpLight();
    FanRecord rec;
    rec.stepTranslation = {0.5f, 0, 0};
    rec.polygons.push_back(
        FanPolygon{SurfaceMesh::Rgb(0, 200, 0),
                   {{-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, 0.25f, 0}}});
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        SceneWriter writer(version);
        rec.Write(writer, CommonFields{});
        const LineObjects objects = LoadLineScene(writer, view);
        ASSERT_EQ(objects.size(), 1u);
        CGLObject& fan = *objects[0];
        for (int pass : {0, 1}) {
            Clear();
            DrawObject(fan, pass);
            EXPECT_GT(qGreen(At(0, 0)), 200) << "lit from the front: " << std::hex << At(0, 0);
            EXPECT_TRUE(Black(At(0.5f, 0)));
        }
        fan.anim.paused = true;
        fan.AdvanceFrame();
        Clear();
        DrawObject(fan, 1);
        EXPECT_TRUE(Black(At(0, 0)));
        EXPECT_GT(qGreen(At(0.5f, 0)), 200);
        EXPECT_TRUE(Black(At(0.8f, 0)));
    }
}

// Polygons of any vertex count draw whole (the transform buffer grows with the largest), and
// a polygon of two vertices draws nothing and leaves the next one intact.
TEST_F(LineGLTest, FanPolygonsOfManyVerticesDrawWhole) {
    SetUpLight();
    FanRecord rec;
    FanPolygon disc{SurfaceMesh::Rgb(0, 0, 220), {}};
    for (int k = 0; k < 360; ++k) {  // a disc of radius 0.5 round (-0.4, 0)
        const double a = k * M_PI / 180.0;
        disc.vertices.push_back(
            {static_cast<float>(-0.4 + 0.5 * std::cos(a)), static_cast<float>(0.5 * std::sin(a)), 0});
    }
    rec.polygons.push_back(FanPolygon{SurfaceMesh::Rgb(255, 0, 0), {{0.5f, 0.5f, 0}, {0.9f, 0.9f, 0}}});
    rec.polygons.push_back(disc);
    rec.polygons.push_back(FanPolygon{
        SurfaceMesh::Rgb(0, 220, 0), {{0.5f, -0.2f, 0}, {0.9f, -0.2f, 0}, {0.9f, 0.2f, 0}, {0.5f, 0.2f, 0}}});
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        SceneWriter writer(version);
        rec.Write(writer, CommonFields{});
        const LineObjects objects = LoadLineScene(writer, view);
        ASSERT_EQ(objects.size(), 1u);
        Clear();
        DrawObject(*objects[0], 0);
        for (const auto& [x, y] :
             std::vector<std::pair<float, float>>{{-0.4f, 0}, {-0.85f, 0}, {-0.4f, 0.45f}, {-0.4f, -0.45f}}) {
            EXPECT_GT(qBlue(At(x, y)), 200) << x << ", " << y;
        }
        EXPECT_TRUE(Black(At(-0.4f, 0.6f)));
        EXPECT_GT(qGreen(At(0.7f, 0)), 200);
        EXPECT_TRUE(Black(At(0.7f, 0.7f)));
    }
}

// A fan draws opaque, filled polygons whatever an earlier object left on: an additive line
// leaves blending on (adding the fan to the background), a wire mesh leaves line mode. On a
// red background its pixels are those it has when drawn alone.
TEST_F(LineGLTest, FanIsOpaqueAndFilledWhateverWasDrawnBefore) {
    SetUpLight();
    FanRecord fanRecord;
    fanRecord.polygons.push_back(
        FanPolygon{SurfaceMesh::Rgb(0, 200, 0),
                   {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}});
    LineRecord lineRecord = Style(false, 0x3 | kAdditive, 0, SurfaceMesh::Rgb(0, 0, 200));
    Segment(lineRecord, {-0.9f, 0.8f, 0}, {0.9f, 0.8f, 0});
    SceneWriter writer(2);
    lineRecord.Write(writer, CommonFields{});
    fanRecord.Write(writer, CommonFields{});
    const LineObjects objects = LoadLineScene(writer, view);
    ASSERT_EQ(objects.size(), 2u);
    CGLObject& line = *objects[0];
    CGLObject& fan = *objects[1];
    auto clearRed = [] {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };

    clearRed();
    DrawObject(fan, 0);
    const QRgb alone = At(0, 0);
    ASSERT_GT(qGreen(alone), 150);
    ASSERT_LT(qRed(alone), 100) << "the fan covers the background: " << std::hex << alone;
    const QRgb edge = At(-0.45f, 0.3f);

    const struct {
        const char* before;
        std::function<void()> draw;
    } cases[] = {
        {"additive line", [&] { DrawObject(line, 1); }},
        {"wire mesh", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        clearRed();
        c.draw();
        DrawObject(fan, 0);
        EXPECT_EQ(At(0, 0), alone) << std::hex << At(0, 0);
        EXPECT_EQ(At(-0.45f, 0.3f), edge);
        glDisable(GL_BLEND);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}
