// The view's recording of display lists after a shown frame, with real surfaces in an
// offscreen context: bounded steps, the window title once around a batch, and which objects
// wait (hidden ones, those a cycle step is about to replace).
#include <GL/gl.h>

#include <string>
#include <vector>

#include "GLFixture.h"
#include "GLObjectPOLY.h"
#include "HostServices.h"
#include "ListRecorder.h"
#include "PolySceneSupport.h"
#include "SurfaceRecords.h"

using namespace scenewriter;

namespace {

// A flat sheet of 2 x (side - 1)^2 triangles, both faces filled: 6 (side - 1)^2 vertices
// to record.
PolyRecord Sheet(int side) {
    PolyRecord rec;
    rec.surfaceFlags = 0x6;
    rec.color = SurfaceMesh::Rgb(10, 200, 30);
    rec.min[0] = rec.min[1] = rec.min[2] = -1;
    rec.range[0] = rec.range[1] = rec.range[2] = 2;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            rec.AddVertex(-0.5f + static_cast<float>(i) / (side - 1),
                          -0.5f + static_cast<float>(j) / (side - 1), 0, 0, 0, 1);
        }
    }
    rec.AddGridTriangles(side);
    return rec;
}

class ListRecorderGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        host::SetWindowTitleAccess([this] { return title; },
                                   [this](const std::wstring& t) {
                                       title = t;
                                       titles.push_back(t);
                                   });
    }
    void TearDown() override {
        host::SetWindowTitleAccess(nullptr, nullptr);
        GLFixture::TearDown();
    }
    // Surfaces of these sheet sides, one record each (ids 1, 2, ...), not merged.
    ObjectList Load(const std::vector<int>& sides) {
        SceneWriter writer(2);
        int id = 1;
        for (int side : sides) {
            CommonFields common;
            common.id = id++;
            const PolyRecord sheet = Sheet(side);
            writer.Object("POLY", common, sheet.Tagged(), sheet.Legacy());
        }
        return LoadSurfaceScene(writer, view);
    }
    static std::vector<CGLObject*> Pointers(const ObjectList& objects) {
        std::vector<CGLObject*> out;
        for (const auto& object : objects) {
            out.push_back(object.get());
        }
        return out;
    }
    static CGLObjectPOLY& Surface(const ObjectList& objects, size_t i) {
        return dynamic_cast<CGLObjectPOLY&>(*objects[i]);
    }

    FakeChildView view;
    std::wstring title = L"scene - Orbiscope";
    std::vector<std::wstring> titles;
};

}  // namespace

// A batch of more than one step's vertices shows the title once, while its steps run, and
// puts it back once everything is recorded; each step records about one step's vertices.
TEST_F(ListRecorderGLTest, LargeBatchSetsTheTitleOnceAroundAllItsSteps) {
    const ObjectList objects = Load({160, 3, 160});  // 151,686 + 24 + 151,686 vertices
    const std::vector<CGLObject*> list = Pointers(objects);
    ListRecorder recorder;
    int steps = 0;
    int64 before = 0;
    for (CGLObject* object : list) {
        before += object->PendingListVertices();
    }
    while (recorder.Step(list, 1, false, 0)) {
        ++steps;
        ASSERT_LT(steps, 100);
        int64 left = 0;
        for (CGLObject* object : list) {
            left += object->PendingListVertices();
        }
        // A step ends at the first polygon boundary past its budget.
        EXPECT_LE(before - left, ListRecorder::kStepVertices + 2);
        before = left;
        if (steps == 1) {
            EXPECT_EQ(title, ListRecorder::RecordingTitle()) << "shown while the batch runs";
        }
    }
    EXPECT_EQ(steps, 3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Surface(objects, i).DrawsFromLists()) << i;
    }
    EXPECT_EQ(titles, (std::vector<std::wstring>{ListRecorder::RecordingTitle(), L"scene - Orbiscope"}));
    EXPECT_FALSE(recorder.InBatch());
    EXPECT_FALSE(recorder.Step(list, 1, false, 0)) << "nothing left";
    EXPECT_EQ(titles.size(), 2u);
}

// A batch that one step finishes never shows the title; nor does a step with nothing to do.
TEST_F(ListRecorderGLTest, SmallBatchLeavesTheTitleAlone) {
    const ObjectList objects = Load({3, 10});
    const std::vector<CGLObject*> list = Pointers(objects);
    ListRecorder recorder;
    EXPECT_TRUE(recorder.Step(list, 1, false, 0));
    EXPECT_TRUE(Surface(objects, 0).DrawsFromLists());
    EXPECT_TRUE(Surface(objects, 1).DrawsFromLists());
    EXPECT_FALSE(recorder.Step(list, 1, false, 0));
    EXPECT_TRUE(titles.empty());
}

// A load that sets its own title during a batch keeps it when the batch ends.
TEST_F(ListRecorderGLTest, TitleSetDuringTheBatchIsKept) {
    const ObjectList objects = Load({160});
    const std::vector<CGLObject*> list = Pointers(objects);
    ListRecorder recorder;
    ASSERT_TRUE(recorder.Step(list, 1, false, 0));
    ASSERT_EQ(title, ListRecorder::RecordingTitle());
    host::SetWindowTitle(L"other.Orbiscope - Orbiscope");
    while (recorder.Step(list, 1, false, 0)) {
    }
    EXPECT_EQ(title, L"other.Orbiscope - Orbiscope");
}

// Hidden objects wait; objects of the latest load in a scene that plays cycles wait until the
// object list has stayed unchanged for the settle time, while older ones are recorded.
TEST_F(ListRecorderGLTest, ObjectsAboutToBeReplacedOrHiddenAreNotRecorded) {
    const ObjectList objects = Load({3, 3, 3});
    const std::vector<CGLObject*> list = Pointers(objects);
    CGLObjectPOLY& outside = Surface(objects, 0);  // from the first read: stays
    CGLObjectPOLY& block = Surface(objects, 1);    // from the latest cycle step
    CGLObjectPOLY& hidden = Surface(objects, 2);
    outside.generation = 0;
    block.generation = 4;
    hidden.generation = 0;
    hidden.visible = 0;
    ListRecorder recorder;
    EXPECT_TRUE(recorder.Step(list, 7, true, 1000));
    EXPECT_TRUE(outside.DrawsFromLists());
    EXPECT_FALSE(block.DrawsFromLists());
    EXPECT_FALSE(recorder.Step(list, 7, true, 1000 + ListRecorder::kSettleMs - 1))
        << "nothing recordable before the list settles";
    EXPECT_FALSE(block.DrawsFromLists());
    // Another cycle step: the list changed, the settle time starts again.
    EXPECT_FALSE(recorder.Step(list, 8, true, 1100));
    EXPECT_FALSE(recorder.Step(list, 8, true, 1100 + ListRecorder::kSettleMs - 1));
    EXPECT_TRUE(recorder.Step(list, 8, true, 1100 + ListRecorder::kSettleMs));
    EXPECT_TRUE(block.DrawsFromLists());
    EXPECT_FALSE(hidden.DrawsFromLists());
    EXPECT_FALSE(recorder.Step(list, 8, true, 2000));
    // Without cycles every visible object is recorded at once.
    const ObjectList still = Load({3});
    Surface(still, 0).generation = 9;
    EXPECT_TRUE(ListRecorder().Step(Pointers(still), 1, false, 0));
    EXPECT_TRUE(Surface(still, 0).DrawsFromLists());
}
