// Textured surfaces in the real view: texture objects replaced by cycle steps, the idle tick
// of a static textured scene, and a context made again.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <tuple>
#include <vector>

#include "AppState.h"
#include "GLObjectPOLY.h"
#include "SceneFileTest.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFAN.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SceneRecordsLINE.h"
#include "SurfaceRecords.h"
#include "ViewTestSupport.h"

using namespace scenewriter;

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFF00FFFF, kCyan = 0xFFFFFF00, kMagenta = 0xFFFF00FF, kBlack = 0xFF000000;

CommonFields Common(int id, int fieldId, bool textured = false) {
    CommonFields common;
    common.id = id;
    common.fieldId = fieldId;
    common.textured = textured;
    return common;
}

// An unlit white square of half size 0.5 facing +z, filled on both sides.
PolyRecord WhiteSquare() {
    PolyRecord rec;
    rec.surfaceFlags = 0x6;
    rec.color = SurfaceMesh::Rgb(255, 255, 255);
    std::fill(std::begin(rec.min), std::end(rec.min), -1.0f);
    std::fill(std::begin(rec.range), std::end(rec.range), 2.0f);
    const int a = rec.AddVertex(-0.5f, -0.5f, 0, 0, 0, 1);
    const int b = rec.AddVertex(0.5f, -0.5f, 0, 0, 0, 1);
    const int c = rec.AddVertex(0.5f, 0.5f, 0, 0, 0, 1);
    const int d = rec.AddVertex(-0.5f, 0.5f, 0, 0, 0, 1);
    rec.AddPolygon({a, b, c, d});
    return rec;
}

// A 2 x 2 texture laid over the square by the planar mapping (one texel per quadrant).
TexRecord Quadrants(std::vector<uint32_t> texels, float uOffset = 0.5f) {
    TexRecord tex;
    tex.SetImage(2, texels);
    tex.mappingMode = 2;
    tex.planeDivisor = 10;
    tex.uvScale[0] = 1, tex.uvScale[1] = -1;
    tex.uvOffset[0] = uOffset, tex.uvOffset[1] = 0.5f;
    return tex;
}

void WriteSetting(SceneWriter& writer) {
    EnvironmentRecord env;
    env.perspective = 0;
    env.aspectMode = 0;
    env.halfSize = 1.0f;
    env.gradient = 0;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 0);
    env.Write(writer, Common(-1, -1));
    LightRecord().Write(writer, Common(30, -1));
    FieldRecord().Write(writer, Common(1, 1));
}

class ViewSurface : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        GetAppState().geForceMode = false;
    }
    void TearDown() override { GetAppState().geForceMode = false; }
};

// The view counts every copy of its object list a scene object asks for.
class CountingView : public TestView {
public:
    std::vector<CGLObject*> GetObjects() override {
        ++copies;
        return TestView::GetObjects();
    }
    int copies = 0;
};

}  // namespace

// A cycle step replaces the texture object a surface draws: the surface then shows the new
// object's texture, mapped by the new object's mapping, exactly as a fresh load of a scene
// with that texture object shows it. The surface stands outside the cycle blocks (it stays
// while the texture objects change) or inside them (both change), in both layouts.
TEST_F(ViewSurface, TextureReplacedByACycleStepIsDrawnAsAFreshLoadDrawsIt) {
    const std::vector<TexRecord> blocks = {
        Quadrants({kRed, kGreen, kBlue, kWhite}),
        Quadrants({kRed, kGreen, kBlue, kWhite}, 0.0f),  // another mapping of the same image
        Quadrants({kYellow, kCyan, kMagenta, kBlack}),   // another image, the first mapping
    };
    const PolyRecord square = WhiteSquare();
    for (int version : {2, 0}) {
        // The pixels of a fresh load of each block's texture object with the square.
        std::vector<QImage> expected;
        for (size_t i = 0; i < blocks.size(); ++i) {
            SceneWriter writer(version);
            WriteSetting(writer);
            writer.Object("POLY", Common(7, 1, true), square.Tagged(), square.Legacy());
            writer.Object("TEX ", Common(7, -1), blocks[i].Tagged(), blocks[i].Legacy());
            TestView fresh;
            fresh.OpenFile(
                Save(writer, "fresh" + std::to_string(version) + std::to_string(i) + ".Orbiscope"));
            expected.push_back(fresh.Frame());
        }
        ASSERT_NE(expected[0], expected[1]);
        ASSERT_NE(expected[0], expected[2]);
        ASSERT_NE(expected[1], expected[2]);

        for (bool surfaceInBlocks : {false, true}) {
            SCOPED_TRACE(std::to_string(version) +
                         (surfaceInBlocks ? " surface in the blocks" : " surface outside"));
            SceneWriter writer(version);
            WriteSetting(writer);
            if (!surfaceInBlocks) {
                writer.Object("POLY", Common(7, 1, true), square.Tagged(), square.Legacy());
            }
            for (const TexRecord& tex : blocks) {
                writer.BeginCycle();
                if (surfaceInBlocks) {
                    writer.Object("POLY", Common(7, 1, true), square.Tagged(), square.Legacy());
                }
                writer.Object("TEX ", Common(7, -1), tex.Tagged(), tex.Legacy());
                writer.EndCycle();
            }
            TestView view;
            view.OpenFile(Save(
                writer, "cycled" + std::to_string(version) + std::to_string(surfaceInBlocks) + ".Orbiscope"));
            ASSERT_EQ(view.CycleCount(), 3);
            EXPECT_EQ(view.Frame(), expected[0]);
            // The first step loads block 0 again, then 1, 2 and 0.
            const int shown[] = {0, 1, 2, 0};
            for (int block : shown) {
                view.StepCycle();
                EXPECT_EQ(view.Frame(), expected[static_cast<size_t>(block)]) << "block " << block;
            }
        }
    }
}

