// Start-up and shut-down of the application object: the command line reaching the window, the
// first-argument warning, the GeForce title, the settings saved at exit, and continuous
// rendering in a head-mounted-display mode.
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

#include "ChildView.h"
#include "MainFrame.h"
#include "PhaseTrace.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "ShellTestSupport.h"
#include "SimOculusHooks.h"
#include "SurfaceRecords.h"
#include "ViewSettings.h"

namespace {

class AppGLTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The view shows the sample once per process, on the first paint of a view that has no
        // start-up file; each test here starts the program as a new process would.
        CChildView::SetSampleTried(false);
    }

    // A small scene: a red square in one field on a blue background, and a view of 360 x 320
    // (tall enough for the panes beside it, at their own least heights).
    std::string SquareScene(const char* name) {
        scenewriter::SceneWriter writer(2);
        scenewriter::EnvironmentRecord env;
        env.windowSize = std::pair<int32_t, int32_t>{360, 320};
        env.backgroundColor = scenewriter::SurfaceMesh::Rgb(0, 0, 200);
        env.Write(writer, scenewriter::CommonFields{});
        scenewriter::CommonFields light;
        light.id = 30;
        scenewriter::LightRecord().Write(writer, light);
        scenewriter::CommonFields field;
        field.id = 1;
        field.fieldId = 1;
        scenewriter::FieldRecord().Write(writer, field);
        scenewriter::PolyRecord square;
        square.surfaceFlags = 0x6;
        square.color = scenewriter::SurfaceMesh::Rgb(255, 0, 0);
        std::fill(std::begin(square.min), std::end(square.min), -1.0f);
        std::fill(std::begin(square.range), std::end(square.range), 2.0f);
        square.AddPolygon(
            {square.AddVertex(-0.2f, -0.2f, 0, 0, 0, 1), square.AddVertex(0.2f, -0.2f, 0, 0, 0, 1),
             square.AddVertex(0.2f, 0.2f, 0, 0, 0, 1), square.AddVertex(-0.2f, 0.2f, 0, 0, 0, 1)});
        scenewriter::CommonFields surface;
        surface.id = 5;
        surface.fieldId = 1;
        writer.Object("POLY", surface, square.Tagged(), square.Legacy());
        const std::string path = m_folder.filePath(QString::fromLatin1(name)).toStdString();
        EXPECT_TRUE(writer.Save(path));
        return path;
    }

    bool Start(std::vector<std::wstring> args) {
        args.insert(args.begin(), L"/opt/orbiscope/Orbiscope");
        return theApp.InitInstance(args);
    }
};

const std::wstring kWarningEnglish =
    L"File association and drag&drop to Orbiscope's icon are forbidden.\n\nPlease drag&drop to application's "
    L"window.\n\n";
const std::wstring kWarningJapanese =
    L"関連付けやアイコンにドラッグ＆ドロップはできません。\n\n作成したファイルを読み込むには、"
    L"アプリケーションウィンドウにドラッグ＆ドロップを行ってください。";

TEST_F(AppGLTest, CommandLineReachesTheWindow) {
    const struct {
        const char* name;
        bool japanese;
        std::vector<std::wstring> args;
        std::wstring box;  // empty: no box
        bool geForceTitle;
    } rows[] = {
        {"no arguments", false, {}, L"", false},
        {"a path alone", false, {L"/data/pump.Orbiscope"}, kWarningEnglish, false},
        {"a path alone, Japanese", true, {L"/data/pump.Orbiscope"}, kWarningJapanese, false},
        {"geforce", false, {L"-GEFORCE"}, L"", true},
        {"quadro after geforce", false, {L"-geforce", L"/quadro"}, L"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetJapanese(row.japanese);
        m_boxes->shown.clear();
        ASSERT_TRUE(Start(row.args));
        CMainFrame* frame = theApp.MainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(GetAppState().startupFile.empty());
        if (row.box.empty()) {
            EXPECT_TRUE(m_boxes->shown.empty());
        } else {
            ASSERT_EQ(m_boxes->shown.size(), 1u);
            EXPECT_TRUE(m_boxes->shown[0].text == row.box);
        }
        EXPECT_EQ(GetAppState().geForceMode, row.geForceTitle);
        // The first paint may already have shown the sample scene and its title.
        const QString title = QString::fromStdWString(frame->GetWindowText());
        EXPECT_EQ(title.endsWith(QStringLiteral(" - Orbiscope Version 20181018 ( GeForce mode )")) ||
                      title == QStringLiteral("Orbiscope Version 20181018 ( GeForce mode )"),
                  row.geForceTitle)
            << title.toStdString();
        EXPECT_EQ(title.count(QStringLiteral("GeForce")), row.geForceTitle ? 1 : 0) << title.toStdString();
        theApp.DestroyMainFrame();
    }
}

TEST_F(AppGLTest, StartUpFileOpensOnceTheViewHasItsContextAndKeepsTheGeForceTitle) {
    const std::string scene = EmptyScene("pump.Orbiscope");
    ASSERT_TRUE(Start({L"/OST", QString::fromStdString(scene).toStdWString(), L"/GEFORCE"}));
    CMainFrame* frame = theApp.MainFrame();
    EXPECT_TRUE(m_boxes->shown.empty());
    EXPECT_TRUE(GetAppState().startupFile == QString::fromStdString(scene).toStdWString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->View()->FileRead(); }, 5000));
    EXPECT_TRUE(frame->GetWindowText() == L"pump.Orbiscope - Orbiscope Version 20181018 ( GeForce mode )")
        << QString::fromStdWString(frame->GetWindowText()).toStdString();
    EXPECT_TRUE(frame->View()->GetFilePath() == QString::fromStdString(scene).toStdWString());
}

