// The button bar in the real view: buttons of a loaded scene as child windows over the view,
// clicks on them switching their groups in the drawn frame, the layout modes with and without
// an object tree, the order and positions of the row, and its slide driven by a hand-stepped
// clock and cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <array>

#include "AppState.h"
#include "FakeChildView.h"
#include "GLObjectBTN.h"
#include "GLObjectFLD.h"
#include "SceneFileTest.h"
#include "SceneRecordsBTN.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SurfaceRecords.h"
#include "ViewSettings.h"
#include "ViewTestSupport.h"
#include "WndBtn.h"

using namespace scenewriter;

namespace {

constexpr int kGroup = 5;
// The button's picture, 32 x 24: upper half red-ish on the left, green on the right, lower
// half blue.
constexpr QRgb kUpperLeft = qRgb(200, 30, 60);
constexpr QRgb kUpperRight = qRgb(10, 220, 90);
constexpr QRgb kLower = qRgb(40, 40, 250);

uint32_t Word(QRgb c) {
    return static_cast<uint32_t>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// Orthographic, blue background; a red square of group kGroup in the middle and a button for
// the group. Version 0 has no object tree (buttons alone, layout mode 0); version 2 has one.
SceneWriter GroupScene(int version) {
    SceneWriter writer(version);
    EnvironmentRecord env;
    env.perspective = 0;
    env.aspectMode = 0;
    env.halfSize = 1.0f;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 200);
    env.Write(writer, CommonFields::Of(-1, -1));
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    PolyRecord square;
    square.color = SurfaceMesh::Rgb(255, 0, 0);
    square.surfaceFlags = 0x2 | 0x4 | 0x800;
    std::fill(std::begin(square.min), std::end(square.min), -1.0f);
    std::fill(std::begin(square.range), std::end(square.range), 2.0f);
    const float h = 0.2f;
    const int a = square.AddVertex(-h, -h, 0, 0, 0, 1);
    const int b = square.AddVertex(h, -h, 0, 0, 0, 1);
    const int c = square.AddVertex(h, h, 0, 0, 0, 1);
    const int d = square.AddVertex(-h, h, 0, 0, 0, 1);
    square.AddPolygon({a, b, c, d});
    writer.Object("POLY", CommonFields::Of(kGroup, 1), square.Tagged(), square.Legacy());
    ButtonRecord::Picture(32, 24, [](int x, int y) {
        return Word(y < 12 ? (x < 16 ? kUpperLeft : kUpperRight) : kLower);
    }).Write(writer, CommonFields::Of(kGroup, -1));
    if (version >= 2) {
        writer.Tree({TreeNode{u"square", kGroup, 1, -1, 0, {}}});
    }
    return writer;
}

bool Reddish(QRgb p) {
    return qRed(p) > 120 && qGreen(p) < 60 && qBlue(p) < 60;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Click(QWidget* target, QPoint at) {
    SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

class ButtonBar : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        GetAppState().openVR = false;
        GetAppState().oculus = false;
        GetViewSettings().mouseOperation = 3;  // the view's own navigation
        GetViewSettings().mouseOperationSub = 0;
    }
    static CGLObjectBTN* FindButton(CChildView& view) {
        for (CGLObject* object : view.GetObjects()) {
            if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
                return button;
            }
        }
        return nullptr;
    }
    static CWndBtn* OnlyWindow(CChildView& view) {
        const QList<CWndBtn*> windows = view.findChildren<CWndBtn*>();
        return windows.size() == 1 ? windows.front() : nullptr;
    }
};

}  // namespace

