// Surfaces drawn for real into the offscreen framebuffer, read back pixel by pixel, from
// records in both layouts.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "AppState.h"
#include "GLFixture.h"
#include "GLObjectPOL2.h"
#include "GLObjectPOLY.h"
#include "GLObjectTEX.h"
#include "HostServices.h"
#include "ListRecorder.h"
#include "PolySceneSupport.h"
#include "SceneParserSupport.h"
#include "SurfaceRecords.h"
#include "SurfaceSeedSupport.h"

using namespace scenewriter;

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF;

void SetBox(SurfaceMesh& mesh, float x0, float y0, float z0, float dx, float dy, float dz) {
    mesh.min[0] = x0, mesh.min[1] = y0, mesh.min[2] = z0;
    mesh.range[0] = dx, mesh.range[1] = dy, mesh.range[2] = dz;
}

// The square (-0.5, -0.5)..(0.5, 0.5) at z = 0 with one normal for all corners. Wound
// counter-clockwise as seen from +z (a front face to the viewer), or clockwise.
PolyRecord Square(int flags, uint32_t color, float nx, float ny, float nz, bool clockwise = false) {
    PolyRecord rec;
    rec.surfaceFlags = flags;
    rec.color = color;
    SetBox(rec, -1, -1, -1, 2, 2, 2);
    rec.AddVertex(-0.5f, -0.5f, 0, nx, ny, nz);
    rec.AddVertex(0.5f, -0.5f, 0, nx, ny, nz);
    rec.AddVertex(0.5f, 0.5f, 0, nx, ny, nz);
    rec.AddVertex(-0.5f, 0.5f, 0, nx, ny, nz);
    if (clockwise) {
        rec.AddPolygon({0, 3, 2, 1});
    } else {
        rec.AddPolygon({0, 1, 2, 3});
    }
    return rec;
}

// 2 x 2 texture: red and green in the bottom row, blue and white in the top row. Planar
// mapping of the square onto it: u = x + 0.5, v = y + 0.5 (plane +z gives a = x, b = -y;
// k = 10 at scale 1).
TexRecord FourColours() {
    TexRecord tex;
    tex.SetImage(2, {kRed, kGreen, kBlue, kWhite});
    tex.mappingMode = 2;
    tex.planeDivisor = 10;
    tex.uvScale[0] = 1, tex.uvScale[1] = -1;
    tex.uvOffset[0] = 0.5f, tex.uvOffset[1] = 0.5f;
    return tex;
}

class SurfaceGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -100, 100);
        Clear();
        view.viewSize = 0.3;  // no extra view scaling
        GetAppState().geForceMode = false;
    }
    void TearDown() override {
        GetAppState().geForceMode = false;
        host::SetWindowTitleAccess(nullptr, nullptr);
        GLFixture::TearDown();
    }
    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Draws through the per-object preamble with a camera that maps object units onto the
    // framebuffer's -1..1 (the preamble scales by 5).
    void DrawObject(CGLObject& object, int transparentPass) {
        const double camera[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1};
        object.SetMatrix(camera);
        for (int phase : {0, 1, 2}) {
            object.DrawInPass({}, nullptr, transparentPass, phase);
        }
        glFinish();
    }
    // The pixel under object point (x, y).
    QRgb At(float x, float y) {
        const int column = static_cast<int>((x + 1.0f) / 2.0f * Width());
        const int row = static_cast<int>((1.0f - y) / 2.0f * Height());
        return PixelAt(std::min(column, Width() - 1), std::min(row, Height() - 1));
    }
    // Whether any pixel of the row through y between object x0 and x1 has this colour.
    bool RowHas(float y, float x0, float x1, QRgb colour) {
        const QImage image = Grab();
        const int row = static_cast<int>((1.0f - y) / 2.0f * Height());
        for (int c = static_cast<int>((x0 + 1.0f) / 2.0f * Width()); c <= (x1 + 1.0f) / 2.0f * Width(); ++c) {
            if (image.pixel(c, row) == colour) {
                return true;
            }
        }
        return false;
    }
    ObjectList Load(int version,
                    const std::vector<std::pair<const char*, std::pair<ItemBlock, ByteSink>>>& records,
                    const CommonFields& common) {
        SceneWriter writer(version);
        for (const auto& record : records) {
            writer.Object(record.first, common, record.second.first, record.second.second);
        }
        return LoadSurfaceScene(writer, view);
    }
    template <class Record>
    static std::pair<ItemBlock, ByteSink> Both(const Record& rec) {
        return {rec.Tagged(), rec.Legacy()};
    }
    void SetUpLight() {
        const float none[4] = {0, 0, 0, 1};
        glEnable(GL_LIGHT0);  // white, from +z in eye space
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    }

    FakeChildView view;
};

bool Near(QRgb pixel, int r, int g, int b, int tolerance = 2) {
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

}  // namespace

