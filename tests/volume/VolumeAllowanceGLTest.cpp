// Volumes beyond a frame's allowance in the real view: the frame shows the first ones at
// once, the rest are drawn into the view's canvas from the event loop, and the frame that
// follows shows exactly the picture of a frame that draws them all; whatever changes the
// picture meanwhile starts them over; a scene within the allowance never makes a canvas.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "GLObjectVOLR.h"
#include "ObjectFactory.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFAN.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsVOLR.h"
#include "SceneWriter.h"
#include "SurfaceRecords.h"
#include "ViewTestSupport.h"
#include "VirtualKeys.h"

using namespace scenewriter;

namespace {

constexpr int kSize = 120;
// Far more than any test scene costs: every volume in the frame.
constexpr double kNoAllowance = 1e9;

// The environment, one field and `count` volumes that each cover the whole window (their box
// reaches beyond it on every side), each with its own values so that every one shows over
// the others; a red square inside them, where the rays stop at the scene's depth; and, when
// asked for, a white triangle that turns at every animation step. With cycle blocks, each
// block holds such a stack of its own values.
SceneWriter StackOfVolumes(int count, bool turning = false, int cycleBlocks = 0) {
    SceneWriter writer(2);
    EnvironmentRecord env;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 200);
    env.Write(writer, CommonFields::Of(-1, -1));
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    PolyRecord square;
    square.color = SurfaceMesh::Rgb(255, 0, 0);
    square.surfaceFlags = 0x2 | 0x4;
    std::fill(std::begin(square.min), std::end(square.min), -1.0f);
    std::fill(std::begin(square.range), std::end(square.range), 2.0f);
    square.AddPolygon(
        {square.AddVertex(-0.05f, -0.05f, 0, 0, 0, 1), square.AddVertex(0.05f, -0.05f, 0, 0, 0, 1),
         square.AddVertex(0.05f, 0.05f, 0, 0, 0, 1), square.AddVertex(-0.05f, 0.05f, 0, 0, 0, 1)});
    writer.Object("POLY", CommonFields::Of(2, 1), square.Tagged(), square.Legacy());
    if (turning) {
        FanRecord fan;
        fan.RotateAboutZ(30);
        fan.polygons.push_back(FanPolygon{0xFFFFFF, {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}});
        fan.Write(writer, CommonFields::Of(3, 1));
    }
    for (int block = 0; block < std::max(cycleBlocks, 1); ++block) {
        if (cycleBlocks > 0) {
            writer.BeginCycle();
        }
        for (int i = 0; i < count; ++i) {
            VolumeRecordFields volume = VolumeRecordFields::Grid(
                2, 2, 2, [i, block](int x, int y, int z) { return ((x + 2 * y + z + i + block) % 4) / 3.0; });
            volume.opacityStep = 0.02;
            volume.Write(writer, CommonFields::Of(10 + i, 1));
        }
        if (cycleBlocks > 0) {
            writer.EndCycle();
        }
    }
    return writer;
}

class VolumeAllowance : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVolumeObjects();
        CChildView::SetSampleTried(true);
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override { ObjectFactory::RegisterVolumeObject(nullptr, nullptr); }
    std::wstring Save(const SceneWriter& writer, const std::string& name) {
        const std::string path = m_folder.filePath(QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(writer.Save(path));
        return QString::fromStdString(path).toStdWString();
    }
    // The picture of a frame that draws every volume, in a view of its own.
    QImage Full(const std::wstring& path) {
        TestView view;
        view.SetVolumeAreaAllowance(kNoAllowance);
        view.ResizeClient(kSize, kSize);
        view.OpenFile(path);
        return Rgb(view.Frame());
    }
    static QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }
    QTemporaryDir m_folder;
};

}  // namespace