TEST_F(ButtonBar, ButtonWindowShowsThePictureUprightInItsOwnColours) {
    TestView view;
    view.ResizeClient(200, 150);
    view.OpenFile(Save(GroupScene(0), "window.Orbiscope"));
    ASSERT_EQ(view.ButtonLayoutMode(), 0);
    view.Frame();  // the first draw turns the button into a child window
    EXPECT_EQ(view.GetButtonMode(), 2);
    CWndBtn* window = OnlyWindow(view);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->geometry(), QRect(0, 0, 32, 24));
    EXPECT_EQ(window->childId, 1000u + 4u);  // after the environment, light, field and square

    const QImage on = window->grab().toImage();
    ASSERT_EQ(on.size(), QSize(32, 24));
    EXPECT_EQ(on.pixel(2, 2) & 0xFFFFFF, kUpperLeft & 0xFFFFFF);
    EXPECT_EQ(on.pixel(29, 2) & 0xFFFFFF, kUpperRight & 0xFFFFFF);
    EXPECT_EQ(on.pixel(16, 21) & 0xFFFFFF, kLower & 0xFFFFFF);

    // Switched off, the window paints the dimmed picture: every channel divided by 3.
    FindButton(view)->state = 0;
    const QImage off = window->grab().toImage();
    EXPECT_EQ(off.pixel(2, 2) & 0xFFFFFF, qRgb(66, 10, 20) & 0xFFFFFF);
    EXPECT_EQ(off.pixel(16, 21) & 0xFFFFFF, qRgb(13, 13, 83) & 0xFFFFFF);
}

TEST_F(ButtonBar, ClickOnTheButtonWindowSwitchesItsGroupOffAndOn) {
    TestView view;
    view.ResizeClient(200, 150);
    view.OpenFile(Save(GroupScene(0), "click.Orbiscope"));
    EXPECT_TRUE(Reddish(view.Frame().pixel(100, 75)));
    CWndBtn* window = OnlyWindow(view);
    ASSERT_NE(window, nullptr);
    CGLObjectBTN* button = FindButton(view);
    const auto* field = dynamic_cast<CGLObjectFLD*>(view.GetObjects()[2]);
    ASSERT_NE(field, nullptr);
    const LookAtCamera before = field->currentCamera;

    // Moving over the window keeps the view's cursor current and moves no camera.
    SendMouse(window, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    SendMouse(window, QEvent::MouseMove, QPoint(20, 9), Qt::NoButton);
    EXPECT_EQ(view.CursorPoint().x, 20);
    EXPECT_EQ(view.CursorPoint().y, 9);

    SendMouse(window, QEvent::MouseButtonPress, QPoint(6, 7), Qt::LeftButton);
    EXPECT_EQ(button->pressed, 1);
    EXPECT_FALSE(view.LeftDrag());  // the click went to the button, not into a drag
    view.Frame();
    EXPECT_EQ(window->geometry(), QRect(2, 2, 32, 24));  // pressed: 2 pixels right and down
    SendMouse(window, QEvent::MouseButtonRelease, QPoint(6, 7), Qt::LeftButton);
    EXPECT_EQ(button->state, 0);
    const QImage hidden = view.Frame();
    EXPECT_EQ(hidden.pixel(100, 75) & 0xFFFFFF, qRgb(0, 0, 200) & 0xFFFFFF);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 32, 24));

    Click(window, QPoint(30, 20));
    EXPECT_EQ(button->state, 1);
    EXPECT_TRUE(Reddish(view.Frame().pixel(100, 75)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(field->currentCamera.eye[i], before.eye[i]);
        EXPECT_EQ(field->currentCamera.center[i], before.center[i]);
    }
}

