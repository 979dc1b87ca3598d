// Volume objects in the real view: drawn in their own pass over the scene, and a batch of
// hostile volume records that loads without harm while the surface beside it still draws.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

#include "GLObjectVOLR.h"
#include "ObjectFactory.h"
#include "SampleScene.h"
#include "SceneRecordsFLD.h"
#include "ViewSettings.h"
#include "ViewTestSupport.h"
#include "VisGL.h"
#include "VolumeContextResources.h"
#include "VolumeSceneSupport.h"

using namespace volumetest;

namespace {

class VolumeView : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVolumeObjects();
        CChildView::SetSampleTried(true);
    }
    void TearDown() override { ObjectFactory::RegisterVolumeObject(nullptr, nullptr); }
    QTemporaryDir m_folder;
};

}  // namespace

TEST_F(VolumeView, VolumeIsDrawnOverTheSceneAndReloadsCleanly) {
    const std::wstring path = Save(m_folder, SquareAndVolumeScene(), "volume.Orbiscope");
    TestView view;
    view.ResizeClient(120, 120);
    view.OpenFile(path);
    QImage image = view.Frame();
    ASSERT_TRUE(view.HasVolume());
    EXPECT_TRUE(Near(image.pixel(PixelX(0.15, 120), 60), 0, 255, 0))
        << std::hex << image.pixel(PixelX(0.15, 120), 60);
    EXPECT_TRUE(Near(image.pixel(PixelX(-0.15, 120), 60), 255, 0, 0, 60));
    EXPECT_TRUE(Near(image.pixel(2, 2), 0, 0, 200, 0));
    // A second file and the first again: the old volume objects go with the view's context
    // current, the new ones draw.
    SceneWriter other(2);
    AddEnvironment(other);
    AddSquare(other, 1, 0.15f, 0.0f, 0.05f);
    view.OpenFile(Save(m_folder, other, "other.Orbiscope"));
    image = view.Frame();
    EXPECT_FALSE(view.HasVolume());
    EXPECT_TRUE(Near(image.pixel(PixelX(0.15, 120), 60), 255, 0, 0, 60));
    view.OpenFile(path);
    image = view.Frame();
    EXPECT_TRUE(Near(image.pixel(PixelX(0.15, 120), 60), 0, 255, 0));
}

// Well-framed records whose contents make no drawable volume: each loads, none draws, nothing
// crashes, and the surface in the same file still draws.
TEST_F(VolumeView, HostileVolumeRecordsLoadWhileTheSurfaceDraws) {
    SceneWriter writer(2);
    AddEnvironment(writer);
    AddSquare(writer, 1, -0.15f, 0.0f, 0.05f);
    std::vector<VolumeRecordFields> hostile;
    auto add = [&](auto change) {
        VolumeRecordFields fields = GreenBox(0.05, 0.25, 0.1);
        change(fields);
        hostile.push_back(fields);
    };
    add([](VolumeRecordFields& f) { f.counts = std::vector<int32_t>{4, 4, 5}; });  // more voxels than values
    add([](VolumeRecordFields& f) { f.counts = std::vector<int32_t>{INT_MAX, INT_MAX, INT_MAX}; });
    add([](VolumeRecordFields& f) { f.counts = std::vector<int32_t>{8, 536870915, 1}; });  // 2^32 + 24 voxels
    add([](VolumeRecordFields& f) { f.counts = std::vector<int32_t>{-4, -4, 4}; });
    add([](VolumeRecordFields& f) { f.counts.reset(); });
    add([](VolumeRecordFields& f) { f.bounds.reset(); });
    add([](VolumeRecordFields& f) { f.bounds = std::vector<double>{0.25, 0.05, -0.1, 0.1, -0.1, 0.1}; });
    add([](VolumeRecordFields& f) { (*f.bounds)[0] = std::nan(""); });
    add([](VolumeRecordFields& f) { (*f.bounds)[1] = INFINITY; });
    add([](VolumeRecordFields& f) { f.mask = std::vector<int8_t>(3, 1); });
    add([](VolumeRecordFields& f) { f.values = std::vector<float>(64, std::nanf("")); });
    add([](VolumeRecordFields& f) {
        f.opacityX = std::vector<double>{std::nan(""), INFINITY, -INFINITY, 0.5};
        f.opacityY = std::vector<double>{1, std::nan(""), 1, 1};
        f.valueRange = std::vector<double>{INFINITY, -INFINITY};
    });
    add([](VolumeRecordFields& f) {
        f.colors = std::vector<int32_t>{};
        f.colorRange = std::vector<double>{std::nan(""), 1e308};
        f.outOfRangeMode = INT_MIN;
        f.opacityStep = -INFINITY;
    });
    for (size_t i = 0; i < hostile.size(); ++i) {
        hostile[i].Write(writer, Common(static_cast<int>(10 + i)));
    }
    TestView view;
    view.ResizeClient(120, 120);
    view.OpenFile(Save(m_folder, writer, "hostile.Orbiscope"));
    const QImage image = view.Frame();
    ASSERT_TRUE(view.FileRead());
    EXPECT_TRUE(view.HasVolume());
    EXPECT_TRUE(Near(image.pixel(PixelX(-0.15, 120), 60), 255, 0, 0, 60));
    EXPECT_TRUE(Near(image.pixel(2, 2), 0, 0, 200, 0));
    // The grids that cannot be drawn have no textures; a second frame draws the same.
    EXPECT_EQ(view.Frame(), image);
}