// A shown view of four window-filling volumes with room for one and a half per frame: the
// first frame has only the first volume in it; the event loop draws the other three into the
// canvas, one per step, and then shows the picture of all four to the pixel; then everything
// stops and the canvas is gone.
TEST_F(VolumeAllowance, FirstFrameShowsTheFirstVolumesAndTheEventLoopCompletesThePicture) {
    const std::wstring path = Save(StackOfVolumes(4), "four.Orbiscope");
    const QImage full = Full(path);
    const QImage firstOnly = Full(Save(StackOfVolumes(1), "one.Orbiscope"));
    ASSERT_NE(full, firstOnly);

    TestView view;
    view.SetVolumeAreaAllowance(1.5);
    view.ResizeClient(kSize, kSize);
    view.OpenFile(path);
    ASSERT_TRUE(view.HasVolume());
    EXPECT_EQ(Rgb(view.Frame()), firstOnly);
    EXPECT_TRUE(view.VolumeRefinementRunning());
    EXPECT_TRUE(view.HasVolumeCanvas());

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The button bar leaving its band after its second may start one more round.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !view.VolumeRefinementPending() && !view.IdleTimerAwake() && !view.ListRecordingPending();
        },
        30000))
        << "a static scene ends idle";
    EXPECT_EQ(Rgb(view.LastFrame()), full);
    EXPECT_FALSE(view.HasVolumeCanvas());
    EXPECT_FALSE(view.VolumeRefinementRunning());
}

// A navigation or a resize during the refinement starts it over: the next frame has only the
// first volume again, and the picture completed is the full one for the new camera or size.
// The idle tick's frames (the button bar leaving, the turning triangle's step) wait for the
// picture instead, and the animation does not step meanwhile.
TEST_F(VolumeAllowance, ChangesStartTheRefinementOverAndTheIdleTickWaits) {
    ManualClock clock;
    const std::wstring path = Save(StackOfVolumes(4, true), "four.Orbiscope");
    const QImage before = Full(path);
    const struct {
        const char* name;
        std::function<void(TestView&)> change;
        bool restarts;
    } cases[] = {
        {"arrow key", [](TestView& view) { view.OnKeyDown(VK_LEFT); }, true},
        {"resize", [](TestView& view) { view.ResizeClient(100, 90); }, true},
        {"idle tick",
         [&clock](TestView& view) {
             clock.now += 5000;  // past the bar's second and the animation's step
             view.OnTimer(CChildView::IDT_IDLE_TICK);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestView view;
        view.SetVisibleSource([] { return true; });
        view.SetCursorSource([] { return POINT{60, 500}; });  // below the bar's band
        view.SetVolumeAreaAllowance(1.5);
        view.ResizeClient(kSize, kSize);
        view.OpenFile(path);
        view.Frame();
        view.RefineVolumesStep();
        ASSERT_TRUE(view.VolumeRefinementRunning());
        std::vector<int> counters;
        for (CGLObject* object : view.GetObjects()) {
            counters.push_back(object->anim.frame);
        }
        const int requests = view.FrameRequests();
        c.change(view);
        QImage again;
        if (c.restarts) {
            // Steps due before the next frame must not finish the old picture meanwhile.
            view.RefineVolumesStep();
            view.RefineVolumesStep();
            again = Rgb(view.Frame());  // within the allowance again
            EXPECT_TRUE(view.VolumeRefinementRunning());
        } else {
            EXPECT_TRUE(view.VolumeRefinementRunning());
            EXPECT_EQ(view.FrameRequests(), requests) << "the tick asked for no frame";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.VolumeRefinementRunning(); }, 30000));
        EXPECT_TRUE(view.VolumeRefinementPending()) << "drawn, waiting for its frame";
        std::vector<int> after;
        for (CGLObject* object : view.GetObjects()) {
            after.push_back(object->anim.frame);
        }
        EXPECT_EQ(after, counters) << "no animation step while the picture is completed";
        const QImage complete = Rgb(view.Frame());
        EXPECT_FALSE(view.VolumeRefinementPending());
        EXPECT_FALSE(view.HasVolumeCanvas());
        view.SetVolumeAreaAllowance(kNoAllowance);
        EXPECT_EQ(complete, Rgb(view.Frame()));
        EXPECT_EQ(complete != before, c.restarts) << "the change shows";
        if (c.restarts) {
            EXPECT_NE(again, complete) << "the frame after the change had only the first volume";
        }
    }
}