// With an object tree the buttons start unused: they are not drawn, and a click where they
// would be is no press (the tree's checks stay as they are) but the start of a drag. The
// frame's Button command brings them in step with the tree, a second one takes them away.
TEST_F(ButtonBar, DisabledButtonsIgnoreClicksUntilTheButtonCommand) {
    ManualClock clock;
    TestView view;
    FakeFrame frame;
    view.SetFrame(&frame);
    view.ResizeClient(200, 150);
    view.OpenFile(Save(GroupScene(2), "tree.Orbiscope"));
    ASSERT_EQ(view.ButtonLayoutMode(), 1);
    CGLObjectBTN* button = FindButton(view);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->enabled);
    view.Frame();
    EXPECT_EQ(OnlyWindow(view), nullptr);  // a disabled button makes no window
    const size_t checkRequests = frame.checkRequests.size() + frame.subtreeCheckRequests.size();
    const std::vector<int> checks = frame.TreeGetCheckedIds();

    Click(&view, QPoint(4, 4));
    EXPECT_EQ(button->state, 1);
    EXPECT_EQ(button->pressed, 0);
    // the tree's checks are left alone
    EXPECT_EQ(frame.checkRequests.size() + frame.subtreeCheckRequests.size(), checkRequests);
    EXPECT_EQ(frame.TreeGetCheckedIds(), checks);
    EXPECT_TRUE(Reddish(view.Frame().pixel(100, 75)));

    // Shown: the row is back at once even with the pointer far below, and the button
    // follows the tree both ways.
    view.SetCursorSource([] { return POINT{10, 140}; });
    clock.now += 5000;
    view.OnIdleTick();
    EXPECT_EQ(view.ButtonBarOffset(), -128);
    view.ShowButtons(true);
    EXPECT_EQ(view.ButtonLayoutMode(), 2);
    EXPECT_EQ(view.ButtonBarOffset(), 0);
    view.Frame();
    CWndBtn* window = OnlyWindow(view);
    ASSERT_NE(window, nullptr);
    Click(window, QPoint(3, 3));
    EXPECT_EQ(button->state, 0);
    ASSERT_FALSE(frame.subtreeCheckRequests.empty());
    EXPECT_EQ(frame.subtreeCheckRequests.back(), std::make_pair(kGroup, false));
    EXPECT_TRUE(frame.TreeGetCheckedIds().empty());
    EXPECT_EQ(view.Frame().pixel(100, 75) & 0xFFFFFF, qRgb(0, 0, 200) & 0xFFFFFF);
    view.SetButtonStates({kGroup});
    EXPECT_EQ(button->state, 1);

    // Hidden again: the window is disabled and hidden; a click where it was reaches the
    // view, where the disabled button takes no press.
    view.ShowButtons(false);
    EXPECT_EQ(view.ButtonLayoutMode(), 1);
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(window->isHidden());
    view.Frame();
    EXPECT_TRUE(window->isHidden());
    const size_t requestsWhileHidden = frame.checkRequests.size() + frame.subtreeCheckRequests.size();
    Click(&view, QPoint(3, 3));
    EXPECT_EQ(button->state, 1);
    EXPECT_EQ(button->pressed, 0);
    EXPECT_EQ(frame.checkRequests.size() + frame.subtreeCheckRequests.size(), requestsWhileHidden);
    view.ShowButtons(false);  // already hidden: nothing changes
    EXPECT_EQ(view.ButtonLayoutMode(), 1);
}

TEST_F(ButtonBar, BarSlidesAwayOneSecondAfterThePointerLeavesAndReturnsAtOnce) {
    ManualClock clock;
    POINT cursor{10, 10};
    TestView view;
    view.SetCursorSource([&cursor] { return cursor; });
    view.ResizeClient(200, 150);
    view.OpenFile(Save(GroupScene(0), "slide.Orbiscope"));
    view.Frame();
    CWndBtn* window = OnlyWindow(view);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isHidden());

    struct Step {
        const char* what;
        POINT cursor;
        uint32_t advanceMs;
        int offset;
    };
    const Step steps[] = {
        {"in the band", {10, 127}, 5000, 0},      {"left the band", {10, 128}, 0, 0},
        {"one second later", {10, 128}, 1000, 0}, {"a millisecond more", {10, 128}, 1, -128},
        {"back in the band", {10, 10}, 0, 0},     {"above the window without a tree", {10, -20}, 3000, 0},
        {"away again", {150, 140}, 999, 0},       {"and gone", {150, 140}, 2, -128},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        cursor = s.cursor;
        clock.now += s.advanceMs;
        view.OnIdleTick();
        EXPECT_EQ(view.ButtonBarOffset(), s.offset);
        view.Frame();
        EXPECT_EQ(window->isHidden(), s.offset != 0);
        EXPECT_EQ(FindButton(view)->y, s.offset);
    }
}