// A small file of many tiny volume records (2 x 2 x 2 grids, 100 of them in a 10 x 10 grid of
// boxes): all share one pair of programs, one framebuffer and one set of window-sized targets,
// each adds only its own three small textures, and every one of them draws.
TEST_F(VolumeView, ManyTinyVolumesShareOneRenderer) {
    auto scene = [&](int count, const char* name) {
        SceneWriter writer(2);
        AddEnvironment(writer);
        for (int i = 0; i < count; ++i) {
            VolumeRecordFields tiny;  // the writer's 2 x 2 x 2 grid
            const double x = -0.225 + 0.05 * (i % 10);
            const double y = -0.225 + 0.05 * (i / 10);
            tiny.bounds = std::vector<double>{x - 0.012, x + 0.012, y - 0.012, y + 0.012, -0.012, 0.012};
            tiny.colors = std::vector<int32_t>{static_cast<int32_t>(SurfaceMesh::Rgb(0, 255, 0))};
            tiny.opacityStep = 1.0;
            tiny.Write(writer, Common(10 + i));
        }
        return Save(m_folder, writer, name);
    };
    const std::wstring one = scene(1, "one.Orbiscope");
    const std::wstring hundred = scene(100, "hundred.Orbiscope");
    const int sets = VolumeContextResources::LiveSets();
    TestView view;
    view.ResizeClient(120, 120);
    view.OpenFile(one);
    view.Frame();
    const vis_gl::LiveObjects alone = vis_gl::CountLiveObjects();
    view.OpenFile(hundred);
    const QImage image = view.Frame();
    ASSERT_TRUE(view.HasVolume());
    const vis_gl::LiveObjects many = vis_gl::CountLiveObjects();
    EXPECT_EQ(many.programs, alone.programs);
    EXPECT_EQ(many.framebuffers, alone.framebuffers);
    EXPECT_EQ(many.textures - alone.textures, 99 * 3);
    EXPECT_EQ(VolumeContextResources::LiveSets(), sets + 1);
    for (int i : {0, 9, 45, 90, 99}) {
        SCOPED_TRACE(i);
        const int px = PixelX(-0.225 + 0.05 * (i % 10), 120);
        const int py = 119 - PixelX(-0.225 + 0.05 * (i / 10), 120);
        EXPECT_TRUE(Near(image.pixel(px, py), 0, 255, 0)) << std::hex << image.pixel(px, py);
    }
    EXPECT_TRUE(Near(image.pixel(PixelX(-0.2, 120), 60), 0, 0, 200, 0)) << "between the boxes";
    // A steady second frame draws the same and makes nothing.
    EXPECT_EQ(view.Frame(), image);
    EXPECT_EQ(vis_gl::CountLiveObjects().textures, many.textures);
}

// The widget moved into another window gets a new context: the volumes' shared set goes with
// the old one, a new set is made in the new context, and the picture is the same.
TEST_F(VolumeView, TwoVolumesSurviveANewContext) {
    SceneWriter writer = SquareAndVolumeScene();
    GreenBox(-0.25, -0.05, 0.05).Write(writer, Common(3));
    QWidget window;
    window.resize(120, 120);
    auto* view = new TestView;
    view->ResizeClient(120, 120);
    view->OpenFile(Save(m_folder, writer, "two.Orbiscope"));
    const QImage before = view->Frame();
    ASSERT_TRUE(view->HasVolume());
    const int sets = VolumeContextResources::LiveSets();
    const vis_gl::LiveObjects live = vis_gl::CountLiveObjects();
    bool released = false;
    QObject::connect(view->context(), &QOpenGLContext::aboutToBeDestroyed, [&] { released = true; });
    view->setParent(&window);
    view->ResizeClient(120, 120);
    const QImage after = view->Frame();
    ASSERT_TRUE(released) << "the old context went";
    EXPECT_EQ(after, before);
    EXPECT_EQ(VolumeContextResources::LiveSets(), sets);
    const vis_gl::LiveObjects again = vis_gl::CountLiveObjects();
    EXPECT_EQ(again.programs, live.programs);
    EXPECT_EQ(again.framebuffers, live.framebuffers);
    EXPECT_EQ(again.textures, live.textures);
    delete view;
    EXPECT_EQ(VolumeContextResources::LiveSets(), sets - 1) << "the view's deletion frees the set";
}

