// Display lists in the real view: the first frames draw the surfaces from their arrays, the
// lists follow a shown frame in idle steps and draw the same pixels, and the surfaces of a
// cycle block that the next step replaces get none.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "AppState.h"
#include "GLObjectPOLY.h"
#include "HostServices.h"
#include "ListRecorder.h"
#include "PhaseTrace.h"
#include "SceneFileTest.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SurfaceRecords.h"
#include "ViewTestSupport.h"

using namespace scenewriter;

namespace {

// A lit wavy sheet of 2 x (side - 1)^2 triangles around (x0, y0), both faces filled.
PolyRecord Sheet(int side, float x0, float y0, uint32_t color) {
    PolyRecord rec;
    rec.surfaceFlags = 0xC06;
    rec.color = color;
    std::fill(std::begin(rec.min), std::end(rec.min), -1.0f);
    std::fill(std::begin(rec.range), std::end(rec.range), 2.0f);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const float x = x0 - 0.3f + 0.6f * i / (side - 1), y = y0 - 0.3f + 0.6f * j / (side - 1);
            rec.AddVertex(x, y, 0.1f * std::sin(9 * x), -0.5f * std::cos(9 * x), 0.2f, 1);
        }
    }
    rec.AddGridTriangles(side);
    return rec;
}

void WriteSetting(SceneWriter& writer) {
    EnvironmentRecord env;
    env.perspective = 0;
    env.aspectMode = 0;
    env.halfSize = 1.0f;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 0);
    env.Write(writer, CommonFields::Of(-1, -1));
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    FieldRecord field;
    field.camera = std::array<float, 9>{0, 0, 4, 0, 0, 0, 0, 1, 0};  // the whole -1..1 in view
    field.Write(writer, CommonFields::Of(1, 1));
}

std::vector<std::string>& Marks() {
    static std::vector<std::string> marks;
    return marks;
}

void RecordMark(const char* phase, bool begin) {
    if (begin) {
        Marks().push_back(phase);
    }
}

std::vector<CGLObjectPOLY*> Surfaces(CChildView& view) {
    std::vector<CGLObjectPOLY*> out;
    for (CGLObject* object : view.GetObjects()) {
        if (auto* poly = dynamic_cast<CGLObjectPOLY*>(object)) {
            out.push_back(poly);
        }
    }
    return out;
}

class ViewLists : public SceneFileTest {};

}  // namespace

// A shown window: its first frame draws the surfaces from their arrays; the shown frame
// starts the recording, which runs in steps from the event loop until every list exists
// (the title saying so meanwhile, once), and the frames then look exactly as before.
TEST_F(ViewLists, ShownFrameIsFollowedByTheListsAndTheSamePixels) {
    std::wstring title = L"window";
    std::vector<std::wstring> titles;
    host::SetWindowTitleAccess([&title] { return title; },
                               [&](const std::wstring& t) {
                                   title = t;
                                   titles.push_back(t);
                               });
    SceneWriter writer(2);
    WriteSetting(writer);
    // 2 x 129,600 and 2 x 8 triangles: more than one step to record.
    const PolyRecord big = Sheet(256, -0.4f, 0, SurfaceMesh::Rgb(80, 160, 240));
    const PolyRecord small = Sheet(3, 0.5f, 0.5f, SurfaceMesh::Rgb(240, 100, 20));
    writer.Object("POLY", CommonFields::Of(5, 1), big.Tagged(), big.Legacy());
    writer.Object("POLY", CommonFields::Of(6, 1), small.Tagged(), small.Legacy());
    TestView view;
    view.OpenFile(Save(writer, "shown.Orbiscope"));
    const std::vector<CGLObjectPOLY*> surfaces = Surfaces(view);
    ASSERT_EQ(surfaces.size(), 2u);
    const QImage fromArrays = view.Frame();
    EXPECT_FALSE(surfaces[0]->DrawsFromLists());
    EXPECT_FALSE(view.ListRecordingPending()) << "a frame that was not shown records nothing";

    Marks().clear();
    phasetrace::SetSink(RecordMark);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return surfaces[0]->DrawsFromLists() && surfaces[1]->DrawsFromLists(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.ListRecordingPending(); }, 5000));
    EXPECT_EQ(titles, (std::vector<std::wstring>{ListRecorder::RecordingTitle(), L"window"}));
    phasetrace::SetSink(nullptr);
    const auto shown = std::find(Marks().begin(), Marks().end(), "scene-frame-shown");
    const auto recorded = std::find(Marks().begin(), Marks().end(), "record");
    EXPECT_TRUE(shown < recorded && recorded != Marks().end())
        << "the lists follow the frame that shows the scene";
    view.hide();
    EXPECT_EQ(view.Frame(), fromArrays);
    host::SetWindowTitleAccess(nullptr, nullptr);
}

// While the cycles play, the surfaces of each block are replaced by the next step before
// their lists would be recorded, and none are: only the surface outside the blocks gets its
// list. Once the list stays unchanged (the cycles stopped), the block's surface gets its list.
TEST_F(ViewLists, CycleBlocksReplacedByTheNextStepGetNoLists) {
    ManualClock clock;
    SceneWriter writer(2);
    WriteSetting(writer);
    const PolyRecord outside = Sheet(3, -0.5f, -0.5f, SurfaceMesh::Rgb(200, 200, 200));
    writer.Object("POLY", CommonFields::Of(5, 1), outside.Tagged(), outside.Legacy());
    for (int block = 0; block < 3; ++block) {
        writer.BeginCycle();
        const PolyRecord moving = Sheet(4, 0.2f * block, 0.4f, SurfaceMesh::Rgb(50, 250, 50));
        writer.Object("POLY", CommonFields::Of(6, 1), moving.Tagged(), moving.Legacy());
        writer.EndCycle();
    }
    TestView view;
    view.OpenFile(Save(writer, "cycles.Orbiscope"));
    ASSERT_EQ(view.CycleCount(), 3);
    view.Frame();
    view.RecordListsStep();
    for (CGLObjectPOLY* surface : Surfaces(view)) {
        EXPECT_FALSE(surface->DrawsFromLists()) << "all from the first read, which a step replaces in part";
    }
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        view.StepCycle();
        clock.now += 50;
        const QImage fromArrays = view.Frame();
        for (int i = 0; i < 3; ++i) {
            view.RecordListsStep();
        }
        const std::vector<CGLObjectPOLY*> surfaces = Surfaces(view);
        ASSERT_EQ(surfaces.size(), 2u);
        EXPECT_TRUE(surfaces[0]->DrawsFromLists()) << "outside the blocks: kept, recorded";
        EXPECT_FALSE(surfaces[1]->DrawsFromLists()) << "the block's surface: about to be replaced";
        EXPECT_EQ(view.Frame(), fromArrays);
    }
    clock.now += ListRecorder::kSettleMs;
    view.RecordListsStep();
    EXPECT_TRUE(Surfaces(view)[1]->DrawsFromLists()) << "the cycles stopped";
}