// Without a cursor source the row follows the pointer as the window system reports it to the
// shown view: a move into the top band brings it back at once; below the band, or out of the
// window (with a tree only the client area counts), it leaves a second later; a move onto a
// button window straight from below the band is a move into the band.
TEST_F(ButtonBar, SlideFollowsThePointerEventsOfTheViewAndItsButtonWindows) {
    ManualClock clock;
    TestView view;
    FakeFrame frame;
    view.SetFrame(&frame);
    view.ResizeClient(200, 150);
    view.OpenFile(Save(GroupScene(2), "pointer.Orbiscope"));
    view.ShowButtons(true);  // with the tree
    view.move(20, 20);       // away from where the display's own pointer rests
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWindow* window = view.windowHandle();
    ASSERT_NE(window, nullptr);
    auto tickAfter = [&](uint32_t ms) {
        clock.now += ms;
        view.OnTimer(CChildView::IDT_IDLE_TICK);
        return view.ButtonBarOffset();
    };

    QTest::mouseMove(window, QPoint(60, 140));
    EXPECT_EQ(tickAfter(1000), 0);
    EXPECT_EQ(tickAfter(1), -128);
    QTest::mouseMove(window, QPoint(60, 20));
    EXPECT_EQ(view.ButtonBarOffset(), 0) << "the move itself ticks";

    QEvent leave(QEvent::Leave);  // out through the top edge, the nearest
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(tickAfter(1001), -128) << "with a tree, outside the client is outside the band";
    QTest::mouseMove(window, QPoint(100, 60));  // back in: enter and move
    EXPECT_EQ(view.ButtonBarOffset(), 0);

    view.Frame();  // the row's window is placed and shown
    CWndBtn* button = OnlyWindow(view);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseMove(window, QPoint(100, 140));
    QTest::mouseMove(window, QPoint(12, 10));  // onto the button window: the view sees no move
    EXPECT_EQ(tickAfter(5000), 0);
    QTest::mouseMove(window, QPoint(100, 140));
    EXPECT_EQ(tickAfter(1001), -128);
}

TEST_F(ButtonBar, RowIsOrderedByIdAndEachButtonStepsByItsOwnWidth) {
    ProbeView view;
    struct Spec {
        int id;
        int width;
        int x;
    };
    const Spec specs[] = {{7, 40, 80}, {2, 30, 0}, {5, 50, 50}};
    std::vector<CGLObjectBTN*> buttons;
    for (const Spec& s : specs) {
        CGLObjectBTN* button = view.Add<CGLObjectBTN>();
        button->id = s.id;
        button->width = s.width;
        button->x = -1;
        buttons.push_back(button);
    }
    view.LayoutButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->x, specs[i].x) << specs[i].id;
    }
    view.SetButtonStates({9, 5});
    EXPECT_EQ(buttons[0]->state, 0);
    EXPECT_EQ(buttons[1]->state, 0);
    EXPECT_EQ(buttons[2]->state, 1);

    // The Button command swaps modes 1 and 2 only; a scene without a tree keeps mode 0.
    const struct {
        int mode;
        bool show;
        int after;
    } commands[] = {{0, true, 0}, {0, false, 0}, {1, true, 2}, {1, false, 1}, {2, false, 1}, {2, true, 2}};
    for (const auto& c : commands) {
        view.SetButtonLayoutMode(c.mode);
        view.ShowButtons(c.show);
        EXPECT_EQ(view.ButtonLayoutMode(), c.after) << c.mode << " " << c.show;
        EXPECT_EQ(buttons[0]->enabled, c.after != 1);
    }
}