// The first draws come from the arrays; once recorded, one list serves both sides and later
// draws call it. The surface never touches the window title (the view's recorder does, once
// per batch of lists).
TEST_F(SurfaceGLTest, SquareLandsOnItsPixelsFromItsArraysThenFromOneList) {
    std::vector<std::wstring> titles;
    host::SetWindowTitleAccess([] { return std::wstring(L"scene - Orbiscope"); },
                               [&titles](const std::wstring& t) { titles.push_back(t); });
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        Clear();
        view.polygonCount = 0;
        view.skipSlowFrameCheck = 0;
        const ObjectList objects = Load(
            version, {{"POLY", Both(Square(0x6, SurfaceMesh::Rgb(200, 100, 50), 0, 0, 1))}}, CommonFields{});
        auto* poly = Only<CGLObjectPOLY>(objects);
        ASSERT_NE(poly, nullptr);
        DrawObject(*poly, 1);
        EXPECT_EQ(At(0, 0), qRgb(0, 0, 0)) << "an opaque-pass fill draws nothing in the transparent pass";

        DrawObject(*poly, 0);
        EXPECT_EQ(At(0, 0), qRgb(200, 100, 50));
        EXPECT_EQ(At(-0.4f, 0.4f), qRgb(200, 100, 50));
        EXPECT_EQ(At(0.6f, 0), qRgb(0, 0, 0));
        EXPECT_EQ(At(0, -0.6f), qRgb(0, 0, 0));
        EXPECT_EQ(poly->frontList, -1) << "drawn from the arrays until its list is recorded";
        EXPECT_EQ(view.skipSlowFrameCheck, 1) << "a frame drawn before the lists is exempt";
        EXPECT_EQ(poly->PendingListVertices(), 4);

        EXPECT_EQ(poly->CompileList(ListRecorder::kStepVertices), 4);
        const int list = poly->frontList;
        EXPECT_TRUE(list > 0 && glIsList(static_cast<GLuint>(list)));
        EXPECT_EQ(poly->backList, -1) << "one list serves both sides outside GeForce mode";
        EXPECT_EQ(poly->PendingListVertices(), 0);
        EXPECT_EQ(poly->CompileList(ListRecorder::kStepVertices), 0) << "nothing left to record";
        EXPECT_TRUE(titles.empty());

        view.skipSlowFrameCheck = 0;
        Clear();
        DrawObject(*poly, 0);
        EXPECT_EQ(At(0, 0), qRgb(200, 100, 50));
        EXPECT_EQ(poly->frontList, list);
        EXPECT_EQ(view.skipSlowFrameCheck, 0) << "a frame that calls the lists is not exempt";
        EXPECT_EQ(view.polygonCount, 3) << "every draw counts its polygons";
        poly->ReleaseGL();
        EXPECT_FALSE(glIsList(static_cast<GLuint>(list)));
        // Only the GL names went: a context made again gets the surface drawn again, and its
        // list recorded again.
        Clear();
        DrawObject(*poly, 0);
        EXPECT_EQ(At(0, 0), qRgb(200, 100, 50)) << "drawn again after its lists were released";
        EXPECT_EQ(poly->PendingListVertices(), 4);
    }
}

// A surface seen from its back is lit like its front: by two-sided lighting, or in GeForce
// mode by the second list with negated normals. Its stored normal points away from the light.
TEST_F(SurfaceGLTest, BackFacesAreLitInBothModes) {
    SetUpLight();
    for (bool geForce : {false, true}) {
        for (int version : {0, 2}) {
            SCOPED_TRACE(std::to_string(geForce) + " " + std::to_string(version));
            GetAppState().geForceMode = geForce;
            Clear();
            const ObjectList objects =
                Load(version, {{"POLY", Both(Square(0x806, SurfaceMesh::Rgb(0, 128, 0), 0, 0, -1, true))}},
                     CommonFields{});
            auto* poly = Only<CGLObjectPOLY>(objects);
            DrawObject(*poly, 0);
            // ambient 0.2 x 0.502 + diffuse 0.502
            EXPECT_TRUE(Near(At(0, 0), 0, 154, 0, 3)) << std::hex << At(0, 0);
            poly->CompileList(ListRecorder::kStepVertices);
            EXPECT_EQ(poly->backList >= 0, geForce);
            Clear();
            DrawObject(*poly, 0);
            EXPECT_TRUE(Near(At(0, 0), 0, 154, 0, 3)) << "from the lists " << std::hex << At(0, 0);
        }
    }
}

// Outlines: dark grey edges, nothing inside. In GeForce mode the list of a side that the
// first drawing did not ask for (the back outline after a front fill) is compiled when needed.
TEST_F(SurfaceGLTest, OutlinesDrawTheEdgesOfTheSelectedSide) {
    struct Case {
        bool geForce;
        int flags;
        bool clockwise;
    };
    const Case cases[] = {{false, 0x80, false}, {true, 0x80, false}, {false, 0x44, true}, {true, 0x44, true}};
    const QRgb grey = qRgb(26, 26, 26);
    for (const Case& c : cases) {
        for (int version : {0, 2}) {
            SCOPED_TRACE(std::to_string(c.flags) + (c.geForce ? " geforce " : " ") + std::to_string(version));
            GetAppState().geForceMode = c.geForce;
            Clear();
            const ObjectList objects =
                Load(version,
                     {{"POLY", Both(Square(c.flags, SurfaceMesh::Rgb(255, 255, 255), 0, 0, 1, c.clockwise))}},
                     CommonFields{});
            auto* poly = Only<CGLObjectPOLY>(objects);
            DrawObject(*poly, 0);
            EXPECT_EQ(At(0, 0), qRgb(0, 0, 0)) << "a front fill of a back-facing square shows nothing";
            EXPECT_TRUE(RowHas(0, -0.6f, -0.4f, grey)) << "left edge";
            EXPECT_TRUE(RowHas(0, 0.4f, 0.6f, grey)) << "right edge";
        }
    }
}

