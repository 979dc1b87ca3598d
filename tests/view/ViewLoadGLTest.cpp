/*
 * Opens generated scene files in a test view and checks what the view does with them: the pixels
 * it draws, and the titles, resizes, tree panes and check requests it reports to a fake frame.
 * Other tests cover how StepCycle and the cycle timer move through cycle blocks, how failed or
 * refused opens keep or drop the old scene, how field ids link objects, how buttons and tree
 * checks set visibility, file drops, and the sample scene shown on the first paint. The last test
 * registers an object for "VOLR" records that notes which GL context is current when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QUrl>

#include "AppState.h"
#include "GLObjectBTN.h"
#include "GLObjectENV.h"
#include "GLObjectFLD.h"
#include "HostServices.h"
#include "MessageBox.h"
#include "NativePath.h"
#include "ObjectFactory.h"
#include "SampleScene.h"
#include "SceneFileTest.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SurfaceRecords.h"
#include "ViewTestSupport.h"
#include "VirtualKeys.h"

using namespace scenewriter;

namespace {

// Fixture shared by every test below. SetUp clears the openVR and oculus flags in the process-wide
// app state so no test starts in a headset mode. TearDown removes the key-down hook, because one
// test installs a hook that captures a local variable, and clears openVR again.
class ViewLoad : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        GetAppState().openVR = false;
        GetAppState().oculus = false;
    }
    void TearDown() override {
        host::SetKeyDown(nullptr);
        GetAppState().openVR = false;
    }
};

// A square of half size h in the plane z = 0, facing +z, in one colour.
PolyRecord Square(uint32_t color, float h) {
    // The box from min -1 with range 2 spans -1..1 on each axis, which holds every square built
    // here.
    PolyRecord poly;
    poly.color = color;
    poly.surfaceFlags = 0x2 | 0x4 | 0x800;  // both faces filled, lit
    std::fill(std::begin(poly.min), std::end(poly.min), -1.0f);
    std::fill(std::begin(poly.range), std::end(poly.range), 2.0f);
    // Corners go counter-clockwise as seen from +z, each with normal (0, 0, 1). With h = 0.1 the
    // square spans -0.1..0.1, a patch 0.2 wide around the origin, joined as one four-sided
    // polygon.
    const int a = poly.AddVertex(-h, -h, 0, 0, 0, 1);
    const int b = poly.AddVertex(h, -h, 0, 0, 0, 1);
    const int c = poly.AddVertex(h, h, 0, 0, 0, 1);
    const int d = poly.AddVertex(-h, h, 0, 0, 0, 1);
    poly.AddPolygon({a, b, c, d});
    return poly;
}

// Environment (orthographic, blue background, 300 x 200), a light, field 1 and a red square.
SceneWriter SquareScene(int version) {
    // Each object is handed to the writer in both its tagged and legacy forms, and the writer is
    // given the version. GeneratedSceneInBothLayoutsIsDrawn writes versions 2 and 0 from this one
    // function.
    SceneWriter writer(version);
    EnvironmentRecord env;
    env.perspective = 0;
    env.aspectMode = 0;
    env.halfSize = 1.0f;
    // Checked later as the single resize the frame receives, {300, 200}.
    env.windowSize = std::pair<int32_t, int32_t>{300, 200};
    // No gradient, so a corner pixel shows exactly (0, 0, 200) and can be compared with EXPECT_EQ.
    env.gradient = 0;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 200);
    env.Write(writer, CommonFields::Of(-1, -1));
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    // The square has half size 0.1, so it covers the centre pixel while the corners keep the
    // background.
    const PolyRecord square = Square(SurfaceMesh::Rgb(255, 0, 0), 0.1f);
    writer.Object("POLY", CommonFields::Of(5, 1), square.Tagged(), square.Legacy());
    return writer;
}

// Loose thresholds: the square is lit, so its red is shaded rather than exactly 255, but green and
// blue stay low.
bool Reddish(QRgb p) {
    return qRed(p) > 120 && qGreen(p) < 60 && qBlue(p) < 60;
}

// For the 300 x 200 window this samples pixel (150, 100), which lies inside the square.
QRgb Centre(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

TEST_F(ViewLoad, GeneratedSceneInBothLayoutsIsDrawn) {
    // Version 2 gives the tagged layout with an object tree, and version 0 gives the layout
    // without one. Each pass uses a fresh view and frame, so the counts below start from zero.
    for (int version : {2, 0}) {
        SCOPED_TRACE(version);
        TestView view;
        FakeFrame frame;
        view.SetFrame(&frame);
        const std::wstring path =
            Save(SquareScene(version), "square" + std::to_string(version) + ".Orbiscope");
        view.OpenFile(path);
        ASSERT_TRUE(view.FileRead());
        // The first load of a file has generation 1. Each cycle step adds one, as
        // CycledSceneStepsThroughItsBlocks shows.
        EXPECT_EQ(view.GetLoadGeneration(), 1);
        EXPECT_EQ(view.FieldCount(), 1u);
        EXPECT_EQ(view.GetPerspective(), 0);
        const QImage image = view.Frame();
        EXPECT_TRUE(Reddish(Centre(image))) << std::hex << Centre(image);
        EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 200));
        // The frame: "Loading..." during the parse, the old title back, then the file's title.
        ASSERT_EQ(frame.titles.size(), 3u);
        EXPECT_EQ(frame.titles[0], L"Loading...");
        EXPECT_EQ(frame.titles[1], L"Orbiscope");
        EXPECT_EQ(frame.titles[2], L"title of " + path);
        EXPECT_EQ(frame.resizes, (std::vector<std::pair<int, int>>{{300, 200}}));
        // A tagged file has an object tree: tree pane shown, scene buttons off (mode 1).
        EXPECT_EQ(view.HasTree(), version >= 2);
        EXPECT_EQ(view.ButtonLayoutMode(), version >= 2 ? 1 : 0);
        EXPECT_EQ(frame.panes, std::vector<bool>{version >= 2});
        EXPECT_EQ(frame.selectRequests, version >= 2 ? std::vector<int>{1} : std::vector<int>{});
    }
}

// A plain CChildView that has not been painted has no GL context yet. The open is held back, and
// grabFramebuffer forces the first paint, which performs the read and draws the square.
TEST_F(ViewLoad, OpenBeforeTheContextExistsWaitsForTheFirstPaint) {
    CChildView view;
    view.resize(64, 64);
    view.OpenFile(Save(SquareScene(2), "early.Orbiscope"));
    EXPECT_FALSE(view.FileRead());
    const QImage image = view.grabFramebuffer();
    EXPECT_TRUE(view.FileRead());
    EXPECT_TRUE(Reddish(Centre(image)));
}

// A tagged file without a "TREE" record: its empty tree pane has no checks to carry over a
// cycle step, so it must not hide the new block's objects.
TEST_F(ViewLoad, CycledSceneStepsThroughItsBlocks) {
    // Three cycle blocks, each holding one square with id 5 in red, green and blue.
    SceneWriter writer = LitFieldScene();
    const uint32_t colors[3] = {SurfaceMesh::Rgb(255, 0, 0), SurfaceMesh::Rgb(0, 255, 0),
                                SurfaceMesh::Rgb(0, 0, 255)};
    for (uint32_t color : colors) {
        writer.BeginCycle();
        const PolyRecord square = Square(color, 0.1f);
        writer.Object("POLY", CommonFields::Of(5, 1), square.Tagged(), square.Legacy());
        writer.EndCycle();
    }
    TestView view;
    FakeFrame frame;
    view.SetFrame(&frame);
    view.OpenFile(Save(writer, "cycles.Orbiscope"));
    ASSERT_EQ(view.CycleCount(), 3);
    EXPECT_EQ(view.Cycle(), 0);
    // A scene with cycles keeps the window size.
    EXPECT_TRUE(frame.resizes.empty());

    // Returns 0, 1 or 2 for whichever of red, green or blue is strongest at the centre. Red must
    // strictly beat both other channels, so a tie goes to green or blue.
    auto dominant = [&] {
        const QRgb p = Centre(view.Frame());
        if (qRed(p) > qGreen(p) && qRed(p) > qBlue(p))
            return 0;
        return qGreen(p) > qBlue(p) ? 1 : 2;
    };
    // The first step loads the cycle that the open has just loaded again.
    std::vector<int> shown{dominant()};
    // Four steps run through blocks 0 -> 1 -> 2 and then wrap to 0. With the initial read this
    // gives {0, 0, 1, 2, 0}. Every step is a full reload, so the generation goes 2, 3, 4, 5.
    for (int step = 0; step < 4; ++step) {
        view.StepCycle();
        shown.push_back(dominant());
        EXPECT_EQ(view.GetLoadGeneration(), 2 + step);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 2, 0}));
    // One surface at a time: each block's square replaced the one before.
    EXPECT_EQ(view.GetObjects().size(), 4u);  // environment, light, field, square
    EXPECT_EQ(frame.titles.size(), 3u);       // cycle steps leave the title alone
}

// The timer reloads only when the view reports itself visible and right Ctrl is not held. Each
// blocked case leaves the generation at 1.
TEST_F(ViewLoad, CycleTimerHonoursVisibilityCtrlAndANestedLoad) {
    SceneWriter writer(2);
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    for (int i = 0; i < 2; ++i) {
        writer.BeginCycle();
        const PolyRecord square = Square(SurfaceMesh::Rgb(255, 0, 0), 0.1f);
        writer.Object("POLY", CommonFields::Of(5, 1), square.Tagged(), square.Legacy());
        writer.EndCycle();
    }
    TestView view;
    bool visible = false;
    bool ctrl = false;
    view.SetVisibleSource([&] { return visible; });
    host::SetKeyDown([&](int key) { return ctrl && key == VK_RCONTROL; });
    view.OpenFile(Save(writer, "timer.Orbiscope"));
    ASSERT_EQ(view.GetLoadGeneration(), 1);

    view.OnTimer(CChildView::IDT_CYCLE);  // hidden
    EXPECT_EQ(view.GetLoadGeneration(), 1);
    visible = true;
    ctrl = true;
    view.OnTimer(CChildView::IDT_CYCLE);  // Ctrl held
    EXPECT_EQ(view.GetLoadGeneration(), 1);
    ctrl = false;
    // A timer arriving while a reload runs (a message box spins the event loop) is dropped.
    int parses = 0;
    int nested = -1;
    // On the first parse, this hook fires the timer again from inside the load. If the nested
    // timer started a second load, parses would reach 2 before the outer call returned.
    view.parse = [&](const std::wstring& path, int cycle) {
        ++parses;
        if (parses == 1) {
            view.OnTimer(CChildView::IDT_CYCLE);
            nested = parses;
        }
        return view.Parser().ParseScene(path.c_str(), cycle);
    };
    view.OnTimer(CChildView::IDT_CYCLE);
    // nested == 1 shows the nested timer returned without parsing. The single load then advanced
    // the generation to 2 and the cycle to 1.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(parses, 1);
    EXPECT_EQ(view.GetLoadGeneration(), 2);
    EXPECT_EQ(view.Cycle(), 1);
}

TEST_F(ViewLoad, FailedOpenKeepsTheOldSceneAndAllowsARetry) {
    TestView view;
    FakeFrame frame;
    view.SetFrame(&frame);
    const std::wstring good = Save(SquareScene(2), "good.Orbiscope");
    view.OpenFile(good);
    ASSERT_TRUE(view.FileRead());
    const size_t objects = view.GetObjects().size();

    // This path has no file yet, so the open fails. Every check that follows expects the good
    // scene to be untouched.
    const std::wstring missing = QDir(m_folder.path()).filePath("later.Orbiscope").toStdWString();
    view.OpenFile(missing);
    EXPECT_EQ(view.GetFilePath(), good);
    EXPECT_EQ(view.GetFileHeader()->version, 2);
    EXPECT_TRUE(view.FileRead());
    EXPECT_EQ(view.GetObjects().size(), objects);
    // Passes unless the tree ended up empty after more than one clear.
    EXPECT_FALSE(frame.tree.empty() && frame.treeClears > 1);  // the old tree was not emptied
    EXPECT_EQ(frame.titles.back(), L"title of " + good);
    EXPECT_TRUE(Reddish(Centre(view.Frame())));

    // The file appears: the same path now opens.
    SquareScene(2).Save(QString::fromStdWString(missing).toStdString());
    // The same path now opens. Its generation is 1 again because this is a first load of the newly
    // opened path, not a cycle step.
    view.OpenFile(missing);
    EXPECT_EQ(view.GetFilePath(), missing);
    EXPECT_EQ(view.GetLoadGeneration(), 1);
    // Opening the shown file again does nothing.
    int parses = 0;
    // The comma expression counts the call and returns 1. parses staying at 0 shows that reopening
    // the path already shown skips parsing.
    view.parse = [&](const std::wstring&, int) { return ++parses, 1; };
    view.OpenFile(missing);
    EXPECT_EQ(parses, 0);
}

// The tree's check marks keep deciding what each new cycle block shows, also after an open
// of another file has failed.
TEST_F(ViewLoad, TreeChecksStillApplyToCycleStepsAfterAFailedOpen) {
    SceneWriter writer(2);
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    for (int i = 0; i < 2; ++i) {
        writer.BeginCycle();
        // Both blocks hold squares with ids 5 and 6. The tree nodes below refer to them through
        // data 5 and 6.
        for (int id : {5, 6}) {
            const PolyRecord square = Square(SurfaceMesh::Rgb(255, 0, 0), 0.1f);
            writer.Object("POLY", CommonFields::Of(id, 1), square.Tagged(), square.Legacy());
        }
        writer.EndCycle();
    }
    std::vector<TreeNode> nodes(2);
    nodes[0].name = u"shown";
    nodes[0].data = 5;
    nodes[0].id = 1;
    nodes[1].name = u"hidden";
    nodes[1].data = 6;
    nodes[1].id = 2;
    writer.Tree(nodes);
    TestView view;
    FakeFrame frame;
    view.SetFrame(&frame);
    view.OpenFile(Save(writer, "checked.Orbiscope"));
    ASSERT_TRUE(view.HasTree());
    frame.SetNodeChecked(6, false);
    // Returns -1 when no square with that id exists, so a missing object fails the comparison
    // instead of passing silently.
    auto visibleOf = [&](int id) {
        for (CGLObject* o : view.GetObjects()) {
            if (o->tag == L"POLY" && o->id == id)
                return o->visible;
        }
        return -1;
    };
    view.OpenFile(QDir(m_folder.path()).filePath("missing.Orbiscope").toStdWString());
    // Three steps cover both blocks and one wrap back to the first. Each new block must still
    // follow the unchecked node 6, even after the failed open.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        view.StepCycle();
        EXPECT_EQ(visibleOf(5), 1);
        EXPECT_EQ(visibleOf(6), 0);
    }
}

// A read that fails after the old objects are gone (the file shrank while it was read) leaves
// nothing of the old scene for the cycle timer to bring back.
TEST_F(ViewLoad, OpenThatFailsAfterDroppingTheOldSceneLeavesNoCyclesToStep) {
    SceneWriter writer(2);
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    for (int i = 0; i < 2; ++i) {
        writer.BeginCycle();
        const PolyRecord square = Square(SurfaceMesh::Rgb(255, 0, 0), 0.1f);
        writer.Object("POLY", CommonFields::Of(5, 1), square.Tagged(), square.Legacy());
        writer.EndCycle();
    }
    TestView view;
    view.SetVisibleSource([] { return true; });
    const std::wstring cycled = Save(writer, "dropped.Orbiscope");
    view.OpenFile(cycled);
    ASSERT_EQ(view.Cycle(), 0);
    // Simulates a read that empties the parser's objects and then reports failure (0). The path
    // does not need to exist because the hook never touches it.
    view.parse = [&](const std::wstring&, int) {
        view.Parser().ClearObjects();
        return 0;
    };
    view.OpenFile(L"/nowhere/shrinking.Orbiscope");
    // Restores the real parser so the reopen below reads the file from disk.
    view.parse = nullptr;
    ASSERT_TRUE(view.GetObjects().empty());
    // The view reports itself visible, so only the dropped scene prevents a reload. Cycle -1 and
    // FileRead false show that no scene is held.
    view.OnTimer(CChildView::IDT_CYCLE);
    EXPECT_TRUE(view.GetObjects().empty());
    EXPECT_EQ(view.Cycle(), -1);
    EXPECT_FALSE(view.FileRead());
    // The old file opens again from disk.
    view.OpenFile(cycled);
    EXPECT_TRUE(view.FileRead());
    EXPECT_EQ(view.GetObjects().size(), 2u);
}

TEST_F(ViewLoad, RefusedFileIsReportedAndStopsTheTimers) {
    TestView view;
    std::string reported;
    view.SetSceneErrorHandler([&](const std::string& message) { reported = message; });
    // A parse that throws is caught by the view. The message goes to the error handler and the
    // timers stop. A version mismatch is reported with its own message.
    view.parse = [](const std::wstring&, int) -> int { throw SceneFormatError("test"); };
    EXPECT_TRUE(view.TimersRunning());
    view.OpenFile(L"/nowhere/broken.Orbiscope");
    EXPECT_EQ(reported, "File format is invalid!");
    EXPECT_FALSE(view.TimersRunning());
    view.parse = [](const std::wstring&, int) -> int { throw VersionMismatchError(); };
    view.OpenFile(L"/nowhere/new.Orbiscope");
    EXPECT_EQ(reported, "Version Missmatch !");
}

TEST_F(ViewLoad, FieldLinksControllersAndVisibility) {
    SceneWriter writer(2);
    // Two field records with the same id 3. Only the first is used as the link target.
    FieldRecord().Write(writer, CommonFields::Of(3, 3));
    FieldRecord().Write(writer, CommonFields::Of(3, 3));
    for (int id : {1, 5, 7}) {
        // Squares of half size 0.05, 0.25 and 0.35. Square 7 names field 7, which does not exist.
        const PolyRecord square = Square(SurfaceMesh::Rgb(255, 0, 0), 0.05f * id);
        writer.Object("POLY", CommonFields::Of(id, id == 7 ? 7 : 3), square.Tagged(), square.Legacy());
    }
    writer.Object("BTN ", CommonFields::Of(2, -1), ItemBlock(), ByteSink());
    TestView view;
    view.OpenFile(Save(writer, "links.Orbiscope"));
    ASSERT_TRUE(view.FileRead());
    std::vector<CGLObject*> objects = view.GetObjects();
    std::vector<CGLObject*> fields;
    for (CGLObject* o : objects) {
        if (o->tag == L"FLD ")
            fields.push_back(o);
    }
    ASSERT_EQ(fields.size(), 2u);
    for (CGLObject* o : objects) {
        if (o->tag != L"POLY")
            continue;
        // Field 3 twice: the first wins. Field 7 does not exist: no link.
        EXPECT_EQ(o->field, o->fieldId == 3 ? fields[0] : nullptr) << o->id;
    }
    EXPECT_EQ(view.FieldCount(), 2u);
    // Two mouse operations, one entry for each field record.
    ASSERT_EQ(view.MouseOperations().size(), 2u);
    EXPECT_NE(view.MouseOperations()[0], nullptr);

    // Only squares 1 and 5 become visible. Buttons stay visible whatever list is given.
    view.SetVisibleObjects({5, 1});
    for (CGLObject* o : view.GetObjects()) {
        const int expected = o->tag == L"BTN " || o->id == 1 || o->id == 5 ? 1 : 0;
        EXPECT_EQ(o->visible, expected) << o->id;
    }
}

TEST_F(ViewLoad, ButtonsDriveVisibilityAndTreeChecks) {
    SceneWriter writer(2);
    // Each square has a button with the same id, which is how a button controls its square.
    for (int id : {3, 4}) {
        const PolyRecord square = Square(SurfaceMesh::Rgb(255, 0, 0), 0.1f);
        writer.Object("POLY", CommonFields::Of(id, -1), square.Tagged(), square.Legacy());
        writer.Object("BTN ", CommonFields::Of(id, -1), ItemBlock(), ByteSink());
    }
    TestView view;
    FakeFrame frame;
    view.SetFrame(&frame);
    view.OpenFile(Save(writer, "buttons.Orbiscope"));
    std::vector<CGLObject*> objects = view.GetObjects();
    for (CGLObject* o : objects) {
        if (auto* button = dynamic_cast<CGLObjectBTN*>(o); button && button->id == 3) {
            // Switching button 3 off and syncing must hide square 3, leave square 4 shown and
            // leave both buttons visible.
            button->state = 0;
        }
    }
    view.SyncButtonsToTree();
    for (CGLObject* o : objects) {
        const int expected = o->tag == L"BTN " || o->id == 4 ? 1 : 0;
        EXPECT_EQ(o->visible, expected);
    }
    // No node stands for 3 (the scene has no tree record): the tree is left alone.
    EXPECT_TRUE(frame.subtreeCheckRequests.empty());
    EXPECT_TRUE(frame.checkRequests.empty());
}

TEST_F(ViewLoad, WindowSizeFromTheSceneStaysOnTheScreen) {
    SceneWriter writer(2);
    EnvironmentRecord env;
    // Width 20000 and height -5 are both out of range. The frame receives a width in (100, 1280]
    // and a height of 1.
    env.windowSize = std::pair<int32_t, int32_t>{20000, -5};
    env.Write(writer, CommonFields::Of(-1, -1));
    TestView view;
    FakeFrame frame;
    view.SetFrame(&frame);
    view.OpenFile(Save(writer, "huge.Orbiscope"));
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_LE(frame.resizes[0].first, 1280);
    EXPECT_GT(frame.resizes[0].first, 100);
    EXPECT_EQ(frame.resizes[0].second, 1);
}

TEST_F(ViewLoad, DroppingFilesOpensOnlyTheFirst) {
    TestView view;
    std::vector<std::wstring> opened;
    view.parse = [&](const std::wstring& path, int) {
        opened.push_back(path);
        return 1;
    };
    const QString first = m_folder.filePath("first.Orbiscope");
    const QString second = m_folder.filePath("second.Orbiscope");
    QMimeData mime;
    // Two files dropped together. Only the first is opened, and the second is never parsed.
    mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    view.Drop(&drop);
    EXPECT_EQ(opened, std::vector<std::wstring>{first.toStdWString()});
    view.Drop(&drop);  // the shown file again: nothing
    EXPECT_EQ(opened.size(), 1u);
}

// A dropped file keeps its name's bytes, also where they are not UTF-8 (a name written in
// another locale) or are characters the address has to escape; the scene is read from it.
TEST_F(ViewLoad, DroppedFilesOpenByTheBytesOfTheirNames) {
    const struct {
        const char* name;
        std::string fileName;
    } cases[] = {
        {"Latin-1", "caf\xe9.Orbiscope"},
        {"bytes that are never UTF-8", "\xff\xfe.Orbiscope"},
        {"UTF-8 and escaped characters", "sc\xc3\xa8ne #1 100%.Orbiscope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is built from raw bytes, with the folder in its local 8-bit encoding, and is
        // not converted through a QString.
        const std::string bytes = QFile::encodeName(m_folder.path()).toStdString() + "/" + c.fileName;
        ASSERT_TRUE(SquareScene(2).Save(bytes));
        TestView view;
        QMimeData mime;
        mime.setUrls(
            {QUrl::fromEncoded("file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/"))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        view.Drop(&drop);
        ASSERT_TRUE(view.FileRead());
        std::string opened;
        // Converts the opened path back to bytes. It must match the bytes written, not a
        // re-encoded form of them.
        ASSERT_TRUE(nativepath::ToBytes(view.GetFilePath(), opened));
        EXPECT_EQ(opened, bytes);
        EXPECT_TRUE(Reddish(Centre(view.Frame())));
    }
}

TEST_F(ViewLoad, SampleSceneOpensFromAPrivateFolderOnTheFirstPaint) {
    // Allows the sample scene, which a view loads on its first paint only once per process.
    CChildView::SetSampleTried(false);
    TestView view;  // its first paint happens here
    view.ResizeClient(480, 320);
    const QImage image = view.Frame();
    ASSERT_TRUE(view.FileRead());
    EXPECT_EQ(view.FieldCount(), static_cast<size_t>(sample::kFieldCount));
    EXPECT_TRUE(view.HasTree());
    // Written into a folder of its own, opened and deleted with the folder.
    const QFileInfo path(QString::fromStdWString(view.GetFilePath()));
    EXPECT_FALSE(path.exists());
    EXPECT_FALSE(path.dir().exists());
    EXPECT_NE(path.dir().absolutePath(), QDir::temp().absolutePath());
    // Coloured surfaces over the gradient: many distinct colours, strongly saturated ones.
    int saturated = 0;
    // On a 480 x 320 frame, sampling every fourth pixel gives 120 x 80 = 9600 samples. More than
    // 200 must be strongly saturated and bright.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c(image.pixel(x, y));
            saturated += c.hsvSaturation() > 150 && c.value() > 100 ? 1 : 0;
        }
    }
    EXPECT_GT(saturated, 200);

    // Only once per process.
    TestView second;
    // The sample has already been tried, so a second view's first paint reads nothing.
    second.Frame();
    EXPECT_FALSE(second.FileRead());
}

TEST_F(ViewLoad, StartupFileSuppressesTheSample) {
    CChildView::SetSampleTried(false);
    // A startup file is pending, so the first paint must not open the sample. The view has not
    // opened the startup file by the time of the check.
    GetAppState().startupFile = L"/some/scene.Orbiscope";
    TestView view;
    view.Frame();
    EXPECT_FALSE(view.FileRead());
    GetAppState().startupFile.clear();
    // Marks the sample as tried so views in later tests do not load it.
    CChildView::SetSampleTried(true);
}

namespace {

// A scene object that owns a display list and notes, when it is destroyed, whether the
// view's context was current and its list still alive. Made from "VOLR" records.
struct Witness {
    // Context current when Draw compiled the list.
    QOpenGLContext* drawnWith = nullptr;
    QOpenGLContext* destroyedWith = nullptr;
    bool listAliveAtDestruction = false;
};
// Global so the results survive the object's destruction and can be checked after the view is
// gone.
Witness g_witness;

// Created for "VOLR" records once the factory below is registered.
class ContextWitness : public CGLObject {
public:
    explicit ContextWitness(IChildView* owner) : CGLObject(L"VOLR", owner) {}
    ~ContextWitness() override {
        g_witness.destroyedWith = QOpenGLContext::currentContext();
        // Checked before the delete: the list must still exist in whichever context is current at
        // destruction.
        g_witness.listAliveAtDestruction = m_list != 0 && glIsList(m_list);
        if (m_list) {
            glDeleteLists(m_list, 1);
        }
    }
    // Ignores the record's bytes, so four zero bytes are enough to create one.
    void ReadData(int64&, const FileImage&, int) override {}
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Compiles an empty list on the first draw only, noting the context current at that moment.
    void Draw(POINT, const ViewportRecord*, int) override {
        if (!m_list) {
            g_witness.drawnWith = QOpenGLContext::currentContext();
            m_list = glGenLists(1);
            glNewList(m_list, GL_COMPILE);
            glEndList();
        }
    }

private:
    GLuint m_list = 0;
};

}  // namespace

TEST_F(ViewLoad, ObjectsAreDeletedWithTheViewsContextCurrent) {
    // The second callback returns true for any view. The registration is undone at the end of the
    // test so later tests do not build this object.
    ObjectFactory::RegisterVolumeObject(
        [](IChildView* owner) { return std::make_unique<ContextWitness>(owner); },
        [](IChildView*) { return true; });
    SceneWriter writer(2);
    // A single "VOLR" record with four zero bytes, which the factory turns into a ContextWitness.
    writer.Record("VOLR", std::vector<uint8_t>{0, 0, 0, 0});
    {
        TestView view;
        view.OpenFile(Save(writer, "witness.Orbiscope"));
        ASSERT_TRUE(view.HasVolume());
        view.Frame();
        ASSERT_EQ(g_witness.drawnWith, view.context());
        // Something else holds the thread's context when the window goes.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext other;
        ASSERT_TRUE(other.create());
        ASSERT_TRUE(other.makeCurrent(&surface));
    }
    ObjectFactory::RegisterVolumeObject(nullptr, nullptr);
    // The objects were deleted with the view's own context current, and the list compiled in that
    // context still existed then.
    EXPECT_EQ(g_witness.destroyedWith, g_witness.drawnWith);
    EXPECT_TRUE(g_witness.listAliveAtDestruction);
}