// A static scene costs next to nothing while idle: the idle ticks of textured surfaces with a
// scrolling texture step their animation without a single copy of the object list, and the
// frames draw without one too.
TEST_F(ViewSurface, IdleTicksOfTexturedSurfacesCopyNoObjectList) {
    ManualClock clock;  // before the view, whose animation stopwatch starts with it
    SceneWriter writer(2);
    WriteSetting(writer);
    constexpr int kSurfaces = 12;
    for (int i = 0; i < kSurfaces; ++i) {
        const PolyRecord square = WhiteSquare();
        writer.Object("POLY", Common(100 + i, 1, true), square.Tagged(), square.Legacy());
        TexRecord tex = Quadrants({kRed, kGreen, kBlue, kWhite});
        tex.scrollMode = 1;
        tex.scrollVector[0] = 0.25f;
        tex.scrollLimit = 100.0f;
        writer.Object("TEX ", Common(100 + i, -1), tex.Tagged(), tex.Legacy());
    }
    CountingView view;
    view.SetVisibleSource([] { return true; });
    view.SetCursorSource([] { return POINT{32, 32}; });
    view.OpenFile(Save(writer, "idle.Orbiscope"));
    const QImage first = view.Frame();
    view.copies = 0;

    constexpr int kTicks = 10;
    for (int tick = 0; tick < kTicks; ++tick) {
        clock.now += 1000;
        view.OnTimer(CChildView::IDT_IDLE_TICK);
    }
    const QImage later = view.Frame();
    EXPECT_EQ(view.copies, 0);
    int scrolled = 0;
    for (CGLObject* object : view.GetObjects()) {
        if (object->tag == L"POLY") {
            EXPECT_EQ(object->anim.frame, kTicks) << "every tick steps a scrolling texture";
            ++scrolled;
        }
    }
    EXPECT_EQ(scrolled, kSurfaces);
    EXPECT_NE(first, later) << "the textures moved";
}

// The widget moved into another window gets a new context: the surfaces build their lists
// and textures in it again, lines, oscillating vectors and fans keep what they read, and
// everything looks as before.
TEST_F(ViewSurface, ObjectsSurviveANewContext) {
    SceneWriter writer(2);
    WriteSetting(writer);
    const PolyRecord square = WhiteSquare();
    writer.Object("POLY", Common(7, 1, true), square.Tagged(), square.Legacy());
    const TexRecord tex = Quadrants({kRed, kGreen, kBlue, kWhite});
    writer.Object("TEX ", Common(7, -1), tex.Tagged(), tex.Legacy());
    // In front of the square: a dark line across its upper half, a blue oscillating vector
    // (at rest: tick 0) across its lower half, a magenta fan square right of its centre.
    for (const auto& [oscillating, y, color] : {std::tuple{false, 0.15f, SurfaceMesh::Rgb(40, 40, 40)},
                                                std::tuple{true, -0.15f, SurfaceMesh::Rgb(0, 0, 255)}}) {
        LineRecord line;
        line.oscillating = oscillating;
        line.color = color;
        line.lineWidth = 3;
        std::fill(std::begin(line.min), std::end(line.min), -1.0f);
        std::fill(std::begin(line.range), std::end(line.range), 2.0f);
        line.AddSegment(line.AddPoint(-0.2f, y, 0.2f, 0, 0, 1), line.AddPoint(0.2f, y, 0.2f, 0, 0, 1));
        line.Write(writer, Common(oscillating ? 9 : 8, 1));
    }
    FanRecord fan;
    fan.polygons.push_back(
        FanPolygon{SurfaceMesh::Rgb(255, 0, 255),
                   {{0.05f, -0.05f, 0.2f}, {0.2f, -0.05f, 0.2f}, {0.2f, 0.05f, 0.2f}, {0.05f, 0.05f, 0.2f}}});
    fan.Write(writer, Common(10, 1));
    QWidget window;
    window.resize(64, 64);
    auto* view = new TestView;
    view->OpenFile(Save(writer, "context.Orbiscope"));
    const QImage before = view->Frame();
    ASSERT_NE(view->context(), nullptr);
    bool released = false;
    QObject::connect(view->context(), &QOpenGLContext::aboutToBeDestroyed, [&] { released = true; });
    view->setParent(&window);
    view->ResizeClient(64, 64);
    const QImage after = view->Frame();
    ASSERT_TRUE(released) << "the old context went";
    EXPECT_TRUE(view->ContextReady());
    EXPECT_EQ(after, before);
    // Each kind is there, not only the same in both.
    EXPECT_EQ(after.pixel(20, 16), qRgb(40, 40, 40)) << "line";
    EXPECT_EQ(after.pixel(20, 47), qRgb(0, 0, 255)) << "oscillating vector";
    const QRgb fanPixel = after.pixel(45, 32);
    EXPECT_TRUE(qRed(fanPixel) > 200 && qGreen(fanPixel) < 100 && qBlue(fanPixel) > 200)
        << "fan " << std::hex << fanPixel;
    delete view;
}