// Silhouette shading colours each vertex by how edge-on its normal is to the view: faces
// seen head-on vanish, faces seen edge-on glow in the full colour.
TEST_F(SurfaceGLTest, SilhouetteShadingFollowsTheNormals) {
    struct Case {
        float nx, nz;
        QRgb expected;
    };
    const Case cases[] = {{1, 0, qRgb(200, 100, 50)}, {0, 1, qRgb(0, 0, 0)}};
    for (const Case& c : cases) {
        for (int version : {0, 2}) {
            Clear();
            const ObjectList objects = Load(
                version, {{"POLY", Both(Square(0x80006, SurfaceMesh::Rgb(200, 100, 50), c.nx, 0, c.nz))}},
                CommonFields{});
            auto* poly = Only<CGLObjectPOLY>(objects);
            DrawObject(*poly, 0);
            EXPECT_EQ(At(0, 0), c.expected) << c.nx << " " << version;
            EXPECT_EQ(poly->frontList, -1) << "silhouettes are drawn immediately";
        }
    }
}

// On a bright background the silhouette overwrites: the sorted order draws the z-facing
// square before the x-facing one stored ahead of it, so the glowing one ends on top.
// (Black colour components glow at 0.1.)
TEST_F(SurfaceGLTest, SilhouetteDrawsInTheSortedOrder) {
    view.brightBackground = 1;
    PolyRecord rec;
    rec.surfaceFlags = 0x80006;
    rec.color = SurfaceMesh::Rgb(0, 0, 255);
    SetBox(rec, -1, -1, -1, 2, 2, 2);
    for (float nx : {1.0f, 0.0f}) {
        const int32_t a = rec.AddVertex(-0.5f, -0.5f, 0, nx, 0, 1 - nx);
        rec.AddVertex(0.5f, -0.5f, 0, nx, 0, 1 - nx);
        rec.AddVertex(0.5f, 0.5f, 0, nx, 0, 1 - nx);
        rec.AddVertex(-0.5f, 0.5f, 0, nx, 0, 1 - nx);
        rec.AddPolygon({a, a + 1, a + 2, a + 3});
    }
    for (int version : {0, 2}) {
        Clear();
        const ObjectList objects = Load(version, {{"POLY", Both(rec)}}, CommonFields{});
        DrawObject(*Only<CGLObjectPOLY>(objects), 0);
        EXPECT_EQ(At(0, 0), qRgb(26, 26, 255)) << version << ": colour bytes are raised to at least 0.1";
    }
}

// Legacy records carry no texture coordinates and take the texture's planar mapping; the
// tagged square stores its own, mirrored left to right.
TEST_F(SurfaceGLTest, TexturedSurfaceShowsItsTexture) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        Clear();
        PolyRecord square = Square(0x6, SurfaceMesh::Rgb(255, 255, 255), 0, 0, 1);
        square.uvs = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
        CommonFields common;
        common.id = 7;
        common.textured = true;
        const ObjectList objects =
            Load(version, {{"TEX ", Both(FourColours())}, {"POLY", Both(square)}}, common);
        auto* poly = dynamic_cast<CGLObjectPOLY*>(objects[1].get());
        auto* tex = dynamic_cast<CGLObjectTEX*>(objects[0].get());
        DrawObject(*poly, 0);
        const bool mirrored = version >= 2;
        EXPECT_EQ(At(-0.25f, -0.25f), mirrored ? qRgb(0, 255, 0) : qRgb(255, 0, 0));
        EXPECT_EQ(At(0.25f, -0.25f), mirrored ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
        EXPECT_EQ(At(-0.25f, 0.25f), mirrored ? qRgb(255, 255, 255) : qRgb(0, 0, 255));
        EXPECT_EQ(At(0.25f, 0.25f), mirrored ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
        EXPECT_NE(tex->textureName, CGLObjectTEX::kNoTexture);
        const unsigned int name = tex->textureName;
        tex->CreateTexture();
        EXPECT_EQ(tex->textureName, name) << "created once";

        // Without the textured flag the same surface is drawn in its colour.
        Clear();
        const ObjectList plain =
            Load(version, {{"TEX ", Both(FourColours())}, {"POLY", Both(square)}}, CommonFields{});
        DrawObject(*plain[1], 0);
        EXPECT_EQ(At(-0.25f, -0.25f), qRgb(255, 255, 255));
    }
}