TEST_F(AppGLTest, StartUpFileThatCannotBeOpenedLeavesLaterTitlesWithoutTheGeForceSuffix) {
    const std::wstring missing = m_folder.filePath(QStringLiteral("missing.Orbiscope")).toStdWString();
    ASSERT_TRUE(Start({L"/OST", missing, L"/GEFORCE"}));
    CMainFrame* frame = theApp.MainFrame();
    CChildView* view = frame->View();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->ContextReady(); }, 5000));
    QTest::qWait(100);  // the deferred open of the start-up file is tried in the first paint
    ASSERT_FALSE(view->FileRead());
    EXPECT_TRUE(frame->GetWindowText() == L"Orbiscope Version 20181018 ( GeForce mode )")
        << QString::fromStdWString(frame->GetWindowText()).toStdString();

    // Any other file sets the whole title again.
    const std::string scene = EmptyScene("later.Orbiscope");
    view->OpenFile(QString::fromStdString(scene).toStdWString());
    ASSERT_TRUE(view->FileRead());
    EXPECT_TRUE(frame->GetWindowText() == L"later.Orbiscope - Orbiscope Version 20181018")
        << QString::fromStdWString(frame->GetWindowText()).toStdString();
}

// What the start-up phases recorded: each mark with the view's size at that moment.
struct PhaseMark {
    std::string phase;
    bool begin;
    QSize viewSize;
};
std::vector<PhaseMark> g_marks;
CChildView* g_markedView = nullptr;

// The first frame of the start-up scene is the one the user sees: the scene is drawn once
// before a frame of it reaches the screen, at the size the scene's layout gives the view
// (a tagged file shows its panes, the environment record sizes the window).
TEST_F(AppGLTest, StartUpSceneIsDrawnOnceAtItsFinalSizeBeforeItIsShown) {
    const std::string scene = SquareScene("square.Orbiscope");

    g_marks.clear();
    g_markedView = nullptr;
    phasetrace::SetSink([](const char* phase, bool begin) {
        g_marks.push_back({phase, begin, g_markedView ? g_markedView->size() : QSize()});
    });
    struct SinkReset {
        ~SinkReset() {
            phasetrace::SetSink(nullptr);
            g_markedView = nullptr;
        }
    } sinkReset;
    CChildView::SetSampleTried(true);
    ASSERT_TRUE(Start({L"-OST", QString::fromStdString(scene).toStdWString()}));
    g_markedView = theApp.MainFrame()->View();
    auto shown = [] {
        return std::find_if(g_marks.begin(), g_marks.end(),
                            [](const PhaseMark& m) { return m.phase == "scene-frame-shown"; });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() != g_marks.end(); }, 10000));
    std::vector<PhaseMark> draws;
    std::copy_if(g_marks.begin(), shown(), std::back_inserter(draws),
                 [](const PhaseMark& m) { return m.phase == "draw" && m.begin; });
    ASSERT_EQ(draws.size(), 1u) << "scene frames drawn before the first one shown";
    EXPECT_EQ(draws[0].viewSize, QSize(360, 320));
    EXPECT_EQ(g_markedView->size(), QSize(360, 320));
}

TEST_F(AppGLTest, ExitSavesTheViewSettings) {
    ASSERT_TRUE(Start({}));
    GetViewSettings().mouseOperation = 5;
    EXPECT_EQ(theApp.ExitInstance(7), 7);
    const wchar_t* stored = ReadRegistryString(GetRegistrySubKey().c_str(), L"MOUSE_OPERATION");
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(std::wstring(stored) == L"5");
    GetViewSettings() = ViewSettings();
}