// Field cameras whose near plane cuts an opaque red box: from inside a box of -1..1 the whole
// view is red, and a long thin box whose front lies between the eye and the near plane shows
// its square; alike with the near clip on (its default position) and off.
TEST_F(VolumeView, NearPlaneCutsTheBoxWhateverTheNearClip) {
    const struct {
        const char* name;
        float eyeZ;
        double halfWidth;
        double redShare;  // of the view's pixels (the axis triad covers a few)
    } cases[] = {{"eye in the box", 0.5f, 1.0, 1.0}, {"front before the near plane", 1.6f, 0.03, 0.05}};
    const ViewSettings saved = GetViewSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneWriter writer(2);
        EnvironmentRecord env;
        env.backgroundColor = SurfaceMesh::Rgb(20, 20, 30);
        env.Write(writer, Common(-1));
        FieldRecord field;
        field.camera = std::array<float, 9>{0, 0, c.eyeZ, 0, 0, 0, 0, 1, 0};
        CommonFields fieldCommon = Common(1);
        fieldCommon.fieldId = 1;
        field.Write(writer, fieldCommon);
        VolumeRecordFields box = VolumeRecordFields::Grid(4, 4, 4, [](int, int, int) { return 1.0; });
        box.bounds = std::vector<double>{-c.halfWidth, c.halfWidth, -c.halfWidth, c.halfWidth, -1, 1};
        box.colors = std::vector<int32_t>{static_cast<int32_t>(SurfaceMesh::Rgb(255, 0, 0))};
        box.opacityStep = 1.0;
        CommonFields boxCommon = Common(2);
        boxCommon.fieldId = 1;
        box.Write(writer, boxCommon);
        TestView view;
        view.ResizeClient(160, 120);
        view.OpenFile(Save(m_folder, writer, "cut.Orbiscope"));
        ASSERT_TRUE(view.HasVolume());
        QImage pictures[2];
        for (int clip : {0, 1}) {
            GetViewSettings().nearClipEnabled = clip;
            GetViewSettings().nearClipPosition = 0.0001f;
            view.PictureChanged();
            pictures[clip] = view.Frame();
            int red = 0;
            for (int y = 0; y < pictures[clip].height(); ++y) {
                for (int x = 0; x < pictures[clip].width(); ++x) {
                    red += Near(pictures[clip].pixel(x, y), 255, 0, 0, 2) ? 1 : 0;
                }
            }
            EXPECT_GE(red, c.redShare * 160 * 120 * 0.97) << "near clip " << clip;
            EXPECT_TRUE(Near(pictures[clip].pixel(80, 60), 255, 0, 0, 2)) << "near clip " << clip;
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
    GetViewSettings() = saved;
}

// The embedded sample's flow-speed volume: one drawable volume in the side view, listed in the
// object tree so that the tree's check marks can show and hide it.
TEST_F(VolumeView, SampleSceneHasItsFlowSpeedVolume) {
    const std::vector<uint8_t> bytes = sample::BuildSampleScene();
    const std::string path = m_folder.filePath("sample.Orbiscope").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TestView view;
    view.ResizeClient(300, 200);
    view.OpenFile(QString::fromStdString(path).toStdWString());
    view.Frame();
    ASSERT_TRUE(view.HasVolume());
    std::vector<const CGLObjectVOLR*> volumes;
    for (CGLObject* object : view.GetObjects()) {
        if (const auto* volume = dynamic_cast<const CGLObjectVOLR*>(object)) {
            volumes.push_back(volume);
        }
    }
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0]->id, sample::kVolumeId);
    EXPECT_EQ(volumes[0]->fieldId, 3);
    ASSERT_NE(volumes[0]->Renderer(), nullptr);
    EXPECT_TRUE(volumes[0]->Renderer()->HasVolume());
    const std::vector<TreeItem>& tree = view.Parser().Tree();
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(),
                            [](const TreeItem& item) { return item.data == sample::kVolumeId; }));
}