// The frame shifts the texture by frame x |v| along v, wrapped by the limit: half a texture
// swaps the left and right colours. A limit of 0 does not wrap (and yields no NaN).
TEST_F(SurfaceGLTest, ScrollingTextureMovesWithTheFrame) {
    struct Case {
        float limit;
        int frame;
        bool shifted;
    };
    const Case cases[] = {{2, 0, false}, {2, 1, true}, {2, 5, true},
                          {2, 4, false}, {0, 5, true}, {0, 6, false}};
    for (const Case& c : cases) {
        for (bool animated : {false, true}) {
            SCOPED_TRACE(std::to_string(c.limit) + " frame " + std::to_string(c.frame) +
                         (animated ? " POL2" : " POLY"));
            Clear();
            TexRecord tex = FourColours();
            tex.scrollMode = 1;
            tex.scrollVector[0] = 0.5f;
            tex.scrollLimit = c.limit;
            Pol2Record wave;  // a square that does not move
            wave.surfaceFlags = 0x6;
            wave.color = SurfaceMesh::Rgb(255, 255, 255);
            SetBox(wave, -1, -1, -1, 2, 2, 2);
            wave.AddVertex(-0.5f, -0.5f, 0, 0, 0, 1, 0, 0, 0);
            wave.AddVertex(0.5f, -0.5f, 0, 0, 0, 1, 0, 0, 0);
            wave.AddVertex(0.5f, 0.5f, 0, 0, 0, 1, 0, 0, 0);
            wave.AddVertex(-0.5f, 0.5f, 0, 0, 0, 1, 0, 0, 0);
            wave.AddPolygon({0, 1, 2, 3});
            CommonFields common;
            common.id = 3;
            common.textured = true;
            const ObjectList objects =
                animated
                    ? Load(2, {{"TEX ", Both(tex)}, {"POL2", Both(wave)}}, common)
                    : Load(2, {{"TEX ", Both(tex)}, {"POLY", Both(Square(0x6, kWhite & 0xFFFFFF, 0, 0, 1))}},
                           common);
            CGLObject& surface = *objects[1];
            surface.anim.frame = c.frame;
            DrawObject(surface, 0);
            EXPECT_EQ(At(-0.25f, -0.25f), c.shifted ? qRgb(0, 255, 0) : qRgb(255, 0, 0));
            EXPECT_EQ(At(0.25f, 0.25f), c.shifted ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
            GLint depth = 0;
            glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
            EXPECT_EQ(depth, 1) << "the texture matrix is popped again";
        }
    }
}

// An image item shorter than size^2 x 4 bytes gives a texture without an image: nothing
// past the stored bytes is read and the surface shows its own colour.
TEST_F(SurfaceGLTest, ShortTextureImageDrawsTheSurfaceColour) {
    TexRecord tex = FourColours();
    tex.pixels.resize(8);
    CommonFields common;
    common.id = 2;
    common.textured = true;
    const ObjectList objects =
        Load(2, {{"TEX ", Both(tex)}, {"POLY", Both(Square(0x6, SurfaceMesh::Rgb(200, 100, 50), 0, 0, 1))}},
             common);
    DrawObject(*objects[1], 0);
    EXPECT_EQ(At(0, 0), qRgb(200, 100, 50));
    EXPECT_FALSE(dynamic_cast<CGLObjectTEX*>(objects[0].get())->HasWholeImage());
}

// The animated square moves from x -0.6 by its displacement (1.2, 0, 0) over a period of 12
// frames with bounce and easing: at the base on frames 0 and 24, fully displaced on frame 12,
// half way on frame 6.
TEST_F(SurfaceGLTest, AnimatedSurfaceIsAtItsPhase) {
    Pol2Record wave;
    wave.surfaceFlags = 0x6;
    wave.color = SurfaceMesh::Rgb(255, 200, 0);
    SetBox(wave, -1, -1, -1, 2, 2, 2);
    wave.AddVertex(-0.8f, -0.2f, 0, 0, 0, 1, 1.2f, 0, 0);
    wave.AddVertex(-0.4f, -0.2f, 0, 0, 0, 1, 1.2f, 0, 0);
    wave.AddVertex(-0.4f, 0.2f, 0, 0, 0, 1, 1.2f, 0, 0);
    wave.AddVertex(-0.8f, 0.2f, 0, 0, 0, 1, 1.2f, 0, 0);
    wave.AddPolygon({0, 1, 2, 3});
    struct Case {
        int frame;
        float litX;
    };
    const Case cases[] = {{0, -0.6f}, {6, 0.0f}, {12, 0.6f}, {24, -0.6f}};
    const QRgb colour = qRgb(255, 200, 0);
    for (int version : {0, 2}) {
        const ObjectList objects = Load(version, {{"POL2", Both(wave)}}, CommonFields{});
        auto* pol2 = Only<CGLObjectPOL2>(objects);
        ASSERT_NE(pol2, nullptr);
        view.skipSlowFrameCheck = 0;
        view.polygonCount = 0;
        for (const Case& c : cases) {
            Clear();
            pol2->anim.frame = c.frame;
            DrawObject(*pol2, 0);
            for (float x : {-0.6f, 0.0f, 0.6f}) {
                EXPECT_EQ(At(x, 0) == colour, x == c.litX)
                    << "version " << version << " frame " << c.frame << " x " << x;
            }
        }
        EXPECT_EQ(view.skipSlowFrameCheck, 1) << "immediate geometry exempts the frame";
        EXPECT_EQ(view.polygonCount, 0) << "animated surfaces are not counted";
        pol2->anim.frame = 0;
        for (int i = 0; i < 12; ++i) {
            pol2->AdvanceFrame();
        }
        EXPECT_EQ(pol2->anim.frame, 12);
    }
}

// Polygons of three, four and five corners in one surface, in an order that switches
// between them: each is drawn whole and nothing joins neighbouring polygons.
TEST_F(SurfaceGLTest, MixedPolygonSizesAllDraw) {
    PolyRecord rec;
    rec.surfaceFlags = 0x6;
    rec.color = SurfaceMesh::Rgb(0, 255, 255);
    SetBox(rec, -1, -1, -1, 2, 2, 2);
    auto corner = [&rec](float x, float y) { return rec.AddVertex(x, y, 0, 0, 0, 1); };
    const int32_t t0 = corner(-0.9f, -0.9f), t1 = corner(-0.5f, -0.9f), t2 = corner(-0.9f, -0.5f);
    const int32_t q0 = corner(-0.2f, -0.2f), q1 = corner(0.2f, -0.2f), q2 = corner(0.2f, 0.2f),
                  q3 = corner(-0.2f, 0.2f);
    const int32_t p0 = corner(0.5f, 0.5f), p1 = corner(0.9f, 0.5f), p2 = corner(0.9f, 0.8f),
                  p3 = corner(0.7f, 0.9f), p4 = corner(0.5f, 0.8f);
    const int32_t u0 = corner(0.5f, -0.9f), u1 = corner(0.9f, -0.9f), u2 = corner(0.9f, -0.5f);
    rec.AddPolygon({t0, t1, t2});
    rec.AddPolygon({q0, q1, q2, q3});
    rec.AddPolygon({p0, p1, p2, p3, p4});
    rec.AddPolygon({u0, u1, u2});
    for (int version : {0, 2}) {
        Clear();
        const ObjectList objects = Load(version, {{"POLY", Both(rec)}}, CommonFields{});
        DrawObject(*Only<CGLObjectPOLY>(objects), 0);
        const QRgb cyan = qRgb(0, 255, 255), black = qRgb(0, 0, 0);
        EXPECT_EQ(At(-0.8f, -0.8f), cyan) << version;
        EXPECT_EQ(At(0, 0), cyan) << version;
        EXPECT_EQ(At(0.7f, 0.7f), cyan) << version;
        EXPECT_EQ(At(0.8f, -0.8f), cyan) << version;
        EXPECT_EQ(At(-0.5f, 0.5f), black) << version;
        EXPECT_EQ(At(0.35f, 0.0f), black) << version << ": nothing between the quad and the pentagon";
        EXPECT_EQ(At(0.8f, 0.0f), black) << version << ": nothing between the pentagon and the last triangle";
    }
}

// The animated surface's own drawing: culling of the unselected side, two-sided lighting even
// in GeForce mode, outlines, and silhouettes, all at the displaced position. The square of
// half size 0.2 sits at x = -0.6 and moves by (1.2, 0, 0); frame 12 is fully displaced.
TEST_F(SurfaceGLTest, AnimatedSurfaceSwitchesDrawAtTheDisplacedPlace) {
    SetUpLight();
    struct Case {
        const char* name;
        int flags;
        bool clockwise;  // a back face to the viewer
        float nx, nz;
        bool geForce;
        int frame;
        QRgb centre;    // at the square's centre
        bool greyEdge;  // dark grey on its left edge
    };
    const QRgb black = qRgb(0, 0, 0);
    const Case cases[] = {
        {"front fill of a back face is culled", 0x4, true, 0, 1, false, 12, black, false},
        {"back fill of a back face", 0x2, true, 0, 1, false, 12, qRgb(200, 100, 50), false},
        {"front fill of a front face", 0x4, false, 0, 1, false, 12, qRgb(200, 100, 50), false},
        {"back fill of a front face is culled", 0x2, false, 0, 1, false, 12, black, false},
        // ambient 0.2 x 0.502 + diffuse 0.502, lit from its back by two-sided lighting
        {"lit back face in GeForce mode", 0x802, true, 0, -1, true, 12, qRgb(0, 154, 0), false},
        {"front outline", 0x80, false, 0, 1, false, 12, black, true},
        {"back outline of a front face is culled", 0x40, false, 0, 1, false, 12, black, false},
        {"silhouette edge-on glows", 0x80006, false, 1, 0, false, 12, qRgb(200, 100, 50), false},
        {"silhouette head-on vanishes", 0x80006, false, 0, 1, false, 12, black, false},
        {"silhouette at the base on frame 0", 0x80006, false, 1, 0, false, 0, black, false},
    };
    const QRgb grey = qRgb(26, 26, 26);
    for (const Case& c : cases) {
        for (int version : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(version));
            GetAppState().geForceMode = c.geForce;
            Clear();
            Pol2Record wave;
            wave.surfaceFlags = c.flags;
            wave.color = (c.flags & 0x800) ? SurfaceMesh::Rgb(0, 128, 0) : SurfaceMesh::Rgb(200, 100, 50);
            SetBox(wave, -1, -1, -1, 2, 2, 2);
            for (float x : {-0.8f, -0.4f}) {
                wave.AddVertex(x, -0.2f, 0, c.nx, 0, c.nz, 1.2f, 0, 0);
            }
            for (float x : {-0.4f, -0.8f}) {
                wave.AddVertex(x, 0.2f, 0, c.nx, 0, c.nz, 1.2f, 0, 0);
            }
            if (c.clockwise) {
                wave.AddPolygon({0, 3, 2, 1});
            } else {
                wave.AddPolygon({0, 1, 2, 3});
            }
            const ObjectList objects = Load(version, {{"POL2", Both(wave)}}, CommonFields{});
            auto* pol2 = Only<CGLObjectPOL2>(objects);
            ASSERT_NE(pol2, nullptr);
            pol2->anim.frame = c.frame;
            DrawObject(*pol2, 0);
            const QRgb centre = At(0.6f, 0);
            if (c.flags & 0x800) {
                EXPECT_TRUE(Near(centre, qRed(c.centre), qGreen(c.centre), qBlue(c.centre), 3))
                    << std::hex << centre;
            } else {
                EXPECT_EQ(centre, c.centre) << std::hex << centre;
            }
            EXPECT_EQ(RowHas(0, 0.3f, 0.5f, grey), c.greyEdge);
            if (c.frame == 0) {
                EXPECT_EQ(At(0.6f, 0), black) << "nothing at the displaced place";
            }
        }
    }
}