TEST_F(AppGLTest, OculusModeRendersContinuouslyExceptWhileTheWindowMoves) {
    SimOculusHooks sim;
    ASSERT_TRUE(sim.Load(SIM_OCULUS_DIR));
    // A view without objects draws no frame at all: a scene of the test's own, light enough
    // that the frames counted below come quickly on a busy machine.
    const std::string scene = SquareScene("square.Orbiscope");
    ASSERT_TRUE(Start({L"-OCULUS", L"-WIDTH", L"320", L"-HEIGHT", L"200", L"-OST",
                       QString::fromStdString(scene).toStdWString()}));
    CMainFrame* frame = theApp.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(CMainFrame::kSizeMoveSettleMs + 100);
    CChildView* view = frame->View();
    // A late move or resize of the new window (a busy machine) must be over first: its end
    // would clear the moving flag set below.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->m_bInSizeMove + view->m_bSizing + view->m_bMoving == 0; }, 5000));
    QSignalSpy frames(view, &QOpenGLWidget::frameSwapped);

    // Waits rather than fixed sleeps: a loaded machine draws fewer frames a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 5; }, 5000)) << "frames drawn while idle";
    EXPECT_TRUE(m_boxes->shown.empty());
    // Swapped frames also come from paints that only clear (a layout under way): wait for the
    // headset's own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.Lines("ovr_SubmitFrame").size() >= 5; }, 5000))
        << "frames sent to the headset";
    // The command line's window size is the mirror's.
    int mirrorWidth = 0, mirrorHeight = 0;
    sim.MirrorSize(&mirrorWidth, &mirrorHeight);
    EXPECT_EQ(mirrorWidth, 320);
    EXPECT_EQ(mirrorHeight, 200);

    // Frames may still come from the window system (another window uncovering this one);
    // the idle ticks are what must stop.
    view->m_bMoving = 1;  // as while the window is dragged
    QTest::qWait(100);
    long ticks = theApp.IdleTicksRun();
    QTest::qWait(400);
    EXPECT_EQ(theApp.IdleTicksRun(), ticks) << "idle ticks run while moving";
    view->m_bMoving = 0;
    frames.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 5; }, 5000)) << "frames drawn after the move";

    // A modal box (here the About box) holds the idle processing, and with it the animation,
    // until it is closed.
    long ticksWhileOpen = -1;
    QTimer::singleShot(100, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        const long before = theApp.IdleTicksRun();
        QTest::qWait(300);
        ticksWhileOpen = theApp.IdleTicksRun() - before;
        box->close();
    });
    frame->Action(CMainFrame::ID_APP_ABOUT)->trigger();
    EXPECT_EQ(ticksWhileOpen, 0);
    ticks = theApp.IdleTicksRun();
    frames.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return theApp.IdleTicksRun() > ticks && frames.count() >= 5; }, 5000))
        << "idle ticks and frames once the box is closed";

    // Closing only asks; the idle handler closes the window after the next frame.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(GetAppState().oculusCloseRequested);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 3000));
}

TEST_F(AppGLTest, OculusWithoutASessionRunsAsTheDesktopViewer) {
    const struct {
        const char* name;
        std::string folder;
    } rows[] = {{"no runtime beside the program", m_folder.path().toStdString()},
                {"the runtime refuses the session", SIM_OCULUS_DIR}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimOculusHooks sim;
        ASSERT_TRUE(sim.Load(SIM_OCULUS_DIR));
        sim.FailCall("ovr_Create");
        oculus::SetRuntimeFolder(row.folder);
        m_boxes->shown.clear();
        ASSERT_TRUE(Start({L"-OCULUS"}));
        CMainFrame* frame = theApp.MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        ASSERT_EQ(m_boxes->shown.size(), 1u);
        EXPECT_TRUE(m_boxes->shown[0].text == L"session is NULL!");
        EXPECT_FALSE(GetAppState().oculus);
        // The desktop view: frames drawn in the window only, no idle rendering, closing closes.
        CChildView* view = frame->View();
        view->update();
        QSignalSpy frames(view, &QOpenGLWidget::frameSwapped);
        EXPECT_TRUE(frames.wait(5000));
        EXPECT_TRUE(sim.Lines("ovr_GetEyePoses").empty());
        const long ticks = theApp.IdleTicksRun();
        QTest::qWait(100);
        EXPECT_EQ(theApp.IdleTicksRun(), ticks);
        EXPECT_TRUE(frame->close());
        theApp.DestroyMainFrame();
        GetAppState() = AppState();
    }
}

}  // namespace