// A touch step moves the cameras and leaves its frame to the idle tick. The completion under
// way must not go on to show its canvas, drawn for the old cameras: however many of its steps
// come before the next frame, that frame draws the new cameras within the allowance, and the
// picture completed afterwards is the full one for them.
TEST_F(VolumeAllowance, TouchStepDuringTheCompletionNeverShowsTheOldCanvas) {
    // One finger moved 20 pixels across and 5 down, as the manipulation processor reports it.
    auto touchStep = [](CChildView& view) { view.OnManipulationDelta(2000.0f, 500.0f, 1.0f, 0.0f, 0.0f); };
    auto turned = [&](const std::wstring& path) {
        TestView view;
        view.SetVolumeAreaAllowance(kNoAllowance);
        view.ResizeClient(kSize, kSize);
        view.OpenFile(path);
        view.Frame();
        touchStep(view);
        return Rgb(view.Frame());
    };
    const std::wstring path = Save(StackOfVolumes(4), "four.Orbiscope");
    const QImage full = turned(path);
    const QImage firstOnly = turned(Save(StackOfVolumes(1), "one.Orbiscope"));
    ASSERT_NE(full, firstOnly);
    ASSERT_NE(full, Full(path)) << "the step turns the picture";

    TestView view;
    view.SetVolumeAreaAllowance(1.5);
    view.ResizeClient(kSize, kSize);
    view.OpenFile(path);
    view.Frame();
    ASSERT_TRUE(view.VolumeRefinementRunning());
    const int requests = view.FrameRequests();
    touchStep(view);
    ASSERT_EQ(view.FrameRequests(), requests) << "the step asks for no frame";
    for (int step = 0; step < 8 && view.VolumeRefinementRunning(); ++step) {
        view.RefineVolumesStep();
    }
    EXPECT_EQ(Rgb(view.Frame()), firstOnly);
    EXPECT_TRUE(view.VolumeRefinementRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.VolumeRefinementRunning(); }, 30000));
    EXPECT_EQ(Rgb(view.Frame()), full);
}

// Animation cycles wait, as the animation does, for the picture of each block: a cycle step
// due while the volumes are completed does not come, and comes once the picture is shown.
TEST_F(VolumeAllowance, CycleStepsWaitForThePictureOfTheirBlock) {
    const std::wstring path = Save(StackOfVolumes(4, false, 2), "cycles.Orbiscope");
    TestView view;
    view.SetVisibleSource([] { return true; });
    view.SetCursorSource([] { return POINT{60, 500}; });
    view.SetVolumeAreaAllowance(1.5);
    view.ResizeClient(kSize, kSize);
    view.OpenFile(path);
    ASSERT_GE(view.Cycle(), 0);
    view.Frame();
    ASSERT_TRUE(view.VolumeRefinementRunning());
    const int generation = view.GetLoadGeneration();
    view.OnTimer(CChildView::IDT_CYCLE);
    EXPECT_EQ(view.GetLoadGeneration(), generation) << "no step while the block is completed";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.VolumeRefinementRunning(); }, 30000));
    view.OnTimer(CChildView::IDT_CYCLE);
    EXPECT_EQ(view.GetLoadGeneration(), generation) << "drawn, not yet shown";
    const QImage complete = Rgb(view.Frame());
    EXPECT_FALSE(view.VolumeRefinementPending());
    view.SetVolumeAreaAllowance(kNoAllowance);
    EXPECT_EQ(complete, Rgb(view.Frame())) << "the block was shown whole";
    view.OnTimer(CChildView::IDT_CYCLE);
    EXPECT_EQ(view.GetLoadGeneration(), generation + 1);
}

// Volumes that fit the allowance, exactly filling it: one frame draws them all, with no
// canvas and no timer, as without an allowance.
TEST_F(VolumeAllowance, VolumesWithinTheAllowanceDrawInTheFrame) {
    const std::wstring path = Save(StackOfVolumes(3), "three.Orbiscope");
    const QImage full = Full(path);
    TestView view;
    view.SetVolumeAreaAllowance(3.0);
    view.ResizeClient(kSize, kSize);
    view.OpenFile(path);
    EXPECT_EQ(Rgb(view.Frame()), full);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.HasVolumeCanvas());
    EXPECT_FALSE(view.VolumeRefinementRunning());
    EXPECT_FALSE(view.VolumeRefinementPending());
}