// Buttons and groups in one list, with two buttons of one id that disagree: applied in list
// order, the last button of an id decides for its group; the logo and the buttons themselves
// are not in any group (SyncButtonsToTree switches the logo as any other object); an id that
// a tree node stands for is left to the tree between cycle steps.
TEST_F(ButtonBar, GroupsFollowTheLastButtonOfTheirIdAndButtonsShowWhatIsDrawn) {
    struct Item {
        const wchar_t* tag;
        int id;
        int visible;  // objects
        int state;    // buttons
    };
    for (const bool offThenOn : {true, false}) {
        SCOPED_TRACE(offThenOn ? "buttons of id 2 off, then on" : "on, then off");
        const int last = offThenOn ? 1 : 0;
        const Item items[] = {
            {L"POLY", 1, 1, 0},  // the tree has a node for id 1
            {L"POLY", 2, 0, 0},    {L"POLY", 2, 1, 0}, {L"LOGO", 2, 0, 0}, {L"BTN ", 2, 1, 1 - last},
            {L"BTN ", 2, 1, last}, {L"POLY", 3, 0, 0}, {L"BTN ", 3, 1, 1}, {L"BTN ", 3, 1, 0},
            {L"BTN ", 1, 1, 0},    {L"BTN ", 4, 1, 0},  // only the logo has id 4
            {L"LOGO", 4, 1, 0},    {L"POLY", 5, 1, 0},  // no button
            {L"POLY", 3, 0, 0},
        };
        auto make = [&](ProbeView& view) {
            std::vector<CGLObject*> made;
            for (const Item& item : items) {
                CGLObject* object = nullptr;
                if (std::wstring(item.tag) == L"BTN ") {
                    auto* button = view.Add<CGLObjectBTN>();
                    button->state = item.state;
                    object = button;
                } else {
                    object = view.Add<RecordingProbe>("", nullptr, item.tag);
                }
                object->id = item.id;
                object->visible = item.visible;
                made.push_back(object);
            }
            return made;
        };
        auto visibility = [](const std::vector<CGLObject*>& objects) {
            std::vector<int> v;
            for (const CGLObject* o : objects) {
                v.push_back(o->visible);
            }
            return v;
        };
        FakeFrame frame;
        frame.TreeBuild({TreeItem{L"one", 1, 1, -1, 0}});

        {
            ProbeView view;
            view.SetFrame(&frame);
            const std::vector<CGLObject*> objects = make(view);
            view.ShowButtonOnlyGroups();
            EXPECT_EQ(visibility(objects),
                      (std::vector<int>{1, last, last, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}));
        }
        {
            ProbeView view;
            view.SetFrame(&frame);
            const std::vector<CGLObject*> objects = make(view);
            view.SyncButtonsToTree();  // no scene file: no tree to keep in step
            EXPECT_EQ(visibility(objects),
                      (std::vector<int>{0, last, last, last, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0}));
        }
        {
            ProbeView view;
            view.SetFrame(&frame);
            const std::vector<CGLObject*> objects = make(view);
            view.SetButtonLayoutMode(1);
            view.ShowButtons(true);
            std::vector<int> states;
            for (CGLObject* o : objects) {
                if (auto* button = dynamic_cast<CGLObjectBTN*>(o)) {
                    states.push_back(button->state);
                }
            }
            // Ids 2 (one shown), 3 (none shown), 3, 1 (shown), 4 (no group: kept).
            EXPECT_EQ(states, (std::vector<int>{1, 1, 0, 0, 1, 0}));
            EXPECT_EQ(visibility(objects), (std::vector<int>{1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}));
        }
    }
}

TEST(ButtonWindowPictures, NormalAndDimmedBytesForDarkAndBrightBackgrounds) {
    struct Case {
        int bright;
        std::array<unsigned char, 4> dimmed;
    };
    // The picture pixel (R, G, B) = (90, 150, 255) is B, G, R, 0 = (255, 150, 90, 0) in the
    // window; dimmed it is each byte / 3, or 255 - (255 - byte) / 3 on a bright background.
    for (const Case& c : {Case{0, {85, 50, 30, 0}}, Case{1, {255, 220, 200, 0}}}) {
        FakeChildView owner;
        owner.brightBackground = c.bright;
        CGLObjectBTN button(&owner);
        button.width = 1;
        button.height = 1;
        button.image = {90, 150, 255, 7};
        QWidget parent;
        CWndBtn window(&parent);
        ASSERT_TRUE(window.Create(&button, &owner, 1003));
        EXPECT_EQ(window.normalBits, (std::vector<unsigned char>{255, 150, 90, 0}));
        EXPECT_EQ(window.dimmedBits, (std::vector<unsigned char>(c.dimmed.begin(), c.dimmed.end())));
        EXPECT_TRUE(window.isHidden());  // the button shows it
        EXPECT_EQ(window.CurrentPicture().pixel(0, 0) & 0xFFFFFF, qRgb(90, 150, 255) & 0xFFFFFF);
        button.state = 0;
        EXPECT_EQ(window.CurrentPicture().pixel(0, 0) & 0xFFFFFF,
                  qRgb(c.dimmed[2], c.dimmed[1], c.dimmed[0]) & 0xFFFFFF);
    }
}