// Recording compiles exactly the lists the draws of either pass call (in both modes), without
// drawing; the draws then call them and look as the draws from the arrays, and preparing or
// drawing records nothing.
TEST_F(SurfaceGLTest, RecordedListsAreTheOnesTheDrawsCallAndDrawAlike) {
    SetUpLight();
    const struct {
        const char* name;
        int flags;
        bool geForce;
        bool front, back;  // lists recorded
    } rows[] = {
        {"lit fill of both faces", 0xC06, false, true, false},
        {"fill of both faces, GeForce mode", 0xC06, true, true, true},
        {"back outline only, GeForce mode", 0x40, true, false, true},
        {"front fill in the transparent pass, GeForce mode", 0x14, true, true, false},
        {"silhouette fill, no outline", 0x80006, false, false, false},
        {"nothing drawn", 0x0, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GetAppState().geForceMode = row.geForce;
        const PolyRecord square = Square(row.flags, SurfaceMesh::Rgb(200, 100, 50), 0, 0, 1);
        const ObjectList plainList = Load(2, {{"POLY", Both(square)}}, CommonFields{});
        const ObjectList recordedList = Load(2, {{"POLY", Both(square)}}, CommonFields{});
        auto* plain = Only<CGLObjectPOLY>(plainList);
        auto* recorded = Only<CGLObjectPOLY>(recordedList);
        ASSERT_TRUE(plain && recorded);

        Clear();
        recorded->PrepareGL();
        EXPECT_EQ(recorded->frontList, -1) << "preparing records no list";
        EXPECT_EQ(recorded->PendingListVertices(), 4 * (int(row.front) + int(row.back)));
        recorded->CompileList(ListRecorder::kStepVertices);
        glFinish();
        EXPECT_EQ(At(0, 0), qRgb(0, 0, 0)) << "recording draws nothing";
        EXPECT_EQ(recorded->frontList >= 0, row.front);
        EXPECT_EQ(recorded->backList >= 0, row.back);
        EXPECT_EQ(recorded->DrawsFromLists(), row.front || row.back);
        const int front = recorded->frontList;
        const int back = recorded->backList;

        for (int pass : {0, 1}) {
            Clear();
            DrawObject(*plain, pass);
            const QImage expected = Grab();
            Clear();
            DrawObject(*recorded, pass);
            EXPECT_EQ(Grab(), expected) << "pass " << pass;
        }
        EXPECT_EQ(recorded->frontList, front);
        EXPECT_EQ(recorded->backList, back);
        EXPECT_EQ(plain->frontList, -1) << "draws record no list";
        EXPECT_EQ(plain->backList, -1);
    }
}

namespace {

// A wavy grid of side x side vertices whose cells are, in turn, a quadrilateral, two
// triangles and a pentagon (with a vertex halfway up the cell's right edge, wound the other
// way: a back face seen from +z), normals varying across it so that lighting differs from
// vertex to vertex. Spans -0.9..0.9 in x and y.
PolyRecord MixedGrid(int side, int flags) {
    PolyRecord rec;
    rec.surfaceFlags = flags;
    rec.color = SurfaceMesh::Rgb(80, 160, 240);
    SetBox(rec, -1, -1, -1, 2, 2, 2);
    auto at = [side](int i) { return -0.9f + 1.8f * static_cast<float>(i) / static_cast<float>(side - 1); };
    auto vertex = [&rec](float x, float y) {
        return rec.AddVertex(x, y, 0.3f * std::sin(5 * x) * std::cos(4 * y), std::sin(3 * x), std::cos(2 * y),
                             1);
    };
    std::vector<int32_t> grid;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            grid.push_back(vertex(at(i), at(j)));
        }
    }
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const int32_t a = grid[j * side + i], b = a + 1, c = grid[(j + 1) * side + i], d = c + 1;
            switch ((i + 2 * j) % 3) {
                case 0:
                    rec.AddPolygon({a, b, d, c});
                    break;
                case 1:
                    rec.AddPolygon({a, b, d});
                    rec.AddPolygon({a, d, c});
                    break;
                default:
                    rec.AddPolygon({a, c, d, vertex(at(i + 1), 0.5f * (at(j) + at(j + 1))), b});
                    break;
            }
        }
    }
    return rec;
}

}  // namespace

// The arrays draw exactly the pixels of the lists: lit and flat fills, outlines of either
// side, blending in the transparent pass, GeForce mode's second list, planar and stored
// texture coordinates, on a mesh of triangles, quadrilaterals and pentagons whose polygons
// the sort reorders. The lists are recorded piece by piece, and the draws in between (from
// the arrays, the list being incomplete) look the same too.
TEST_F(SurfaceGLTest, ArraysAndListsDrawTheSamePixels) {
    SetUpLight();
    const struct {
        const char* name;
        int flags;
        bool geForce;
        bool textured;
        bool storedUVs;
    } rows[] = {
        {"lit fill of both faces", 0xC06, false, false, false},
        {"lit fill, GeForce mode", 0xC06, true, false, false},
        {"flat fill with outlines of both sides", 0xC6, false, false, false},
        {"transparent lit fill, opaque front outline", 0x81E, false, false, false},
        {"back outline only, GeForce mode", 0x40, true, false, false},
        {"planar texture", 0x6, false, true, false},
        {"stored texture coordinates, GeForce mode", 0x806, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GetAppState().geForceMode = row.geForce;
        PolyRecord grid = MixedGrid(41, row.flags);
        if (row.storedUVs) {
            for (const PolyVertex& v : grid.vertices) {
                grid.uvs.push_back({v.x / 65535.0f, 1 - v.y / 65535.0f});
            }
        }
        CommonFields common;
        common.id = 4;
        common.textured = row.textured;
        common.alpha = 0.6f;
        const ObjectList objects = Load(2, {{"TEX ", Both(FourColours())}, {"POLY", Both(grid)}}, common);
        auto* poly = dynamic_cast<CGLObjectPOLY*>(objects[1].get());
        ASSERT_NE(poly, nullptr);
        bool drawn = false;
        for (int pass : {0, 1}) {
            Clear();
            DrawObject(*poly, pass);
            const QImage fromArrays = Grab();
            EXPECT_FALSE(poly->DrawsFromLists());
            Clear();
            drawn = drawn || fromArrays != Grab();
            // Part of a list per call: several pieces, each list finished by one calling them.
            int pieces = 0;
            while (poly->PendingListVertices() > 0) {
                ASSERT_GT(poly->CompileList(2000), 0);
                ++pieces;
                if (pieces == 2) {
                    Clear();
                    DrawObject(*poly, pass);
                    EXPECT_EQ(Grab(), fromArrays) << "pass " << pass << ", a list half recorded";
                }
            }
            EXPECT_GT(pieces, 1);
            ASSERT_TRUE(poly->DrawsFromLists());
            Clear();
            DrawObject(*poly, pass);
            EXPECT_EQ(Grab(), fromArrays) << "pass " << pass;
            poly->ReleaseGL();
        }
        EXPECT_TRUE(drawn) << "a pass draws the surface";
    }
}

// A piece merged into a surface whose list exists is drawn too: the list covers fewer
// polygons, so the surface draws from its arrays again until its list is recorded anew.
TEST_F(SurfaceGLTest, PieceMergedAfterTheListIsDrawnToo) {
    auto piece = [](float x0) {
        PolyRecord rec;
        rec.surfaceFlags = 0x6;
        rec.color = SurfaceMesh::Rgb(200, 100, 50);
        SetBox(rec, -1, -1, -1, 2, 2, 2);
        const int32_t a = rec.AddVertex(x0, -0.2f, 0, 0, 0, 1),
                      b = rec.AddVertex(x0 + 0.4f, -0.2f, 0, 0, 0, 1),
                      c = rec.AddVertex(x0 + 0.4f, 0.2f, 0, 0, 0, 1), d = rec.AddVertex(x0, 0.2f, 0, 0, 0, 1);
        rec.AddPolygon({a, b, c, d});
        return rec;
    };
    const ObjectList objects =
        Load(2, {{"POLY", Both(piece(-0.8f))}, {"POLY", Both(piece(0.2f))}}, CommonFields{});
    auto* target = dynamic_cast<CGLObjectPOLY*>(objects[0].get());
    auto* other = dynamic_cast<CGLObjectPOLY*>(objects[1].get());
    ASSERT_TRUE(target && other);
    DrawObject(*target, 0);
    target->CompileList(ListRecorder::kStepVertices);
    ASSERT_TRUE(target->DrawsFromLists());
    target->Merge(*other);
    EXPECT_EQ(target->PendingListVertices(), 8);
    Clear();
    DrawObject(*target, 0);
    EXPECT_EQ(At(-0.6f, 0), qRgb(200, 100, 50));
    EXPECT_EQ(At(0.4f, 0), qRgb(200, 100, 50)) << "the merged piece";
    EXPECT_FALSE(target->DrawsFromLists());
    const QImage fromArrays = Grab();
    target->CompileList(ListRecorder::kStepVertices);
    Clear();
    DrawObject(*target, 0);
    EXPECT_TRUE(target->DrawsFromLists());
    EXPECT_EQ(Grab(), fromArrays);
}

// Merged pieces whose index lists run on past their polygons (an unused index INT_MAX) draw
// both triangles and nothing else; the emptied piece draws nothing.
TEST_F(SurfaceGLTest, MergedPiecesWithUnusedIndicesDrawTheirTriangles) {
    ScratchFolder folder;
    for (const SurfaceScene& scene : MergingSurfaceScenes()) {
        SCOPED_TRACE(scene.name);
        FakeSceneHost host;
        host.viewSize = view.viewSize;
        ASSERT_EQ(host.Open(folder.Write("surfaces.Orbiscope", scene.bytes)), 1);
        const std::vector<CGLObject*> surfaces = host.WithTag(L"POLY");
        ASSERT_EQ(surfaces.size(), 2u);
        Clear();
        DrawObject(*surfaces[1], 0);
        EXPECT_EQ(At(-0.5f, -0.1f), qRgb(0, 0, 0)) << "the emptied piece draws nothing";
        DrawObject(*surfaces[0], 0);
        EXPECT_EQ(At(-0.5f, -0.1f), qRgb(0, 200, 0));
        EXPECT_EQ(At(0.5f, -0.1f), qRgb(0, 200, 0));
        EXPECT_EQ(At(0.0f, -0.1f), qRgb(0, 0, 0));
        EXPECT_EQ(At(0.5f, 0.6f), qRgb(0, 0, 0));
        surfaces[0]->ReleaseGL();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Polygons of fewer than three vertices draw nothing: with some before, between and after its
// polygons a surface draws exactly the pixels of the same surface without them, from its
// arrays and from its lists, in every drawing mode, and so does the animated surface. They
// still count among the surface's polygons.
TEST_F(SurfaceGLTest, ShortPolygonsChangeNoPixel) {
    SetUpLight();
    const struct {
        const char* name;
        int flags;
        bool geForce;
        bool textured;
    } rows[] = {
        {"lit fill of both faces", 0xC06, false, false},
        {"flat fill with outlines of both sides", 0xC6, false, false},
        {"silhouette in the transparent pass", 0x82B1E, false, false},
        {"back outline and transparent front fill, GeForce mode", 0x54, true, false},
        {"planar texture", 0x6, false, true},
    };
    const std::vector<int> shortSizes = {1, 0, 2, 1, 1, 2};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GetAppState().geForceMode = row.geForce;
        const PolyRecord twin = MixedGrid(21, row.flags);
        const PolyRecord hostile =
            WithDegeneratePolygons(twin, static_cast<int>(twin.vertices.size()), shortSizes);
        const int shortPolygons = static_cast<int>(hostile.polygonSizes.size() - twin.polygonSizes.size());
        CommonFields common;
        common.id = 4;
        common.textured = row.textured;
        common.alpha = 0.6f;
        bool drawn = false;
        for (int version : {0, 2}) {
            const ObjectList twinList =
                Load(version, {{"TEX ", Both(FourColours())}, {"POLY", Both(twin)}}, common);
            const ObjectList hostileList =
                Load(version, {{"TEX ", Both(FourColours())}, {"POLY", Both(hostile)}}, common);
            auto* expected = dynamic_cast<CGLObjectPOLY*>(twinList[1].get());
            auto* poly = dynamic_cast<CGLObjectPOLY*>(hostileList[1].get());
            ASSERT_TRUE(expected && poly);
            for (int pass : {0, 1}) {
                SCOPED_TRACE("version " + std::to_string(version) + " pass " + std::to_string(pass));
                Clear();
                view.polygonCount = 0;
                DrawObject(*expected, pass);
                const QImage twinImage = Grab();
                const int twinCount = view.polygonCount;
                Clear();
                drawn = drawn || Grab() != twinImage;
                Clear();
                view.polygonCount = 0;
                DrawObject(*poly, pass);
                EXPECT_EQ(Grab(), twinImage) << "from the arrays";
                EXPECT_EQ(view.polygonCount, twinCount + shortPolygons);
                while (poly->PendingListVertices() > 0) {
                    ASSERT_GT(poly->CompileList(ListRecorder::kStepVertices), 0);
                }
                Clear();
                DrawObject(*poly, pass);
                EXPECT_EQ(Grab(), twinImage) << "from the lists";
                poly->ReleaseGL();
                expected->ReleaseGL();
            }
        }
        EXPECT_TRUE(drawn) << "a pass draws the surface";
    }

    // The animated surface: the grid moving along x, half way at frame 6.
    for (int flags : {0xC06, 0xC6, 0x80006}) {
        SCOPED_TRACE(flags);
        const PolyRecord grid = MixedGrid(21, flags);
        Pol2Record wave;
        static_cast<SurfaceMesh&>(wave) = grid;
        for (const PolyVertex& v : grid.vertices) {
            wave.vertices.push_back({v.x, v.y, v.z, v.theta, v.phi, 0.2f, 0, 0});
        }
        const Pol2Record hostile =
            WithDegeneratePolygons(wave, static_cast<int>(wave.vertices.size()), shortSizes);
        for (int version : {0, 2}) {
            const ObjectList twinList = Load(version, {{"POL2", Both(wave)}}, CommonFields{});
            const ObjectList hostileList = Load(version, {{"POL2", Both(hostile)}}, CommonFields{});
            auto* expected = Only<CGLObjectPOL2>(twinList);
            auto* pol2 = Only<CGLObjectPOL2>(hostileList);
            ASSERT_TRUE(expected && pol2);
            expected->anim.frame = pol2->anim.frame = 6;
            Clear();
            DrawObject(*expected, 0);
            const QImage twinImage = Grab();
            Clear();
            EXPECT_NE(Grab(), twinImage) << "the animated surface is drawn";
            DrawObject(*pol2, 0);
            EXPECT_EQ(Grab(), twinImage) << "version " << version;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
